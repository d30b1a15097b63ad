#pragma once
#include "platform/platform_components.h"

#include <QSettings>
#include <memory>

// Preferences in the platform's settings file.
class SettingsPreferenceStore : public PreferenceStore {
public:
    // An empty path means the platform's default location for the program.
    explicit SettingsPreferenceStore(QString filePath = QString());
    bool open() override;
    std::optional<QString> string(const QString& key) const override;
    std::optional<qint64> integer(const QString& key) const override;
    bool setString(const QString& key, const QString& value) override;
    bool setInteger(const QString& key, qint64 value) override;

private:
    QString _filePath;
    std::unique_ptr<QSettings> _settings;
};

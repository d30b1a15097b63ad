#pragma once
#include "platform/platform_components.h"

// Secrets in the system's secret service through QtKeychain; never a plain-text fallback.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Orvanta"));
    void write(const QString& key, const QString& value, std::function<void(bool)> done) override;
    void read(const QString& key, std::function<void(bool, QString)> done) override;

private:
    QString _service;
};

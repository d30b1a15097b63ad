#pragma once
#include "model/device_info.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// Process-wide values read by every screen. Set during start-up.
class GlobalConfig {
public:
    GlobalConfig() = delete;

    static inline QPointer<QWidget> rootContext;  // the navigator's host; unset until Home starts
    static inline QList<DeviceInfo> netDeviceList;

    static inline QString appSupportPath;
    static inline QString netDevicePath;
    static inline QString unionDataPath;
    static inline QString playListPath;
    static inline QString transcodePath;
    static inline QString screenCorrectPath;
    static inline QString audioSyncPath;
    static inline QString serialPortVideoPath;
    static inline QString serialPortTextPath;
    static inline const QString pathSeparator = QStringLiteral("/");

    static inline QString ffmpegPath;
    static inline QString logoImagePath;
    static inline QString splashVideoPath;
    // The union screen's tutorial video, played from the network.
    static inline QString unionGuideVideoUrl = QStringLiteral("https://cloud.orvanta.com/media/union_guide.mp4");
    static inline const QString translationFileName = QStringLiteral("zyr_translation_v1.csv");
    static const QString appVersion;  // the project's version, set by the build
    static inline QString poweredByText;
    static inline QString currentLanguage = QStringLiteral("简体中文");

    // The 13 interface languages, in the order the settings screen lists them.
    static const QStringList& languageNames();
    // [language code, country code] of currentLanguage; unknown names map to English.
    static QStringList getCountryLanguageCode();
    static QStringList countryLanguageCodeOf(const QString& languageName);

    // Derives every data folder path from appSupportPath.
    static void setAppSupportPath(const QString& path);
};

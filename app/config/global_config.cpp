/*
 * Holds the language table behind the name and code lookups, and builds the data paths from one
 * root. The paths are plain strings that stay empty until the root is set.
 */
#include "config/global_config.h"

#include <QHash>

namespace {
struct LanguageCodes {
    const char* name;
    const char* language;
    const char* country;
};

// Row order is the order `languageNames` returns. The names double as lookup keys, so changing one
// makes a stored older spelling fall back to English.
const LanguageCodes kLanguages[] = {
    {"简体中文", "zh", "CN"}, {"繁體中文", "zh", "TW"}, {"English", "en", ""},
    {"日本語", "ja", ""},     {"한국어", "ko", ""},     {"Español", "es", ""},
    {"Deutsch", "de", ""},    {"Français", "fr", ""},   {"Русский язык", "ru", ""},
    {"Tiếng Việt", "vi", ""}, {"ภาษาไทย", "th", ""},    {"Italiano", "it", ""},
    {"Português", "pt", ""},
};
}  // namespace

const QString GlobalConfig::appVersion = QStringLiteral(ORVANTA_VERSION);

const QStringList& GlobalConfig::languageNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const auto& l : kLanguages) list << QString::fromUtf8(l.name);
        return list;
    }();
    return names;
}

// Needs an exact match of the whole name. An empty country code means the language has none in the
// table.
QStringList GlobalConfig::countryLanguageCodeOf(const QString& languageName) {
    for (const auto& l : kLanguages) {
        if (languageName == QString::fromUtf8(l.name))
            return {QString::fromLatin1(l.language), QString::fromLatin1(l.country)};
    }
    return {QStringLiteral("en"), QString()};
}

QStringList GlobalConfig::getCountryLanguageCode() { return countryLanguageCodeOf(currentLanguage); }

// Only joins strings and creates no folders: a root of "/data" gives "/data/NetDevice". Call it
// again whenever the root changes, as assigning `appSupportPath` alone leaves the others as they
// were.
void GlobalConfig::setAppSupportPath(const QString& path) {
    const QString s = pathSeparator;
    appSupportPath = path;
    netDevicePath = path + s + "NetDevice";
    unionDataPath = path + s + "UnionData";
    playListPath = path + s + "PlayList";
    transcodePath = path + s + "Transcode";
    screenCorrectPath = path + s + "ScreenCorrect";
    audioSyncPath = path + s + "AudioSync";
    serialPortVideoPath = path + s + "SerialPortVideo";
    serialPortTextPath = path + s + "SerialPortVideo" + s + "SerialPortText.txt";
}

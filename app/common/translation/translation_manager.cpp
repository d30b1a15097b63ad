/*
 * Loads a comma-separated table of texts and looks them up by key, falling back from language and
 * country to the language and then to English. The codes must be set before the table is read,
 * because only columns matching them or "en" are stored. Loading another language adds to the same
 * map and leaves earlier entries in place.
 */
#include "common/translation/translation_manager.h"

#include "config/global_config.h"
#include "utils/zyr_file_util.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

TranslationManager& TranslationManager::instance() {
    static TranslationManager manager;
    return manager;
}

void TranslationManager::setCountryAndLanguage(const QString& country, const QString& language) {
    _country = country;
    _language = language;
    // Without an application the codes are still stored, which is enough for the table; only Qt's
    // own texts are left out.
    if (!QCoreApplication::instance()) return;
    if (_qtTexts) {
        QCoreApplication::removeTranslator(_qtTexts);
        delete _qtTexts;
    }
    auto* texts = new QTranslator(QCoreApplication::instance());
    const QLocale locale(country.isEmpty() ? language : language + '_' + country);
    if (texts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(texts);
        _qtTexts = texts;
    } else {
        delete texts;
    }
}

bool TranslationManager::loadCurrentLanguage() {
    const QStringList codes = GlobalConfig::getCountryLanguageCode();
    // The list holds the language first and the country second, the reverse of the parameters, and
    // needs both entries.
    setCountryAndLanguage(codes[1], codes[0]);
    const auto table = ZyrFileUtil::readAsset("assets/translation/" + GlobalConfig::translationFileName);
    if (!table) return false;
    setTranslationString(QString::fromUtf8(*table));
    return true;
}

void TranslationManager::setTranslationString(const QString& csvText) {
    QString text = csvText;
    // Rows are split at plain commas, so a comma within a text is written "@#" or "#" and restored
    // after the split: "Hi@# you" ends as "Hi, you".
    text.replace(QStringLiteral("@#"), QStringLiteral("#"));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() == 1) lines = text.split(QLatin1Char('\n'));

    const QString full = _language + "-" + _country;
    QStringList tags;
    QStringList touched;
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char(','));
        // The header row names the columns and must precede the texts, since rows read before it
        // find no tags and store nothing.
        if (fields.first() == QLatin1String("key")) {
            tags << fields.mid(1);
            continue;
        }
        const QString& key = fields.first();
        for (int j = 0; j < tags.size(); ++j) {
            const QString& tag = tags[j];
            if (tag != full && tag != _language && tag != QLatin1String("en")) continue;
            const QString entry = key + tag;
            // Under "key,zh-CN,en", tag 1 is "en" and takes field 2. A short row stores an empty
            // text, which the lookup treats as missing.
            _map.insert(entry, j + 1 < fields.size() ? fields[j + 1] : QString());
            touched << entry;
        }
    }
    for (const QString& entry : touched) {
        auto it = _map.find(entry);
        if (it != _map.end()) it->replace(QLatin1Char('#'), QLatin1Char(','));
    }
}

QString TranslationManager::translationText(const QString& key) const {
    if (key.isEmpty()) return QString();
    // For zh and CN, the key "ok" is tried as "okzh-CN", "okzh" and "oken"; the first text that is
    // not empty wins.
    for (const QString& tag : {_language + "-" + _country, _language, QStringLiteral("en")}) {
        auto it = _map.constFind(key + tag);
        if (it != _map.constEnd() && !it->isEmpty()) return Utils::replacePattern(*it);
    }
    return QStringLiteral("Unknown Text");
}

QString Utils::replacePattern(const QString& text) {
    if (!text.contains(TranslationManager::lineBreak)) return text;
    QString out = text;
    return out.replace(TranslationManager::lineBreak, QStringLiteral("\n"));
}

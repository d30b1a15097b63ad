#pragma once
#include <QHash>
#include <QPointer>
#include <QString>

class QTranslator;

// The table from translation key and language to text, loaded from the
// comma-separated asset. Entries are keyed by key + column tag ("connSuccesszh-CN").
class TranslationManager {
public:
    static TranslationManager& instance();
    static inline const QString lineBreak = QStringLiteral("换行");

    // Also installs Qt's own texts (standard buttons, the file dialog) in that language
    // when an application runs and Qt has them; they stay English where it has none.
    void setCountryAndLanguage(const QString& country, const QString& language);
    void setTranslationString(const QString& csvText);
    // Takes the codes of GlobalConfig::currentLanguage and loads the table asset for them;
    // false when the asset cannot be read (the texts loaded before stay).
    bool loadCurrentLanguage();
    QString translationText(const QString& key) const;

    QString language() const { return _language; }
    QString country() const { return _country; }
    void clear() { _map.clear(); }

private:
    QString _language = QStringLiteral("zh");
    QString _country = QStringLiteral("CN");
    QHash<QString, QString> _map;
    QPointer<QTranslator> _qtTexts;
};

namespace Utils {
// Every line-break token becomes "\n".
QString replacePattern(const QString& text);
}

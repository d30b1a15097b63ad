/*
 * Looks up translated text by key and turns hex text into colours.
 */
#include "common/translation/string_extension.h"

#include "common/translation/translation_manager.h"

QString StringExtension::tr(const QString& key) { return TranslationManager::instance().translationText(key); }

QColor StringExtension::color(const QString& hex) {
    QString digits = hex;
    digits.remove(QLatin1Char('#'));
    bool ok = false;
    // The prefix makes the colour opaque: "#336699" becomes 0xFF336699. Text that is not hex, or
    // too long for 32 bits, gives opaque black.
    const quint32 v = ("FF" + digits).toUInt(&ok, 16);
    return QColor::fromRgba(ok ? v : 0xFF000000u);
}

QColor StringExtension::colorAlpha(const QString& hex, int percent) {
    bool ok = false;
    const quint32 v = hex.toUInt(&ok, 16);
    // The fraction is cut off: 50 percent is 127.5, stored as 127.
    const quint32 alpha = quint32(int(255.0 * percent / 100.0)) & 0xFF;
    return QColor::fromRgba((alpha << 24) | ((ok ? v : 0u) & 0x00FFFFFFu));
}

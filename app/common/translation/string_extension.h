#pragma once
#include <QColor>
#include <QString>

// Text helpers that every screen uses.
struct StringExtension {
    // The translated text of a translation key.
    static QString tr(const QString& key);
    // Opaque colour of "RRGGBB" or "#RRGGBB".
    static QColor color(const QString& hex);
    // Colour of "RRGGBB" with the given opacity percentage.
    static QColor colorAlpha(const QString& hex, int percent);
};

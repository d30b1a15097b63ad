/*
 * Sorts a display name into acceptable or the first problem found, and words that problem for the
 * log.
 */
#include "device/discovery/display_name_rule.h"

#include <QList>
#include <QStringView>

namespace DisplayNameRule {

Problem check(const QString& name) {
    // With a limit of 64, a name of 129 UTF-16 units fails without being converted, while 64
    // characters outside the basic plane take 128 units and pass.
    if (name.isEmpty()) return Problem::empty;
    // More UTF-16 units than twice the limit cannot be within it; spares counting a flood.
    if (name.size() > 2 * maxLength || QStringView(name).toUcs4().size() > maxLength) return Problem::tooLong;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Tested before the category, because line feed and carriage return are control characters
        // too and would be reported as such.
        if (u == u',' || u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029) return Problem::separator;
        if (c.category() == QChar::Other_Control) return Problem::controlCharacter;
    }
    return Problem::none;
}

QString describe(Problem problem) {
    switch (problem) {
    case Problem::none: return QStringLiteral("acceptable");
    case Problem::empty: return QStringLiteral("empty name");
    case Problem::tooLong: return QStringLiteral("name longer than %1 characters").arg(maxLength);
    case Problem::separator: return QStringLiteral("name with a comma or a line break");
    case Problem::controlCharacter: return QStringLiteral("name with a control character");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

}  // namespace DisplayNameRule

#include "device/discovery/display_name_rule.h"

#include <QList>
#include <QStringView>

namespace DisplayNameRule {

Problem check(const QString& name) {
    if (name.isEmpty()) return Problem::empty;
    // More UTF-16 units than twice the limit cannot be within it; spares counting a flood.
    if (name.size() > 2 * maxLength || QStringView(name).toUcs4().size() > maxLength) return Problem::tooLong;
    for (const char32_t u : QStringView(name).toUcs4()) {
        if (u == U',' || u == U'\n' || u == U'\r' || u == 0x2028 || u == 0x2029) return Problem::separator;
        const QChar::Category category = QChar::category(u);
        if (category == QChar::Other_Control) return Problem::controlCharacter;
        // Invisible and direction-changing characters make a look-alike of another name.
        if (category == QChar::Other_Format) return Problem::formatCharacter;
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
    case Problem::formatCharacter: return QStringLiteral("name with an invisible format or direction character");
    }
    return QString();
}

}  // namespace DisplayNameRule

/*
 * Checks text reported by displays: an address must be a plain dotted quad, and a name must fit a
 * CSV field without control characters or line separators.
 */
#include "device/discovery/discovery_rules.h"

#include "common/utils/safe_path.h"

#include <QStringList>

namespace DiscoveryRules {

bool isIPv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        // split() keeps empty parts, so "1.2.3." has four parts and fails here.
        if (part.isEmpty() || part.size() > 3) return false;
        // toInt() alone would also take a sign, as in "+5".
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        // "0" passes, "01" does not.
        if (part.size() > 1 && part.front() == QLatin1Char('0')) return false;
        if (part.toInt() > 255) return false;
    }
    return true;
}

bool isAcceptableName(const QString& name) {
    if (name.isEmpty() || !SafePath::isSafeCsvField(name)) return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029) return false;
        if (c.category() == QChar::Other_Control) return false;
    }
    return true;
}

}  // namespace DiscoveryRules

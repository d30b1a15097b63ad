/*
 * Vets single names character by character and compares whole paths as cleaned text, so that join
 * only hands back a path below its root.
 */
#include "common/utils/safe_path.h"

#include <QDir>

namespace SafePath {

bool isSafeSegment(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('\\')) return false;
        // Also catches the control characters from 0x80 to 0x9F, which the range test above lets
        // through.
        if (c.category() == QChar::Other_Control) return false;
    }
    return true;
}

std::optional<QString> segment(const QString& name) {
    if (!isSafeSegment(name)) return std::nullopt;
    return name;
}

bool isInside(const QString& root, const QString& path) {
    const QString r = QDir::cleanPath(root);
    const QString p = QDir::cleanPath(path);
    if (r.isEmpty()) return false;
    if (p == r) return true;
    // The closing slash keeps siblings out: for root "/a/b" the path "/a/bc" does not start with
    // "/a/b/". A root of "/" already ends in one.
    const QString prefix = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    return p.startsWith(prefix);
}

std::optional<QString> join(const QString& root, const QString& name) {
    if (!isSafeSegment(name)) return std::nullopt;
    const QString path = root + QLatin1Char('/') + name;
    if (!isInside(root, path) || QDir::cleanPath(path) == QDir::cleanPath(root)) return std::nullopt;
    return path;
}

bool isSafeCsvField(const QString& name) {
    return !name.contains(QLatin1Char(',')) && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r'));
}

}  // namespace SafePath

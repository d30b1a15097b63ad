#pragma once
#include <QString>
#include <optional>

// Turns names from outside (a display, a file, the user) into path parts that
// cannot leave the folder they are put in.
namespace SafePath {
// The name itself when it is one safe path segment: not "", ".", "..", and without
// "/", "\\", NUL or control characters; otherwise nothing.
std::optional<QString> segment(const QString& name);
bool isSafeSegment(const QString& name);
// root + "/" + name when name is a safe segment and the result stays inside root.
std::optional<QString> join(const QString& root, const QString& name);
// True when `path`, cleaned, is `root` itself or lies below it.
bool isInside(const QString& root, const QString& path);
// A name that may be written as one field of the comma-separated files.
bool isSafeCsvField(const QString& name);
}

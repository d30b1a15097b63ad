#pragma once
#include <QString>

// The one rule for a display name that comes from outside (an SSDP reply, a probe reply,
// the known-devices file): names that break it are left out wherever they enter.
namespace DisplayNameRule {
// A display's name is its Wi-Fi hot-spot name, at most 32 bytes; twice that leaves room
// for any name a display reports and keeps it one short line in the picker, the file,
// log lines and the secret store's key. Counted in characters (code points).
constexpr int maxLength = 64;

enum class Problem {
    none,
    empty,
    tooLong,
    separator,         // "," or a line break: it would split a line of the comma-separated files
    controlCharacter,  // NUL, TAB, ESC, DEL, C1 controls
    formatCharacter,   // Unicode Cf: zero-width and direction marks, U+FEFF, tags
};

Problem check(const QString& name);
inline bool isAcceptable(const QString& name) { return check(name) == Problem::none; }
// Why a name is left out, for log lines (never the name itself, which may hold anything).
QString describe(Problem problem);
}  // namespace DisplayNameRule

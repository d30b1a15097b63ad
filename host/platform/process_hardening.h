#pragma once

// Passwords pass through this process's memory: the process writes no core file and
// is not dumpable (so no other process of the same user can attach to it or read its
// memory through /proc). ORVANTA_ALLOW_CORE_DUMPS=1 in the environment leaves both as
// the system set them, for debugging.
namespace ProcessHardening {
inline constexpr const char* allowVariable = "ORVANTA_ALLOW_CORE_DUMPS";

// Called first in main(), before any password is read. True when it closed dumps off;
// false when the environment allows them.
bool apply();
}  // namespace ProcessHardening

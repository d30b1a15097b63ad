/*
 * Turns off core dumps and the process's dumpable flag unless the environment opts out.
 */
#include "platform/process_hardening.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace ProcessHardening {

bool apply() {
    // Plain getenv: this runs before Qt is set up.
    const char* allow = std::getenv(allowVariable);
    // The value must be exactly "1"; "0", "true" or an empty value does not allow dumps.
    if (allow && std::strcmp(allow, "1") == 0) {
        std::fprintf(stderr, "Orvanta: core dumps allowed (%s=1)\n", allowVariable);
        return false;
    }
#if defined(__linux__)
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) std::perror("Orvanta: prctl(PR_SET_DUMPABLE)");
#endif
    // Soft and hard limit are both zero, so an unprivileged process cannot raise them again.
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_CORE, &none) != 0) std::perror("Orvanta: setrlimit(RLIMIT_CORE)");
    return true;
}

}  // namespace ProcessHardening

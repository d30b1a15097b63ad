#pragma once
// What the start-up programs report on their standard output: a line at the first
// paint of their window, with the shared objects loaded by then.
#include <QElapsedTimer>
#include <cstdio>
#include <link.h>

inline int loadedSharedObjects() {
    int count = 0;
    dl_iterate_phdr([](dl_phdr_info* info, size_t, void* n) {
        if (info->dlpi_name && info->dlpi_name[0]) ++*static_cast<int*>(n);
        return 0;
    }, &count);
    return count;
}

// "<what> <ms since main> <shared objects>"
inline void reportMoment(const char* what, const QElapsedTimer& sinceMain) {
    std::printf("%s %lld %d\n", what, static_cast<long long>(sinceMain.elapsed()), loadedSharedObjects());
    std::fflush(stdout);
}

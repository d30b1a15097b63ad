#pragma once
#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

// A benchmark's server child: runs its event loop until the parent closes our input.
inline int runUntilParentCloses() {
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char b[64];
        if (::read(STDIN_FILENO, b, sizeof b) <= 0) QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

#pragma once

class QCoreApplication;

// What the program is asked to do by its command line.
struct CommandLine {
    // Quit as soon as Home is shown (a check that the program starts).
    bool quitAfterStart = false;

    // True when the arguments ask only for a text (--help, --version): no window system is
    // needed to answer them.
    static bool asksForTextOnly(int argc, char** argv);
    // Reads the arguments of `app`. --help and --version print and end the process with 0,
    // an unknown option prints why and ends it with 1.
    static CommandLine read(const QCoreApplication& app);
};

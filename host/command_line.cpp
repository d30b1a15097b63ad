/*
 * Reads the window program's arguments in two passes: a plain scan of argv that works before an
 * application object exists, then the full Qt parse.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstring>

bool CommandLine::asksForTextOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // These are the spellings that Qt's help and version options answer to; whole arguments
        // are compared.
        for (const char* flag : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], flag) == 0) return true;
        }
    }
    return false;
}

CommandLine CommandLine::read(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Controls spinning LED displays over Wi-Fi: play lists, parameters, audio sync, "
                       "serial control and video walls."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption quitAfterStart(QStringLiteral("quit-after-start"),
                                            QStringLiteral("Quit as soon as Home is shown (checks that it starts)."));
    parser.addOption(quitAfterStart);
    // Prints and ends the process itself for help, version or a bad option, so the code below sees
    // valid arguments.
    parser.process(app);
    CommandLine line;
    line.quitAfterStart = parser.isSet(quitAfterStart);
    return line;
}

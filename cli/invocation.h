#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for.
struct Invocation {
    QString command;
    QStringList arguments;  // the command's own, after its name
    bool json = false;
    bool passwordStdin = false;
    // --timeout in ms: the search's listening window and each connect and reply wait.
    std::optional<int> timeoutMs;
};

// Reads the command line. --help and --version print and give their exit code; a
// usage error gives its message.
struct InvocationParse {
    std::optional<Invocation> invocation;
    std::optional<int> exitNow;  // --help, --version or a usage error
    QString usageError;          // set with a usage error
    bool json = false;           // --json was given (for the form of the error)
};

namespace InvocationParser {
InvocationParse parse(const QStringList& arguments);
QString helpText();
}  // namespace InvocationParser

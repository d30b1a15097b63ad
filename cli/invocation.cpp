/*
 * Turns the raw arguments into either an Invocation to run or an exit code to leave with. Parsing
 * marks negative numbers, lets QCommandLineParser split options from positionals, answers help and
 * version, then checks the command and its argument count against CommandRegistry. The help text
 * is built from the same Options and the same registry, so an option or command added there shows
 * up in both. Usage errors are returned for the caller to print, while help and version go to
 * stdout here.
 */
#include "invocation.h"

#include "command_registry.h"
#include "config/global_config.h"
#include "exit_code.h"
#include "mvvm/display_settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace {

// Shared by helpText and parse. The members are also the keys parse looks values up with, so a new
// option needs both a member and a place in the addTo list.
struct Options {
    QCommandLineOption help{{"h", "help"}, "Show this help and end."};
    QCommandLineOption version{{"v", "version"}, "Show the version and end."};
    QCommandLineOption json{"json", "One JSON object per result, one a line, for scripts."};
    QCommandLineOption passwordStdin{
        "password-stdin",
        "Read the display's password from the first line of stdin (when none is kept for it)."};
    QCommandLineOption timeout{"timeout",
                               "Seconds to wait: how long a search listens, for a connection and for a reply to begin.",
                               "seconds"};

    void addTo(QCommandLineParser& parser) const {
        parser.addOptions({help, version, json, passwordStdin, timeout});
        parser.addPositionalArgument("command", "The command to run (see below).", "command [arguments]");
    }
};

void print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Leaves `invocation` empty and sets `exitNow`, which the caller must test before it reads the
// invocation. `json` travels along because the error is printed later, in the form the user asked
// for.
InvocationParse usage(const QString& message, bool json) {
    InvocationParse parse;
    parse.exitNow = int(ExitCode::usage);
    parse.usageError = message;
    parse.json = json;
    return parse;
}

// A value such as "-12" (an offset, a mask angle) is an argument, not an option: it is
// marked before the parser sees it and restored after.
const QChar kNegative(0x1F);

// Without the mark the parser would take "-12" for an option and fail. The mark replaces the
// minus, so "-12" becomes the control character followed by "12". Whole numbers alone match:
// "-1.5" and "-x" pass unchanged. Index 0 is the program's name and is skipped.
QStringList withNegativeNumbersMarked(QStringList arguments) {
    static const QRegularExpression number(QStringLiteral("^-[0-9]+$"));
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (number.match(arguments[i]).hasMatch()) arguments[i] = kNegative + arguments[i].mid(1);
    }
    return arguments;
}

// Undoes the mark on the positionals, giving "-12" back to the command. It must run before they
// are split into command and arguments.
QStringList negativeNumbersRestored(QStringList arguments) {
    for (QString& argument : arguments) {
        if (argument.startsWith(kNegative)) argument = QLatin1Char('-') + argument.mid(1);
    }
    return arguments;
}

}  // namespace

namespace InvocationParser {

QString helpText() {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Drives Orvanta displays from a terminal or a script, with the window's device operations, "
        "passwords, preferences and data folders.\n"
        "A display NAME is looked up in the known displays (the address kept for it), else searched for.\n"
        "Exit codes: 0 done, 1 the display refused or failed, 2 usage error, 3 no display found or no "
        "connection.");
    Options options;
    options.addTo(parser);
    QString text = parser.helpText();
    // Qt's usage line starts with the program as it was called, perhaps a long path; the plain
    // name takes its place.
    if (!QCoreApplication::arguments().isEmpty())
        text.replace(QCoreApplication::arguments().first(), QStringLiteral("orvanta-cli"));
    text += "\nCommands:\n";
    for (const CommandSpec& spec : CommandRegistry::all()) {
        const QString synopsis = (spec.name + ' ' + spec.arguments).trimmed();
        // A width of -30 pads on the right, so the summaries line up; a longer synopsis pushes its
        // own summary along. A command without `start` is listed here but refused by parse.
        text += QStringLiteral("  %1 %2%3\n")
                    .arg(synopsis, -30)
                    .arg(spec.summary, spec.start ? QString() : QStringLiteral(" (not yet)"));
    }
    text += "\nSettings (set NAME SETTING VALUE; info shows their values):\n";
    for (const DisplaySettings::Setting& setting : DisplaySettings::all())
        text += QStringLiteral("  %1 %2\n").arg(setting.name, -30).arg(setting.accepted());
    return text;
}

InvocationParse parse(const QStringList& arguments) {
    QCommandLineParser parser;
    // Makes "-json" mean "--json" rather than a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    Options options;
    options.addTo(parser);
    const bool parsed = parser.parse(withNegativeNumbersMarked(arguments));
    // Read before the result is checked, so that even a parse error can be told as JSON.
    const bool json = parser.isSet(options.json);
    if (!parsed) return usage(parser.errorText(), json);
    // Help and version come before the command checks, so "--help" with an unknown command still
    // prints the help and gives 0.
    if (parser.isSet(options.help)) {
        print(helpText());
        return {std::nullopt, int(ExitCode::ok)};
    }
    if (parser.isSet(options.version)) {
        print(QStringLiteral("orvanta-cli %1\n").arg(GlobalConfig::appVersion));
        return {std::nullopt, int(ExitCode::ok)};
    }
    Invocation invocation;
    invocation.json = json;
    invocation.passwordStdin = parser.isSet(options.passwordStdin);
    if (parser.isSet(options.timeout)) {
        bool ok = false;
        const double seconds = parser.value(options.timeout).toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 3600)
            return usage("--timeout takes seconds above 0 (at most 3600)", json);
        invocation.timeoutMs = int(std::lround(seconds * 1000));
    }
    QStringList positional = negativeNumbersRestored(parser.positionalArguments());
    if (positional.isEmpty()) return usage("no command given (see --help)", json);
    // The first positional is the command and the rest are its own: "set NAME SETTING -12" leaves
    // three arguments to be counted.
    invocation.command = positional.takeFirst();
    invocation.arguments = positional;
    const CommandSpec* spec = CommandRegistry::find(invocation.command);
    if (!spec) return usage(QStringLiteral("unknown command \"%1\" (see --help)").arg(invocation.command), json);
    if (!spec->start) return usage(QStringLiteral("\"%1\" is not there yet").arg(invocation.command), json);
    const int count = int(invocation.arguments.size());
    if (count < spec->minArguments || count > spec->maxArguments) {
        return usage(QStringLiteral("usage: orvanta-cli %1 %2").arg(spec->name, spec->arguments).trimmed(), json);
    }
    InvocationParse parse;
    parse.invocation = invocation;
    parse.json = json;
    return parse;
}

}  // namespace InvocationParser

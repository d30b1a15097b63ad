// The Orvanta program as a user starts it: what its options print and how it ends.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the program ends, at most 60 s. A timeout or crash counts as a failure of the
// calling test, yet the function goes on and returns what was read, because a gtest ASSERT can't
// be used in a function that returns a value.
ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess p;
    p.setProcessEnvironment(environment);
    // With the null device as input, a read ends at once instead of waiting on the terminal of the
    // test run.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(ORVANTA_BINARY_DIR "/Orvanta"), arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << arguments.join(' ').toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
// Headless, with every file of the run in `data`.
QProcessEnvironment offscreenIn(const QTemporaryDir& data) {
    // Starts from the inherited environment, so search paths and locale stay as they are; insert
    // replaces a value already set there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ORVANTA_DATA_DIR", data.path());
    return environment;
}
}  // namespace

TEST(ProgramCommandLine, TextOptionsPrintAndEndWithoutAWindowSystem) {
    // No display to connect to: a window system would end the program before it printed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Named outright, so an "offscreen" inherited from the test run can't hide an attempt to
    // connect.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    struct Case {
        QStringList arguments;
        int exitCode;
        QStringList outContains;
        QString errContains;
    };
    const std::vector<Case> cases = {
        {{"--version"}, 0, {"Orvanta " ORVANTA_VERSION "\n"}, ""},
        {{"-v"}, 0, {"Orvanta " ORVANTA_VERSION "\n"}, ""},
        {{"--help"}, 0, {"Usage:", "--version", "--help", "--quit-after-start"}, ""},
        {{"--quit-after-start", "--help"}, 0, {"Usage:"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = runProgram(c.arguments, environment);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        for (const QString& text : c.outContains) EXPECT_TRUE(run.out.contains(text)) << run.out.toStdString();
        // "Home shown" is what a start under --quit-after-start prints. Its absence matters most
        // in the last case, where --help has to win although --quit-after-start comes first.
        EXPECT_FALSE(run.out.contains("Home shown"));
    }
    // The loop only looks for contained text; this comparison also fails on an extra line before
    // or after the version.
    EXPECT_EQ(runProgram({"--version"}, environment).out, "Orvanta " ORVANTA_VERSION "\n") << "the version alone";
}

TEST(ProgramCommandLine, AnUnknownOptionIsRefusedBeforeAnythingStarts) {
    QTemporaryDir data;
    const ProgramRun run = runProgram({"--no-such-option"}, offscreenIn(data));
    EXPECT_EQ(run.exitCode, 1);
    // The message names the option without its leading dashes.
    EXPECT_TRUE(run.err.contains("Unknown option 'no-such-option'")) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("Home shown"));
    EXPECT_TRUE(QDir(data.path()).isEmpty()) << "nothing was written";
}

TEST(ProgramCommandLine, QuitAfterStartEndsOnceHomeIsShown) {
    QTemporaryDir data;
    const ProgramRun run = runProgram({"--quit-after-start"}, offscreenIn(data));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // An exact match: standard output carries this one line and nothing else, so a script can rely
    // on it.
    EXPECT_EQ(run.out, "Home shown\n");
    EXPECT_TRUE(QFile::exists(data.filePath("preferences.ini"))) << "the start ran in the given data folder";
}

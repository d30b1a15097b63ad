// Start-up time of the real program against a bare Qt window built with the project:
// each program is started as a process of its own, in interleaved pairs (which goes
// first alternates), and timed from the start of the process to the first paint of
// its window, and for the real program also to the first paint of Home. Both run
// offscreen; the real program keeps its data in a temporary folder.
//
//   startup [--pairs 10]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef ORVANTA_STARTUP_PROBE
#define ORVANTA_STARTUP_PROBE "startup_probe"
#endif
#ifndef ORVANTA_BARE_WINDOW
#define ORVANTA_BARE_WINDOW "bare_window"
#endif

namespace {

struct Run {
    double window = -1;  // ms from the start of the process
    double home = -1;
    int objects = 0;     // shared objects loaded at the first window
};

[[noreturn]] void giveUp(const QString& why) {
    std::fprintf(stderr, "startup: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(2);
}

// Starts `program` and waits for its lines ("window", then "home" when `home`).
Run run(const QString& program, const QProcessEnvironment& env, bool home) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());  // Qt's offscreen notes
    QElapsedTimer clock;
    clock.start();
    p.start(program, {});
    Run r;
    QByteArray pending;
    while (r.window < 0 || (home && r.home < 0)) {
        if (!p.waitForReadyRead(30000)) giveUp(program + " reported nothing");
        const double now = clock.nsecsElapsed() / 1e6;
        pending += p.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.value(0) == "window") {
                r.window = now;
                r.objects = words.value(2).toInt();
            } else if (words.value(0) == "home") {
                r.home = now;
            }
        }
    }
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(5000);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption pairsOption("pairs", "Interleaved pairs of starts.", "n", "10");
    parser.addOption(pairsOption);
    parser.addHelpOption();
    parser.process(app);
    const int pairs = std::max(1, parser.value(pairsOption).toInt());

    QTemporaryDir data;
    if (!data.isValid()) giveUp("no temporary folder");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!env.contains("ORVANTA_MPV_AO")) env.insert("ORVANTA_MPV_AO", "null");
    env.insert("ORVANTA_DATA_DIR", data.path());
    env.insert("ORVANTA_WIFI_IP", "127.0.0.1");
    const QString probe = QStringLiteral(ORVANTA_STARTUP_PROBE);
    const QString bare = QStringLiteral(ORVANTA_BARE_WINDOW);

    // One start of each first: files on disk, the data folder filled.
    run(bare, env, false);
    run(probe, env, true);

    std::vector<double> bareWindow, realWindow, realHome;
    int bareObjects = 0, realObjects = 0;
    for (int i = 0; i < pairs; ++i) {
        Run b, r;
        if (i % 2 == 0) {
            b = run(bare, env, false);
            r = run(probe, env, true);
        } else {
            r = run(probe, env, true);
            b = run(bare, env, false);
        }
        bareWindow.push_back(b.window);
        realWindow.push_back(r.window);
        realHome.push_back(r.home);
        bareObjects = b.objects;
        realObjects = r.objects;
        std::printf("  pair %2d: bare window %6.1f ms | program window %6.1f ms, Home %6.1f ms\n", i + 1, b.window,
                    r.window, r.home);
        std::fflush(stdout);
    }
    const double bareMs = median(bareWindow), windowMs = median(realWindow), homeMs = median(realHome);
    const double ratio = bareMs > 0 ? windowMs / bareMs : 0;
    std::printf("start-up, median of %d pairs, from the start of the process (%s)\n", pairs,
                qPrintable(env.value("QT_QPA_PLATFORM")));
    std::printf("bare Qt window (baseline): first window %.1f ms, %d shared objects loaded\n", bareMs, bareObjects);
    std::printf("the program: first window %.1f ms (%.2f x the bare window), %d shared objects loaded; Home drawn %.1f ms\n",
                windowMs, ratio, realObjects, homeMs);
    const bool met = ratio > 0 && ratio <= 1.5;
    std::printf("target (first window at most 1.5 x the bare window): %s\n", met ? "met" : "not met");
    std::fflush(stdout);
    return met ? 0 : 1;
}

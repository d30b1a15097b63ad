// How late the event loop answers while Home's splash video plays: the real program
// (host window, platform components, start-up and Home) offscreen with libmpv; a
// 10 ms timer runs for 200 ticks' time with the splash playing, and again with it
// paused (the baseline), in alternating rounds. It prints the ticks that fired in
// that time and how late they came (each tick against the one before, plus 10 ms).
//
//   ui_latency [--rounds 3]
#include "common/mvvm/common_get_material_app.h"
#include "main.h"
#include "main_window.h"
#include "offscreen_program.h"
#include "pages/home/home_page.h"
#include "platform/platform_registry.h"
#include "support/fake_platform.h"
#include "widget/video/video_play.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kInterval = 10;  // ms
constexpr int kTicks = 200;

// _Exit runs no destructors or exit handlers, so a stuck player or window cannot hold up the end.
// Status 2 keeps a run that could not measure apart from a missed target, which returns 1.
[[noreturn]] void giveUp(const char* why) {
    std::fprintf(stderr, "ui_latency: %s\n", why);
    std::fflush(stderr);
    std::_Exit(2);
}

// Turns the event loop by hand, since what is awaited may itself need events to come about. The
// condition is tested before the clock, so one that has just come true wins over an expired
// timeout. The short sleep keeps an idle wait from spinning.
void waitFor(const std::function<bool()>& done, int timeoutMs, const char* what) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) giveUp(what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
}

struct Round {
    int fired = 0;
    double p50 = 0, p95 = 0, max = 0;  // lateness, ms
};

// Nearest rank on a sorted copy, so the caller's order stays as it was. With 200 values and p =
// 0.95 the index is int(0.95 * 199 + 0.5) = 189; the min keeps it inside the vector.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// A precise 10 ms timer for 200 ticks' time, answered by the event loop alone.
Round measure() {
    std::vector<double> lateness;
    QElapsedTimer clock;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(kInterval);
    // Zero is the clock's start, so the first tick is judged against the moment the timer was
    // started.
    qint64 last = 0;
    bool done = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The limit is 200 * 10 + 5 = 2005 ms; the half interval lets a 200th tick due at 2000 ms
        // still count. The first tick beyond it only ends the run and is not recorded. Timeouts
        // missed while the loop was blocked are not made up, so blocking shows as a lower count.
        if (now > (qint64(kTicks) * kInterval + kInterval / 2) * 1000000) {
            done = true;
            timer.stop();
            return;
        }
        // Ticks at 10, 27 and 30 ms give lateness 0, 7 and 0: the last gap of 3 ms is shorter than
        // the interval and is clamped instead of going negative.
        lateness.push_back(std::max(0.0, (now - last) / 1e6 - kInterval));
        last = now;
    });
    QEventLoop loop;
    // Slots run in the order they were connected, so this one sees done on the very tick that set
    // it. It has to, because the timer is stopped by then and no further timeout would come to
    // quit the loop.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (done) loop.quit();
    });
    clock.start();
    timer.start();
    loop.exec();
    Round r;
    r.fired = int(lateness.size());
    r.p50 = percentile(lateness, 0.50);
    r.p95 = percentile(lateness, 0.95);
    // max_element of an empty vector is its end, which must not be dereferenced.
    r.max = lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end());
    return r;
}

void print(const char* what, int round, const Round& r) {
    std::printf("  round %d %-8s %3d of %d ticks fired, late p50 %5.1f ms, p95 %5.1f ms, max %5.1f ms\n", round, what,
                r.fired, kTicks, r.p50, r.p95, r.max);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir work;
    if (!work.isValid()) giveUp("no temporary folder");
    // Comes before QApplication, which chooses its platform plugin while it is constructed.
    useOffscreenProgramEnvironment(work.path());

    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption roundsOption("rounds", "Rounds of playing and paused.", "n", "3");
    parser.addOption(roundsOption);
    parser.addHelpOption();
    parser.process(app);
    // Text that is not a number converts to 0 and so gives one round; the medians below need at
    // least one.
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    // The host's window and platform components, as the program registers them.
    MainWindow window(nullptr);
    window.setUp();
    PlatformRegistry::instance().add<SecretStore>("secret_store", std::make_shared<testing_support::MemorySecretStore>());
    QPointer<CommonGetMaterialApp> root;
    App::main([&](CommonGetMaterialApp* r) { root = r; });
    waitFor([&] { return !root.isNull(); }, 10000, "timed out waiting for the start-up");
    auto* home = static_cast<HomePage*>(root->home());
    // Looks the player up anew on each call, and gives null while Home has no splash video.
    auto splash = [home] { return home->splashVideo() ? home->splashVideo()->player() : nullptr; };
    // Waiting for more than 10 drawn frames makes sure that video is really being rendered, not
    // merely reported as playing, before the first round.
    waitFor([&] { return splash() && splash()->isPlaying() && splash()->framesRendered() > 10; }, 15000,
            "timed out waiting for the splash video");

    std::vector<Round> playing, paused;
    for (int i = 1; i <= rounds; ++i) {
        // Needed from the second round on, as each round leaves the splash paused.
        splash()->play();
        waitFor([&] { return splash()->isPlaying(); }, 5000, "the splash did not play");
        const int framesBefore = splash()->framesRendered();
        const double positionBefore = splash()->position();
        playing.push_back(measure());
        print("playing", i, playing.back());
        double advanced = splash()->position() - positionBefore;
        // From 9 s to 1 s in a 10 s video the difference is -8, and adding the duration gives the
        // 2 s really played.
        if (advanced < 0) advanced += splash()->duration();  // it loops
        std::printf("          splash: %d frames drawn, position %+.2f s in %.1f s\n",
                    splash()->framesRendered() - framesBefore, advanced, kTicks * kInterval / 1000.0);
        splash()->pause();
        waitFor([&] { return !splash()->isPlaying(); }, 5000, "the splash did not pause");
        paused.push_back(measure());
        print("paused", i, paused.back());
    }

    // Sorts a copy by one figure and takes the middle, or the upper of the two middle ones for an
    // even count: the third smallest of four. Each figure has its own median, so the values
    // printed on one line can come from different rounds.
    auto median = [](std::vector<Round> v, auto key) {
        std::sort(v.begin(), v.end(), [&](const Round& a, const Round& b) { return key(a) < key(b); });
        return key(v[v.size() / 2]);
    };
    const auto fired = [](const Round& r) { return double(r.fired); };
    const auto p95 = [](const Round& r) { return r.p95; };
    const auto p50 = [](const Round& r) { return r.p50; };
    const auto max = [](const Round& r) { return r.max; };
    const double playFired = median(playing, fired), playP95 = median(playing, p95);
    std::printf("ui latency: Home offscreen with the splash video, a %d ms timer for %d ticks, median of %d rounds\n",
                kInterval, kTicks, rounds);
    std::printf("playing: %.0f of %d fired, late p50 %.1f ms, p95 %.1f ms, max %.1f ms\n", playFired, kTicks,
                median(playing, p50), playP95, median(playing, max));
    std::printf("paused (baseline): %.0f of %d fired, late p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
                median(paused, fired), kTicks, median(paused, p50), median(paused, p95), median(paused, max));
    // Only the playing rounds decide the target and the exit status; the paused figures are
    // printed for comparison. 190 of 200 lets one tick in twenty go missing.
    const bool met = playFired >= 190 && playP95 < 16.0;
    std::printf("target (playing fires >= 190 of %d, p95 under 16 ms): %s\n", kTicks, met ? "met" : "not met");
    std::fflush(stdout);
    return met ? 0 : 1;
}

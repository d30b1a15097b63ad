// Time of a whole display search against its floor. `--count N` fake displays (default 32,
// at most 253) answer the probe on 127.0.0.2 upwards; when the /24 has room left, one more
// host right after them accepts the probe and never answers; an SSDP responder on 127.0.0.1
// answers for 8 further displays. The floor is the SSDP window (5 s) plus, with the silent
// host, its probe wait (2 s). The fakes answer from a thread of their own; everything stays
// on loopback.
//
//   discovery [--count N] [--runs R]
#include "device/discovery/device_search.h"
#include "fake_discovery/probe_server.h"
#include "fake_discovery/ssdp_responder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Runs whole searches against fake hosts and judges each by time, by what it found and by the
// descriptors it left open. main lays out the hosts and FakeHosts binds them on its own thread;
// the ports it got then go into the search's configuration, so the fakes must be listening before
// that is filled in. runOnce drives one search through a local event loop and boils the list down
// to counts. The report lambda in main compares these with the floor and the expected numbers, and
// one missed run is enough to change the exit code.
constexpr int ssdpOnlyCount = 8;
constexpr int firstDisplay = 2;
constexpr int lastUsable = 254;
const QString scanPrefix = QStringLiteral("Bench_ke51_");
const QString ssdpPrefix = QStringLiteral("Ssdp_kh81_");

// Sockets show up in /proc/self/fd as links whose target is not a real path. QDir lists such
// entries only with the System filter, and without it a socket left open would not be counted.
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

// Unlike a sleep, this keeps delivering events while the time passes, so late callbacks can still
// arrive.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Options {
    int count = 32;
    int runs = 3;
};

// A flag without a value after it, or an unknown word, gives false. atoi turns text that is not a
// number into 0, which the range check at the end refuses.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--count") == 0 && hasValue) {
            options.count = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--runs") == 0 && hasValue) {
            options.runs = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    return options.count >= 1 && options.count <= lastUsable - firstDisplay + 1 && options.runs >= 1;
}

// The fake displays and the SSDP responder, answering from a thread of their own as real
// displays would from their own machines: the search's event loop carries only the search.
class FakeHosts : public QThread {
public:
    struct Host {
        int last = 0;  // 127.0.0.<last>
        FakeProbeServer::Script script;
    };

    explicit FakeHosts(std::vector<Host> hosts) : _hosts(std::move(hosts)) {}
    // A QThread must not be destroyed while it runs. Stopping twice does no harm: main may have
    // called stop() already, and quit() and wait() return at once on a finished thread.
    ~FakeHosts() override { stop(); }

    void stop() {
        quit();
        wait();
    }

    // Starts the thread and waits until every fake listens; false with `error` set otherwise.
    bool startAndWait() {
        start();
        // The semaphore starts at 0, so this blocks until run() has finished setUp(). The ports
        // and `error` are written only before that release, which is why the caller can read them
        // afterwards without a lock.
        _ready.acquire();
        return error.isEmpty();
    }

    quint16 probePort = 0;  // shared by every fake display
    quint16 ssdpPort = 0;
    QString error;

protected:
    void run() override {
        // Locals of run(), so the servers and the responder are created and destroyed on this
        // thread, and they are gone once wait() returns.
        std::vector<std::unique_ptr<FakeProbeServer>> servers;
        FakeSsdpResponder responder;
        const bool ok = setUp(servers, responder);
        // Released after a failed set-up too, or startAndWait() would block for good.
        _ready.release();
        if (ok) exec();
    }

private:
    bool setUp(std::vector<std::unique_ptr<FakeProbeServer>>& servers, FakeSsdpResponder& responder) {
        for (const Host& host : _hosts) {
            auto server = std::make_unique<FakeProbeServer>(host.script);
            if (!server->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(host.last)), probePort)) {
                error = QStringLiteral("cannot listen on 127.0.0.%1:%2").arg(host.last).arg(probePort);
                return false;
            }
            // The first fake listens with port 0 and the port it got is stored here, so each later
            // one asks for the same number on its own address. The search takes a single probe
            // port for all hosts.
            probePort = server->port();
            servers.push_back(std::move(server));
        }
        if (!responder.start()) {
            error = QStringLiteral("cannot start the SSDP responder");
            return false;
        }
        for (int i = 0; i < ssdpOnlyCount; ++i)
            responder.replies << FakeSsdpResponder::reply(QByteArray("10.0.0.") + QByteArray::number(i + 1),
                                                          (ssdpPrefix + QString::number(i + 1)).toUtf8());
        ssdpPort = responder.port();
        return true;
    }

    std::vector<Host> _hosts;
    QSemaphore _ready;
};

struct RunResult {
    qint64 elapsedMs = 0;
    int foundByScan = 0;   // display names with the address they answer on
    int foundBySsdp = 0;
    int listedTwice = 0;   // entries whose name is already in the list
    int doneCalls = 0;
};

RunResult runOnce(NetDeviceSearch& search) {
    RunResult result;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    search.searchNetDevice(
        [&](const QList<DeviceInfo>& list) {
            // Only the first call is evaluated. A later one just raises doneCalls, which report
            // then counts as a miss.
            if (result.doneCalls++ > 0) return;
            result.elapsedMs = clock.elapsed();
            QSet<QString> names;
            for (const DeviceInfo& d : list) {
                // Counts the repeats, not the names: one name listed three times adds 2.
                if (names.contains(d.wifiName)) ++result.listedTwice;
                names.insert(d.wifiName);
                if (d.wifiName.startsWith(scanPrefix)) {
                    // The name carries the last part of the address, so Bench_ke51_17 counts only
                    // when it is listed at 127.0.0.17.
                    const QString expectedIp = QStringLiteral("127.0.0.%1").arg(d.wifiName.mid(scanPrefix.size()));
                    if (d.ip == expectedIp) ++result.foundByScan;
                } else if (d.wifiName.startsWith(ssdpPrefix)) {
                    ++result.foundBySsdp;
                }
            }
            loop.quit();
        },
        [](int) {});
    // Ends the wait if the search never calls back. The result then keeps its zeros, and doneCalls
    // 0 makes the run a miss.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    spin(500);  // a second onDone, if any, and the deferred deletes
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is built, which picks its platform plugin then. A value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: discovery [--count N (1-253, default 32)] [--runs R (default 3)]\n");
        return 2;
    }
    const int count = options.count;
    const int lastDisplay = firstDisplay + count - 1;
    const bool withSilentHost = lastDisplay < lastUsable;

    std::vector<FakeHosts::Host> hosts;
    for (int last = firstDisplay; last <= lastDisplay + (withSilentHost ? 1 : 0); ++last) {
        FakeHosts::Host host{last, {}};
        if (last <= lastDisplay) host.script.name = (scanPrefix + QString::number(last)).toUtf8();
        else host.script.mode = FakeProbeServer::Mode::silent;
        hosts.push_back(std::move(host));
    }
    FakeHosts fakes(std::move(hosts));
    if (!fakes.startAndWait()) {
        std::fprintf(stderr, "%s\n", qPrintable(fakes.error));
        return 2;
    }
    const quint16 port = fakes.probePort;

    DiscoveryConfig config;  // the real waits: 5 s window, 1 s sends, 2 s probe wait, 8 s connect
    config.ssdpGroupAddress = QHostAddress(QHostAddress::LocalHost);
    config.ssdpGroupPort = fakes.ssdpPort;
    config.ssdpLocalAddress = QHostAddress(QHostAddress::LocalHost);
    config.ssdpLocalPort = 0;
    config.probePort = port;
    // The computer's own address places the scan in 127.0.0.x, where the fakes listen.
    config.wifiIPv4 = [] { return QStringLiteral("127.0.0.1"); };
    // 5000 + 2000 = 7000 ms with the silent host, so a run may take up to 7140 ms; without it 5000
    // ms, and up to 5100 ms.
    const double floorMs = config.ssdpWindowMs + (withSilentHost ? config.probeReplyWaitMs : 0);
    constexpr double allowedRatio = 1.02;

    std::printf("discovery benchmark: %d displays on 127.0.0.%d-127.0.0.%d, ", count, firstDisplay, lastDisplay);
    if (withSilentHost) std::printf("1 silent host 127.0.0.%d, ", lastDisplay + 1);
    else std::printf("no silent host (the /24 is full), ");
    std::printf("%d SSDP-only displays, probe port %u, 255 hosts scanned\n", ssdpOnlyCount, port);
    if (withSilentHost)
        std::printf("floor = %d ms SSDP window + %d ms probe wait = %.0f ms\n", config.ssdpWindowMs,
                    config.probeReplyWaitMs, floorMs);
    else
        std::printf("floor = %d ms SSDP window = %.0f ms\n", config.ssdpWindowMs, floorMs);

    bool ok = true;
    const int fdStart = openDescriptors();
    int fdAfterFirst = -1;
    auto report = [&](const char* label, NetDeviceSearch& search) {
        const int before = openDescriptors();
        const RunResult r = runOnce(search);
        const int after = openDescriptors();
        // Taken once, after the first run, as the mark that the count at the end must not exceed.
        if (fdAfterFirst < 0) fdAfterFirst = after;
        const double ratio = r.elapsedMs / floorMs;
        const bool met = ratio <= allowedRatio && r.foundByScan == count && r.foundBySsdp == ssdpOnlyCount &&
                         r.listedTwice == 0 && r.doneCalls == 1 && after <= before;
        ok = ok && met;
        std::printf("%-22s time %5lld ms (+%lld)  ratio %.3f  found %d/%d by scan, %d/%d by SSDP, %d twice  onDone x%d  "
                    "fds %d -> %d  %s\n",
                    label, static_cast<long long>(r.elapsedMs), static_cast<long long>(r.elapsedMs - floorMs), ratio, r.foundByScan, count, r.foundBySsdp,
                    ssdpOnlyCount, r.listedTwice, r.doneCalls, before, after, met ? "ok" : "MISSED");
        std::fflush(stdout);
    };

    // All these runs share one search object, so anything a run leaves behind in it would show in
    // the next.
    NetDeviceSearch search(config);
    for (int i = 0; i < options.runs; ++i)
        report(qPrintable(QStringLiteral("run %1 (all at once)").arg(i + 1)), search);
    DiscoveryConfig bounded = config;
    // The capped search has to meet the same floor and ratio as the unbounded one.
    bounded.maxOpenProbes = 64;
    NetDeviceSearch boundedSearch(bounded);
    report("bounded to 64 open", boundedSearch);

    // Counted before the fakes stop, because their sockets are also in the two earlier counts.
    const int fdEnd = openDescriptors();
    fakes.stop();
    std::printf("open file descriptors: %d at start, %d after the first search, %d at the end (%s)\n", fdStart,
                fdAfterFirst, fdEnd, fdEnd <= fdAfterFirst ? "no leak" : "LEAK");
    ok = ok && fdEnd <= fdAfterFirst;
    std::printf("target (within %.2f x the floor, all %d + %d found once, no descriptor left open): %s\n",
                allowedRatio, count, ssdpOnlyCount, ok ? "met" : "missed");
    // 1 means a missed target; 2, returned above, means that no measurement took place.
    return ok ? 0 : 1;
}

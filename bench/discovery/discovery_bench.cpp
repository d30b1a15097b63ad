// Time of a whole display search against its floor: 32 fake displays on 127.0.0.2 to
// 127.0.0.33, one more host that accepts the probe and never answers (127.0.0.34), and an
// SSDP responder on 127.0.0.1 answering for 8 further displays. The floor is the SSDP
// window (5 s) plus the probe wait of the silent host (2 s). Everything stays on loopback.
#include "device/discovery/device_search.h"
#include "fake_discovery/probe_server.h"
#include "fake_discovery/ssdp_responder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int displayCount = 32;
constexpr int ssdpOnlyCount = 8;

int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct RunResult {
    qint64 elapsedMs = 0;
    int foundByScan = 0;
    int foundBySsdp = 0;
    int doneCalls = 0;
};

RunResult runOnce(NetDeviceSearch& search) {
    RunResult result;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    search.searchNetDevice(
        [&](const QList<DeviceInfo>& list) {
            if (result.doneCalls++ == 0) result.elapsedMs = clock.elapsed();
            for (const DeviceInfo& d : list) {
                if (d.wifiName.startsWith(QLatin1String("Bench_ke51_"))) {
                    const QString expectedIp = QStringLiteral("127.0.0.%1").arg(d.wifiName.mid(11).toInt());
                    if (d.ip == expectedIp) ++result.foundByScan;
                } else if (d.wifiName.startsWith(QLatin1String("Ssdp_kh81_"))) {
                    ++result.foundBySsdp;
                }
            }
            loop.quit();
        },
        [](int) {});
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    spin(500);  // anything late, and the deferred deletes
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    std::vector<std::unique_ptr<FakeProbeServer>> servers;
    quint16 port = 0;
    for (int i = 0; i <= displayCount; ++i) {
        const int last = 2 + i;
        FakeProbeServer::Script script;
        if (i < displayCount) {
            script.name = QByteArray("Bench_ke51_") + QByteArray::number(last);
        } else {
            script.mode = FakeProbeServer::Mode::silent;
        }
        auto server = std::make_unique<FakeProbeServer>(script);
        if (!server->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(last)), port)) {
            std::fprintf(stderr, "cannot listen on 127.0.0.%d:%u\n", last, port);
            return 2;
        }
        port = server->port();
        servers.push_back(std::move(server));
    }
    FakeSsdpResponder responder;
    if (!responder.start()) {
        std::fprintf(stderr, "cannot start the SSDP responder\n");
        return 2;
    }
    for (int i = 0; i < ssdpOnlyCount; ++i)
        responder.replies << FakeSsdpResponder::reply(QByteArray("10.0.0.") + QByteArray::number(i + 1),
                                                      QByteArray("Ssdp_kh81_") + QByteArray::number(i + 1));

    DiscoveryConfig config;  // the real waits: 5 s window, 1 s sends, 2 s probe wait, 8 s connect
    config.ssdpGroupAddress = QHostAddress(QHostAddress::LocalHost);
    config.ssdpGroupPort = responder.port();
    config.ssdpLocalAddress = QHostAddress(QHostAddress::LocalHost);
    config.ssdpLocalPort = 0;
    config.probePort = port;
    config.wifiIPv4 = [] { return QStringLiteral("127.0.0.1"); };
    const double floorMs = config.ssdpWindowMs + config.probeReplyWaitMs;

    std::printf("discovery benchmark: %d displays on 127.0.0.2-127.0.0.%d, 1 silent host 127.0.0.%d, "
                "%d SSDP-only displays, probe port %u, 255 hosts scanned\n",
                displayCount, 1 + displayCount, 2 + displayCount, ssdpOnlyCount, port);
    std::printf("floor = %d ms SSDP window + %d ms probe wait = %.0f ms\n", config.ssdpWindowMs,
                config.probeReplyWaitMs, floorMs);

    bool ok = true;
    const int fdStart = openDescriptors();
    int fdAfterFirst = -1;
    auto report = [&](const char* label, NetDeviceSearch& search) {
        const int before = openDescriptors();
        const RunResult r = runOnce(search);
        const int after = openDescriptors();
        if (fdAfterFirst < 0) fdAfterFirst = after;
        const double ratio = r.elapsedMs / floorMs;
        const bool met = ratio <= 1.10 && r.foundByScan == displayCount && r.doneCalls == 1;
        ok = ok && met;
        std::printf("%-22s time %5lld ms  ratio %.3f  found %d/%d by scan, %d/%d by SSDP  onDone x%d  "
                    "fds %d -> %d  %s\n",
                    label, static_cast<long long>(r.elapsedMs), ratio, r.foundByScan, displayCount, r.foundBySsdp,
                    ssdpOnlyCount, r.doneCalls, before, after, met ? "ok" : "MISSED");
    };

    NetDeviceSearch search(config);
    for (int i = 0; i < runs; ++i) report(qPrintable(QStringLiteral("run %1 (all at once)").arg(i + 1)), search);
    DiscoveryConfig bounded = config;
    bounded.maxOpenProbes = 64;
    NetDeviceSearch boundedSearch(bounded);
    report("bounded to 64 open", boundedSearch);

    const int fdEnd = openDescriptors();
    std::printf("open file descriptors: %d at start, %d after the first search, %d at the end (%s)\n", fdStart,
                fdAfterFirst, fdEnd, fdEnd <= fdAfterFirst ? "no leak" : "LEAK");
    ok = ok && fdEnd <= fdAfterFirst;
    std::printf("target (within 10%% of the floor, all %d found, no leak): %s\n", displayCount, ok ? "met" : "missed");
    return ok ? 0 : 1;
}

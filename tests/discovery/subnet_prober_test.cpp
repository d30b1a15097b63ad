// The prober with a connector the test controls: late names during the scan and the
// bound on open connections.
#include "device/discovery/subnet_probe.h"
#include "fake_discovery/probe_server.h"
#include "support/event_loop.h"
#include "support/hand_clock_drive.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

using Mode = FakeProbeServer::Mode;

// What one scan reported, in the order of the calls. `finished` keeps both numbers of
// onHostFinished: hosts finished so far and hosts in the scan, as in {1, 2} and then {2, 2}.
struct ProberRecord {
    QList<QPair<QString, QString>> names;
    std::vector<std::pair<int, int>> finished;
    int done = 0;
};

// The callbacks write through a reference, so the record must outlive the last call the prober
// makes to them.
SubnetProber::Callbacks recordInto(ProberRecord& r) {
    SubnetProber::Callbacks c;
    c.onName = [&r](const QString& host, const QString& name) { r.names.append({host, name}); };
    c.onHostFinished = [&r](int f, int t) { r.finished.push_back({f, t}); };
    c.onDone = [&r] { ++r.done; };
    return c;
}

class SubnetProberTest : public ::testing::Test {
protected:
    // The first display asks for port 0 and gets a free one from the system; later ones take that
    // same port on their own loopback address, because `config` has a single probePort for the
    // whole scan. The tests call this before they build the prober from `config`. Null, with the
    // failure recorded, when the address cannot be bound.
    FakeProbeServer* addDisplay(int last, Mode mode, const QByteArray& name, int delayMs = 100) {
        FakeProbeServer::Script s;
        s.mode = mode;
        s.name = name;
        s.delayMs = delayMs;
        auto server = std::make_unique<FakeProbeServer>(s);
        if (!server->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(last)), port)) {
            ADD_FAILURE() << "cannot listen on 127.0.0." << last;
            return nullptr;
        }
        port = server->port();
        config.probePort = port;
        // The display's delays run on the clock that also drives the prober's waits, so one
        // advance() moves both sides.
        server->clock = clock;
        servers.push_back(std::move(server));
        return servers.back().get();
    }

    // Runs the scan until it is done; whenever no connect is in flight (only reply waits
    // run) and every display has answered what it will answer, time jumps to the next wait.
    bool drive(const ProberRecord& r) {
        return testing_support::driveClock(*clock, [&] { return r.done > 0; }, [&] {
            for (const auto& s : servers)
                if (s->settled != s->connections.size()) return false;
            // A connect timeout starts at 3000 ms and a reply wait at 300, so a last due time
            // above 300 means a connect is still in flight. Jumping then would use up its timeout
            // while the real socket has had hardly any time.
            const std::vector<qint64> dues = clock->dues();
            return !dues.empty() && dues.back() <= config.probeReplyWaitMs;
        });
    }

    // Must stay above `config`, whose initializer reads it: members are initialized in the order
    // of their declaration.
    std::shared_ptr<testing_support::ManualClock> clock = std::make_shared<testing_support::ManualClock>();
    DiscoveryConfig config = [this] {
        DiscoveryConfig c;
        c.probeReplyWaitMs = 300;
        c.probeConnectTimeoutMs = 3000;
        c.clock = clock;
        return c;
    }();
    quint16 port = 0;
    std::vector<std::unique_ptr<FakeProbeServer>> servers;
};

// A name that comes after its host's wait, while another host still connects, is kept;
// the host is counted once.
TEST_F(SubnetProberTest, LateNameDuringTheScanCountsOnce) {
    ASSERT_TRUE(addDisplay(5, Mode::late, "Late_ke51", 500));
    ASSERT_TRUE(addDisplay(6, Mode::fine, "Slow_ke51"));
    SubnetProber prober(config);
    // The connect to .6 waits until the test lets it go.
    std::function<void()> connectSlow;
    prober.setConnector([&](const QString& host, quint16 p, int timeoutMs, QObject* context,
                            ProbeConnector::Callback done) {
        auto go = [this, host, p, timeoutMs, context, done] {
            ProbeConnector::connect(host, p, timeoutMs, context, done, clock);
        };
        if (host == "127.0.0.6") {
            connectSlow = go;
        } else {
            go();
        }
    });
    ProberRecord r;
    prober.start({"127.0.0.5", "127.0.0.6"}, recordInto(r));
    // `settled` goes up in the same handler that starts the 500 ms delay, so the delay is running
    // once this holds. Advancing earlier would start it late, and the two steps below would no
    // longer reach it.
    ASSERT_TRUE(testing_support::waitUntil([&] { return servers[0]->settled == 1; }));
    ASSERT_TRUE(testing_support::drainQueued());
    clock->advance(300);  // .5's reply wait ends: the host is finished, its link stays open
    ASSERT_EQ(r.finished.size(), 1u);
    EXPECT_TRUE(r.names.isEmpty());
    // 300 + 200 reaches the 500 ms delay. The bytes still cross a real socket, hence the wait
    // after it.
    clock->advance(200);  // .5 answers late
    ASSERT_TRUE(testing_support::waitUntil([&] { return r.names.size() == 1; }));
    ASSERT_TRUE(connectSlow);
    connectSlow();
    ASSERT_TRUE(testing_support::waitUntil([&] { return r.done > 0; }, 10000));
    EXPECT_FALSE(clock->nextDue()) << "no wait is left to end anything";
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return servers[0]->closedConnections() == 1 && servers[1]->closedConnections() == 1; }))
        << "every probe connection is closed";
    EXPECT_EQ(r.done, 1);
    ASSERT_EQ(r.names.size(), 2);
    EXPECT_EQ(r.names[0], qMakePair(QString("127.0.0.5"), QString("Late_ke51")));
    EXPECT_EQ(r.names[1], qMakePair(QString("127.0.0.6"), QString("Slow_ke51")));
    // One entry per host: .5 when its wait ended, .6 when it answered. The late name adds no third
    // entry.
    const std::vector<std::pair<int, int>> expected{{1, 2}, {2, 2}};
    EXPECT_EQ(r.finished, expected);
}

TEST_F(SubnetProberTest, FailedConnectsFinishTheirHosts) {
    ASSERT_TRUE(addDisplay(5, Mode::fine, "A_ke51"));
    SubnetProber prober(config);
    ProberRecord r;
    // Refused, not an address, and one that answers.
    prober.start({"127.0.0.4", "no-such-host", "127.0.0.5"}, recordInto(r));
    ASSERT_TRUE(drive(r));
    EXPECT_EQ(r.finished.size(), 3u);
    ASSERT_EQ(r.names.size(), 1);
    EXPECT_EQ(r.names[0].second, "A_ke51");
}

// With a bound, never more connections open than allowed; every display still found.
TEST_F(SubnetProberTest, BoundedConnectionsStillFindEveryDisplay) {
    for (int last = 2; last <= 9; ++last)
        ASSERT_TRUE(addDisplay(last, Mode::fine, QByteArray("D_ke51_") + QByteArray::number(last)));
    ASSERT_TRUE(addDisplay(10, Mode::silent, ""));
    ASSERT_TRUE(addDisplay(11, Mode::silent, ""));
    config.maxOpenProbes = 4;
    SubnetProber prober(config);
    // Shared, because sockets may close while `prober` is destroyed, and that happens after these
    // later locals are gone.
    auto open = std::make_shared<int>(0);
    auto peak = std::make_shared<int>(0);
    // Counts from the start of the connect, so attempts still in flight use up the bound too.
    prober.setConnector([open, peak, clock = clock](const QString& host, quint16 p, int timeoutMs, QObject* context,
                                                    ProbeConnector::Callback done) {
        *peak = std::max(*peak, ++*open);
        ProbeConnector::connect(host, p, timeoutMs, context, [open, done](QTcpSocket* socket) {
            if (!socket) {
                --*open;
            } else {
                // A socket can report its end twice, by its state and by its destruction. Without
                // the flag one closed connection would be subtracted twice, 4 open becoming 2
                // rather than 3, and the peak would read too low.
                auto released = std::make_shared<bool>(false);
                auto release = [open, released] {
                    if (!*released) --*open;
                    *released = true;
                };
                QObject::connect(socket, &QAbstractSocket::stateChanged, socket,
                                 [release](QAbstractSocket::SocketState s) {
                                     if (s == QAbstractSocket::UnconnectedState) release();
                                 });
                QObject::connect(socket, &QObject::destroyed, release);
            }
            // Called last: should the prober close the socket in here, the handlers above are
            // already attached and see it.
            done(socket);
        }, clock);
    });
    ProberRecord r;
    const QStringList hosts = SubnetProbe::hostList("127.0.0.1");
    prober.start(hosts, recordInto(r));
    EXPECT_EQ(prober.maxOpen(), 4);
    ASSERT_TRUE(drive(r));
    EXPECT_EQ(r.names.size(), 8);
    EXPECT_EQ(int(r.finished.size()), 255);
    EXPECT_LE(*peak, 4);
    // A prober that went host by host would also stay under 4; a peak of 2 or more shows that
    // probes overlap.
    EXPECT_GE(*peak, 2);
}

TEST_F(SubnetProberTest, UnboundedByDefaultHere) {
    SubnetProber prober(config);
    ProberRecord r;
    prober.start(SubnetProbe::hostList("127.0.0.1"), recordInto(r));
    EXPECT_EQ(prober.maxOpen(), 255);  // the test machine's file limit is well above 255
    ASSERT_TRUE(drive(r));
}

TEST_F(SubnetProberTest, EmptyHostListEndsOnTheNextTurn) {
    SubnetProber prober(config);
    ProberRecord r;
    prober.start({}, recordInto(r));
    // onDone must not run inside start(), even with nothing to probe; it comes from the event
    // loop.
    EXPECT_EQ(r.done, 0);
    ASSERT_TRUE(testing_support::waitUntil([&] { return r.done > 0; }, 2000));
    EXPECT_EQ(r.done, 1);
}

}  // namespace

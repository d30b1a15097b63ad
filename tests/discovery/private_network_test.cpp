// Discovery with its real addresses and ports (SSDP multicast to 239.255.255.250:1900
// from port 1901, the probe on port 8005), each test in its own network namespace with
// lo as the only interface. Time is the hand clock's.
#include "discovery_fixture.h"
#include "netns_runner.h"

#include "device/discovery/ssdp_reply_parser.h"
#include "device/discovery/ssdp_search.h"
#include "device/discovery/subnet_probe.h"

#include <QUdpSocket>

using namespace discovery_test;

namespace {

class PrivateNetwork : public ::testing::Test {
protected:
    // The real defaults, confined to lo, with short waits.
    DiscoveryConfig loopbackDefaults() {
        DiscoveryConfig c;
        c.multicastInterface = QStringLiteral("lo");
        c.multicastTtl = 0;
        c.ssdpWindowMs = 500;
        c.ssdpSendIntervalMs = 100;
        c.probeReplyWaitMs = 400;
        c.wifiIPv4 = [] { return QStringLiteral("127.0.0.1"); };
        c.clock = clock;
        return c;
    }

    // Runs the event loop until `done`; whenever every display has answered its probe
    // and what is queued has run, time jumps to the next timer.
    bool drive(const std::function<bool()>& done) {
        return testing_support::driveClock(*clock, done, [&] {
            for (const auto& d : displays)
                if (d->settled != d->connections.size()) return false;
            return true;
        });
    }

    bool startGroupResponder() {
        FakeSsdpResponder::Options o;
        o.bindAddress = QHostAddress(QHostAddress::AnyIPv4);
        o.port = 1900;
        o.group = QHostAddress(QStringLiteral("239.255.255.250"));
        o.interfaceName = QStringLiteral("lo");
        return responder.start(o);
    }

    FakeProbeServer* addDisplay(int last, const QByteArray& name) {
        FakeProbeServer::Script s;
        s.name = name;
        auto server = std::make_unique<FakeProbeServer>(s);
        if (!server->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(last)), 8005)) return nullptr;
        displays.push_back(std::move(server));
        return displays.back().get();
    }

    std::shared_ptr<testing_support::ManualClock> clock = std::make_shared<testing_support::ManualClock>();
    testing_support::FakePlatform platform;
    FakeSsdpResponder responder;
    std::vector<std::unique_ptr<FakeProbeServer>> displays;
};

TEST_F(PrivateNetwork, MulticastSearchOnLoopbackWithTheRealPorts) {
    RUN_IN_PRIVATE_NETWORK("");
    ASSERT_TRUE(startGroupResponder());
    responder.replies << FakeSsdpResponder::reply("127.0.0.9", "Group_ke51");
    ASSERT_TRUE(addDisplay(5, "Probe_ke51"));
    NetDeviceSearch search(loopbackDefaults());
    std::vector<QList<DeviceInfo>> results;
    search.searchNetDevice([&](const QList<DeviceInfo>& l) { results.push_back(l); }, [](int) {});
    ASSERT_TRUE(drive([&] { return !results.empty(); }));
    clock->runAll();
    ASSERT_TRUE(testing_support::drainQueued());

    ASSERT_EQ(responder.requests.size(), 3);
    for (const auto& request : responder.requests) {
        EXPECT_EQ(request.data, SsdpReplyParser::searchRequest());
        EXPECT_EQ(request.fromPort, 1901);
    }
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].size(), 2);
    EXPECT_EQ(results[0][0].wifiName, "Group_ke51");
    EXPECT_EQ(results[0][0].ip, "127.0.0.9");
    EXPECT_EQ(results[0][1].wifiName, "Probe_ke51");
    EXPECT_EQ(results[0][1].ip, "127.0.0.5");
    ASSERT_EQ(displays[0]->connections.size(), 1);
    EXPECT_EQ(displays[0]->connections[0].received, SubnetProbe::probeFrame());
}

TEST_F(PrivateNetwork, Port1901TakenGivesNoSsdpResultsButTheScanRuns) {
    RUN_IN_PRIVATE_NETWORK("");
    ASSERT_TRUE(startGroupResponder());
    responder.replies << FakeSsdpResponder::reply("127.0.0.9", "Group_ke51");
    ASSERT_TRUE(addDisplay(5, "Probe_ke51"));
    QUdpSocket blocker;
    ASSERT_TRUE(blocker.bind(QHostAddress::AnyIPv4, 1901));
    NetDeviceSearch search(loopbackDefaults());
    std::vector<QList<DeviceInfo>> results;
    search.searchNetDevice([&](const QList<DeviceInfo>& l) { results.push_back(l); }, [](int) {});
    ASSERT_TRUE(drive([&] { return !results.empty(); }));
    clock->runAll();
    ASSERT_TRUE(testing_support::drainQueued());
    EXPECT_TRUE(responder.requests.isEmpty());
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].size(), 1);
    EXPECT_EQ(results[0][0].wifiName, "Probe_ke51");
}

TEST_F(PrivateNetwork, UnknownMulticastInterfaceSendsNothing) {
    RUN_IN_PRIVATE_NETWORK("");
    ASSERT_TRUE(startGroupResponder());
    DiscoveryConfig config = loopbackDefaults();
    config.multicastInterface = QStringLiteral("nosuch0");
    SsdpSearch search(config);
    bool done = false;
    search.start(SsdpReplyParser::searchRequest(), [&](const QStringList&) { done = true; });
    EXPECT_FALSE(search.socketOpened());
    clock->advance(500);
    EXPECT_TRUE(done);
    ASSERT_TRUE(testing_support::drainQueued());
    EXPECT_TRUE(responder.requests.isEmpty());
}

// Hosts that never answer the connect are finished by the connect time-out.
TEST_F(PrivateNetwork, UnansweredConnectsEndAtTheConnectTimeOut) {
    // 10.99.0.0/24 is routed into lo, where nothing takes it: every SYN is lost.
    RUN_IN_PRIVATE_NETWORK("ip route add 10.99.0.0/24 dev lo &&");
    DiscoveryConfig config = loopbackDefaults();
    config.ssdpGroupAddress = QHostAddress(QHostAddress::LocalHost);
    config.ssdpGroupPort = 9;
    config.probeConnectTimeoutMs = 800;
    config.wifiIPv4 = [] { return QStringLiteral("10.99.0.1"); };
    NetDeviceSearch search(config);
    std::vector<qint64> doneAt;
    std::vector<int> progress;
    const qint64 start = clock->nowMs();
    search.searchNetDevice([&](const QList<DeviceInfo>& l) {
        EXPECT_TRUE(l.isEmpty());
        doneAt.push_back(clock->nowMs() - start);
    }, [&](int p) { progress.push_back(p); });
    ASSERT_TRUE(drive([&] { return !doneAt.empty(); }));
    clock->runAll();
    ASSERT_TRUE(testing_support::drainQueued());
    ASSERT_EQ(doneAt.size(), 1u);
    // The window, then every connect ends at its time-out.
    EXPECT_EQ(doneAt[0], 500 + 800);
    EXPECT_EQ(progress.size(), 4u + 255u);
    EXPECT_EQ(progress.back(), 100);
}

}  // namespace

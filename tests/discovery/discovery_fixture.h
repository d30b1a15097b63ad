/*
 * Runs a display search against fake servers on loopback and records each callback with its time.
 * SetUp starts the responder before filling in the configuration, because the SSDP port is known
 * only then. Tests add displays, which settle the shared probe port, and then hand a search to
 * run(), which spins the event loop until a result arrives and a little longer, so late or
 * repeated callbacks show up in the record.
 */
#pragma once
// Fake displays on 127.0.0.N and an SSDP responder on loopback, with a search aimed at them.
#include "device/discovery/device_search.h"
#include "fake_discovery/probe_server.h"
#include "fake_discovery/ssdp_responder.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <memory>
#include <vector>

namespace discovery_test {

struct SearchRecord {
    struct Progress { int percent; qint64 atMs; };
    std::vector<Progress> progress;
    std::vector<QList<DeviceInfo>> results;
    std::vector<qint64> doneAtMs;
};

// Compare two counts, before and after, rather than relying on one absolute number. Without /proc
// the listing is empty and the result is 0.
inline int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

// The pointer refers into `list`, so keep that list alive and unchanged while using it; a
// temporary list leaves it dangling.
inline const DeviceInfo* findByName(const QList<DeviceInfo>& list, const QString& name) {
    for (const DeviceInfo& d : list)
        if (d.wifiName == name) return &d;
    return nullptr;
}

class DiscoveryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(responder.start());
        config.ssdpGroupAddress = QHostAddress(QHostAddress::LocalHost);
        config.ssdpGroupPort = responder.port();
        config.ssdpLocalAddress = QHostAddress(QHostAddress::LocalHost);
        config.ssdpLocalPort = 0;
        // The real proportions, five times faster: requests at 100, 200, 300 ms, scan at 500 ms.
        config.ssdpWindowMs = 500;
        config.ssdpSendIntervalMs = 100;
        config.probeReplyWaitMs = 400;
        config.probeConnectTimeoutMs = 3000;
        // Reads wifiAddress at call time, so a test can change the address after SetUp.
        config.wifiIPv4 = [this] { return wifiAddress; };
    }

    // A fake display on 127.0.0.<last>; every display shares one port.
    FakeProbeServer* addDisplay(int last, FakeProbeServer::Script script) {
        auto server = std::make_unique<FakeProbeServer>(std::move(script));
        const QHostAddress address(QStringLiteral("127.0.0.%1").arg(last));
        // For the first display probePort is 0 and the system picks a free port. Later displays
        // bind that same number on their own 127.0.0.x address.
        if (!server->listen(address, probePort)) {
            ADD_FAILURE() << "cannot listen on " << address.toString().toStdString() << ":" << probePort;
            return nullptr;
        }
        probePort = server->port();
        config.probePort = probePort;
        displays.push_back(std::move(server));
        // `displays` keeps ownership. The pointer survives growth of the vector, because each
        // server has its own heap allocation.
        return displays.back().get();
    }

    static FakeProbeServer::Script fine(const QByteArray& name) {
        FakeProbeServer::Script s;
        s.name = name;
        return s;
    }

    // Runs one search to its end, then waits `afterMs` for anything that comes later.
    SearchRecord run(NetDeviceSearch& search, int afterMs = 300, int timeoutMs = 30000) {
        // Shared with the callbacks, which may still fire after run() has returned; locals
        // captured by reference would be gone by then.
        auto record = std::make_shared<SearchRecord>();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        search.searchNetDevice(
            [record, clock](const QList<DeviceInfo>& list) {
                record->results.push_back(list);
                record->doneAtMs.push_back(clock->elapsed());
            },
            [record, clock](int percent) { record->progress.push_back({percent, clock->elapsed()}); });
        // A timeout is recorded as a failure but does not stop here, so the returned record can
        // have empty results. Check before indexing.
        EXPECT_TRUE(testing_support::waitUntil([&] { return !record->results.empty(); }, timeoutMs));
        testing_support::spin(afterMs);
        return *record;
    }

    testing_support::FakePlatform platform;
    FakeSsdpResponder responder;
    std::vector<std::unique_ptr<FakeProbeServer>> displays;
    DiscoveryConfig config;
    QString wifiAddress = QStringLiteral("127.0.0.1");
    quint16 probePort = 0;
};

}  // namespace discovery_test

#pragma once
// Fake displays on 127.0.0.N and an SSDP responder on loopback, with a search aimed at
// them, all on the hand clock.
#include "device/discovery/device_search.h"
#include "device/discovery/subnet_probe.h"
#include "fake_discovery/probe_server.h"
#include "fake_discovery/ssdp_responder.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/hand_clock_drive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>
#include <vector>

namespace discovery_test {

// Times in hand milliseconds since the search began.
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
        config.wifiIPv4 = [this] { return wifiAddress; };
        config.clock = clock;
    }

    // A fake display on 127.0.0.<last>; every display shares one port.
    FakeProbeServer* addDisplay(int last, FakeProbeServer::Script script) {
        auto server = std::make_unique<FakeProbeServer>(std::move(script));
        const QHostAddress address(QStringLiteral("127.0.0.%1").arg(last));
        if (!server->listen(address, probePort)) {
            ADD_FAILURE() << "cannot listen on " << address.toString().toStdString() << ":" << probePort;
            return nullptr;
        }
        probePort = server->port();
        config.probePort = probePort;
        server->clock = clock;
        displays.push_back(std::move(server));
        return displays.back().get();
    }

    static FakeProbeServer::Script fine(const QByteArray& name) {
        FakeProbeServer::Script s;
        s.name = name;
        return s;
    }

    // Runs one search to its end, then every timer left (a display's late answer): what
    // comes after the end is in the record too.
    SearchRecord run(NetDeviceSearch& search, int timeoutMs = 30000) {
        auto record = std::make_shared<SearchRecord>();
        const qint64 start = clock->nowMs();
        search.searchNetDevice(
            [this, record, start](const QList<DeviceInfo>& list) {
                record->results.push_back(list);
                record->doneAtMs.push_back(clock->nowMs() - start);
            },
            [this, record, start](int percent) { record->progress.push_back({percent, clock->nowMs() - start}); });
        EXPECT_TRUE(driveSearch(start, [&] { return !record->results.empty(); }, timeoutMs));
        finishTimers();
        return *record;
    }

    // Drives a search that began at hand time `start` until `done`.
    bool driveSearch(qint64 start, const std::function<bool()>& done, int timeoutMs = 30000) {
        const int scanHosts = int(SubnetProbe::hostList(wifiAddress).size());
        const qint64 connectsEnd = start + config.ssdpWindowMs + config.probeConnectTimeoutMs;
        return testing_support::driveClock(*clock, done, [&] {
            return scanHosts == 0 || clock->nowMs() - start < config.ssdpWindowMs || scanSettled(connectsEnd);
        }, timeoutMs);
    }

    // No probe connect is in flight (their time-outs all end at `connectsEnd`) and every
    // display has done what it does until its next delay: only the hand clock can move
    // the scan on.
    bool scanSettled(qint64 connectsEnd) const {
        for (const auto& d : displays)
            if (d->settled != d->connections.size()) return false;
        for (qint64 due : clock->dues())
            if (clock->nowMs() + due == connectsEnd) return false;
        return true;
    }

    // Runs every timer left and what it sets off.
    void finishTimers() {
        while (const auto due = clock->nextDue()) {
            clock->advance(*due);
            testing_support::drainQueued(2);
        }
        testing_support::drainQueued(2);
    }

    std::shared_ptr<testing_support::ManualClock> clock = std::make_shared<testing_support::ManualClock>();
    testing_support::FakePlatform platform;
    FakeSsdpResponder responder;
    std::vector<std::unique_ptr<FakeProbeServer>> displays;
    DiscoveryConfig config;
    QString wifiAddress = QStringLiteral("127.0.0.1");
    quint16 probePort = 0;
};

}  // namespace discovery_test

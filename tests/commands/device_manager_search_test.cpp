// The registry's display search: one search behind DeviceManager, on loopback.
#include "../discovery/discovery_fixture.h"

#include "device/device_manager.h"

using namespace discovery_test;

namespace {

// Runs a whole display search through the DeviceManager singleton and checks the result list, the
// progress and the list the manager keeps, then repeats the search with no Wi-Fi address. The
// config and the found list live in the singleton, so the test hands in its own config before
// searching and a default one at the end.
class DeviceManagerSearch : public DiscoveryFixture {};

TEST_F(DeviceManagerSearch, FindsDisplaysWithTheConfigItIsGiven) {
    responder.replies << FakeSsdpResponder::reply("127.0.0.7", "Ssdp_ke51_A");
    ASSERT_TRUE(addDisplay(5, DiscoveryFixture::fine("Probe_kh81_B")));
    DeviceManager& manager = DeviceManager::instance();
    manager.setDiscoveryConfig(config);

    std::vector<QList<DeviceInfo>> results;
    std::vector<int> progress;
    qint64 start = clock->nowMs();
    manager.searchNetDevice([&](const QList<DeviceInfo>& list) { results.push_back(list); },
                            [&](int percent) { progress.push_back(percent); });
    ASSERT_TRUE(driveSearch(start, [&] { return !results.empty(); }));
    testing_support::turn();
    ASSERT_EQ(results.size(), 1u);
    const QList<DeviceInfo>& found = results[0];
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].wifiName, QStringLiteral("Ssdp_ke51_A"));
    EXPECT_EQ(found[0].ip, QStringLiteral("127.0.0.7"));
    EXPECT_EQ(found[1].wifiName, QStringLiteral("Probe_kh81_B"));
    EXPECT_EQ(found[1].ip, QStringLiteral("127.0.0.5"));
    EXPECT_EQ(manager.deviceInfoList(), found);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);

    // Without a Wi-Fi address: an empty list, and the search's own list is emptied.
    wifiAddress.clear();
    results.clear();
    start = clock->nowMs();
    manager.searchNetDevice([&](const QList<DeviceInfo>& list) { results.push_back(list); }, nullptr);
    ASSERT_TRUE(driveSearch(start, [&] { return !results.empty(); }));
    EXPECT_TRUE(results[0].isEmpty());
    EXPECT_EQ(manager.deviceInfoList().size(), 1);  // the SSDP phase still ran
    manager.setDiscoveryConfig({});
}

}  // namespace

// The address update and the editor's search against fake displays found by the real
// search on loopback: the SSDP window, then the probe of 127.0.0.0/24.
#include "union_support.h"

#include "support/loopback_discovery.h"

using namespace union_test;

namespace {
// The discovery settings belong to the one DeviceManager shared by the whole test program, so the
// fixture keeps a copy and puts it back; a later test would otherwise search on this test's port.
class UnionDiscoveryTest : public UnionFixture {
protected:
    void SetUp() override {
        UnionFixture::SetUp();
        saved = DeviceManager::instance().discoveryConfig();
    }
    void TearDown() override {
        DeviceManager::instance().setDiscoveryConfig(saved);
        UnionFixture::TearDown();
    }

    // Displays that answer the probe on `hosts`, and a search that covers loopback only.
    void answerProbes(const QList<QPair<QString, QString>>& namesAndHosts) {
        // The search is given a single port for the probe, so the port has to be free on every
        // host at once; 0 means there was none.
        QStringList hosts;
        for (const auto& [name, host] : namesAndHosts) hosts << host;
        const quint16 port = freePortOn(hosts);
        ASSERT_NE(port, 0);
        for (const auto& [name, host] : namesAndHosts) {
            FakeProbeServer::Script script;
            // The name a fake answers with is what the update matches against the names in the
            // layout file.
            script.name = name.toUtf8();
            auto probe = std::make_unique<FakeProbeServer>(script);
            ASSERT_TRUE(probe->listen(QHostAddress(host), port));
            // The servers are owned by the fixture, since they must still be listening after this
            // helper returns, while the search runs.
            probes.push_back(std::move(probe));
        }
        // Set after the servers listen, so a search started by the test finds them ready.
        DeviceManager::instance().setDiscoveryConfig(loopbackDiscovery(saved, port));
    }

    DiscoveryConfig saved;
    std::vector<std::unique_ptr<FakeProbeServer>> probes;
};
}  // namespace

TEST_F(UnionDiscoveryTest, TheAddressUpdateGivesFoundDisplaysTheirNewAddresses) {
    answerProbes({{"Orvanta_KE51_east", "127.0.0.61"},
                  {"Orvanta_KE51_west", "127.0.0.62"},
                  {"Orvanta_KE51_south", "127.0.0.64"}});
    // "east" logged in at its new address (its password is kept there), "west" is known
    // there; "south" answers where the program does not know it and "north" answers
    // nowhere: both keep their addresses.
    platform.secrets->values[PcSpUtil::displayPasswordKey("Orvanta_KE51_east", "127.0.0.61")] = "12345678";
    // "west" is tied to its new address by this file, "east" by the stored password above; "south"
    // gets neither.
    ASSERT_TRUE(KnownDisplays::save({display("Orvanta_KE51_west", "127.0.0.62")}).ok);
    // The first line holds rows, columns, the height flag and the host's name and address; each
    // further line holds a display's name, address, row and column. "west" is both host and cell,
    // so its address stands in two lines.
    writeFile("plaza.txt",
              "1,4,1,Orvanta_KE51_west,10.9.9.2\n"
              "Orvanta_KE51_east,10.9.9.1,1,1\n"
              "Orvanta_KE51_west,10.9.9.2,1,2\n"
              "Orvanta_KE51_north,10.9.9.3,1,3\n"
              "Orvanta_KE51_south,10.9.9.4,1,4\n");
    auto vm = makeViewModel();
    vm->currentUnionDataModel = *listed(*vm, "plaza");
    vm->masterDevice = vm->currentUnionDataModel.value().host;
    // Asks for "east" at its old address first, so that the empty device map checked below says
    // something.
    DeviceManager::instance().getDevice(std::make_shared<HoloDevice>("10.9.9.1", true, "Orvanta_KE51_east"));

    vm->updateDeviceIp();
    // The flag is up as soon as the call returns; the search itself goes on in the event loop.
    EXPECT_TRUE(vm->isUpdatingIp.value());
    ASSERT_TRUE(waitUntil([&] { return !vm->isUpdatingIp.value(); }, 20000));
    EXPECT_EQ(readFile("plaza.txt"),
              "1,4,1,Orvanta_KE51_west,127.0.0.62\n"
              "Orvanta_KE51_east,127.0.0.61,1,1\n"
              "Orvanta_KE51_west,127.0.0.62,1,2\n"
              "Orvanta_KE51_north,10.9.9.3,1,3\n"
              "Orvanta_KE51_south,10.9.9.4,1,4\n");
    EXPECT_TRUE(toasted("updateSuccess", true));
    EXPECT_TRUE(DeviceManager::instance().deviceMap.isEmpty()) << "later operations connect to the new addresses";
    EXPECT_EQ(vm->masterDevice->ip, "127.0.0.62");
    EXPECT_EQ(listed(*vm, "plaza")->cells[0].device.ip, "127.0.0.61") << "the list was read again";
    EXPECT_TRUE(GlobalConfig::netDeviceList.isEmpty()) << "the known displays are not changed";
    EXPECT_EQ(ZyrFileUtil::readContent(KnownDisplays::path()), "Orvanta_KE51_west,127.0.0.62\n");
}

TEST_F(UnionDiscoveryTest, TheEditorsSearchRenewsTheKnownDisplays) {
    answerProbes({{"Orvanta_KE51_east", "127.0.0.63"}});
    auto vm = makeViewModel();
    auto editor = std::make_shared<UnionEditorViewModel>(vm, false);
    int listNotices = 0;
    editor->addListener(UnionEditorViewModel::netDeviceListId, [&] { ++listNotices; });
    editor->searchNetDevice();
    EXPECT_TRUE(editor->searching);
    editor->searchNetDevice();  // a press while it runs does nothing
    ASSERT_TRUE(waitUntil([&] { return !editor->searching; }, 20000));
    // Waited for separately, because the listener may be told later than the flag is cleared.
    ASSERT_TRUE(waitUntil([&] { return listNotices > 0; }));
    ASSERT_EQ(GlobalConfig::netDeviceList.size(), 1);
    EXPECT_EQ(GlobalConfig::netDeviceList.first().wifiName, "Orvanta_KE51_east");
    EXPECT_EQ(editor->netDeviceList().first().ip, "127.0.0.63");
    // A file that can't be opened reads as empty and fails the comparison.
    EXPECT_EQ(QString::fromUtf8([] {
                  QFile f(GlobalConfig::netDevicePath + "/NetDeviceList.txt");
                  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
              }()),
              "Orvanta_KE51_east,127.0.0.63\n");
}

// The connect screen against fake displays on loopback: a search finds them, the list
// is saved, and a chosen display logs in with its stored password.

#include "config/global_config.h"
#include "device/device_link_config.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "fake_discovery/probe_server.h"
#include "fake_display.h"
#include "pages/connectDevice/connect_device_view_model.h"
#include "pages/home/home_view_model.h"
#include "common/mvvm/view_model_registry.h"
#include "common/translation/string_extension.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/loopback_discovery.h"
#include "utils/pc_sp_util.h"
#include "utils/toast_util.h"
#include "utils/zyr_file_util.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// The two halves of one simulated device on the same address: the probe server answers the search,
// the fake display takes the command connection and the login.
struct LoopbackDisplay {
    std::unique_ptr<fake::FakeDisplay> display;
    std::unique_ptr<FakeProbeServer> probe;
};
}  // namespace

class ConnectEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        platform.wifi->ip = "127.0.0.1";
        GlobalConfig::netDeviceList.clear();
        // The test waits on this object's device, so the same instance must be the one a registry
        // lookup for HomeViewModel returns.
        ViewModelRegistry::instance().put(std::type_index(typeid(HomeViewModel)), home);
        // Text and outcome go into one string: a success toast "x" is kept as "+x", a failure as
        // "-x".
        ToastUtil::setObserver([this](const QString& m, bool ok) { toasts << (ok ? "+" : "-") + m; });
    }
    void TearDown() override {
        // The observer captures this, so it has to go before the fixture is destroyed.
        ToastUtil::setObserver({});
        DeviceManager::instance().releaseAllDevice();
        // Discovery and link settings live outside the fixture. Without putting them back, later
        // tests would search on this test's loopback ports.
        DeviceManager::instance().setDiscoveryConfig(savedDiscovery);
        DeviceLinkConfig::resetCurrent();
        GlobalConfig::netDeviceList.clear();
    }

    // Starts one display and its probe server. It returns void because the ASSERT macros need
    // that, and a failed one leaves only this method, not the calling test.
    void addDisplay(const QString& name, const QString& address, const QString& password, quint16 probePort) {
        fake::FakeDisplayOptions options;
        options.name = name;
        options.address = QHostAddress(address);
        options.ports = fake::FakeDisplayPorts::ephemeral();
        options.password = password;
        LoopbackDisplay d;
        d.display = std::make_unique<fake::FakeDisplay>(options);
        ASSERT_TRUE(d.display->start()) << d.display->errorString().toStdString();
        // The ports are ephemeral, so the command port is read after start() and noted for this
        // address. The test hands the collected ports over with setCurrent once the last display
        // is added.
        linkConfig.setPort(address, DeviceLinkKind::command, d.display->commandPort());
        FakeProbeServer::Script script;
        script.name = name.toUtf8();
        d.probe = std::make_unique<FakeProbeServer>(script);
        // Both probe servers use the same port number, which works because each is bound to its
        // own loopback address.
        ASSERT_TRUE(d.probe->listen(QHostAddress(address), probePort));
        displays.push_back(std::move(d));
    }

    // Declared first, so the fake platform is built before the view model below and destroyed
    // after it.
    FakePlatform platform;
    std::shared_ptr<HomeViewModel> home = std::make_shared<HomeViewModel>();
    // Read while the fixture is constructed, before the test changes the discovery settings.
    DiscoveryConfig savedDiscovery = DeviceManager::instance().discoveryConfig();
    DeviceLinkConfig linkConfig;
    std::vector<LoopbackDisplay> displays;
    QStringList toasts;
};

TEST_F(ConnectEndToEnd, SearchSavesTheListAndTheChosenDisplayLogsIn) {
    const QStringList hosts = {"127.0.0.21", "127.0.0.22"};
    // The search uses one port number for all hosts, so the port has to be free on both addresses;
    // 0 means none was found.
    const quint16 probePort = freePortOn(hosts);
    ASSERT_NE(probePort, 0);
    addDisplay("Orvanta_KB21_e2e1", hosts[0], "12345678", probePort);
    addDisplay("Orvanta_KE51_e2e2", hosts[1], "87654321", probePort);
    DeviceLinkConfig::setCurrent(linkConfig);

    const DiscoveryConfig discovery = loopbackDiscovery(savedDiscovery, probePort);
    DeviceManager::instance().setDiscoveryConfig(discovery);

    auto vm = std::make_shared<ConnectDeviceViewModel>();
    vm->searchNetDevice();
    // Waits for the end of the search as well as for two entries, so the comparison below does not
    // see a half-filled list.
    ASSERT_TRUE(waitUntil([&] { return !vm->isSearchingNetDevice.value() && vm->netDeviceList.value().size() >= 2; },
                          20000));
    QStringList names;
    for (const DeviceInfo& d : vm->netDeviceList.value()) names << d.wifiName + "@" + d.ip;
    // The displays may answer in either order, so the names are sorted before they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Orvanta_KB21_e2e1@127.0.0.21", "Orvanta_KE51_e2e2@127.0.0.22"}));
    EXPECT_EQ(GlobalConfig::netDeviceList.size(), 2);
    const QString saved = ZyrFileUtil::readContent(GlobalConfig::netDevicePath + "/NetDeviceList.txt");
    EXPECT_TRUE(saved.contains("Orvanta_KB21_e2e1,127.0.0.21\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Orvanta_KE51_e2e2,127.0.0.22\n")) << saved.toStdString();

    // The second display, with its password already in the secret store.
    int index = -1;
    // For the same reason the position in the list is looked up by name; index stays -1 when the
    // display is missing, and the assertion stops the test.
    for (int i = 0; i < vm->netDeviceList.value().size(); ++i)
        if (vm->netDeviceList.value()[i].wifiName == "Orvanta_KE51_e2e2") index = i;
    ASSERT_GE(index, 0);
    // The key is made from name and address, so both must match what the search found, and the
    // value must match the password given to addDisplay.
    platform.secrets->values[PcSpUtil::displayPasswordKey("Orvanta_KE51_e2e2", "127.0.0.22")] = "87654321";
    vm->setSelectedNetDeviceIndex(index);
    vm->connectDeviceByNet();
    // If the login fails, the collected toasts are printed as a hint to the cause.
    ASSERT_TRUE(waitUntil([&] { return home->device != nullptr; }, 15000)) << toasts.join(" ").toStdString();
    EXPECT_EQ(home->device->name, "Orvanta_KE51_e2e2");
    EXPECT_TRUE(home->device->isConnected);
    EXPECT_TRUE(toasts.contains("+" + StringExtension::tr("connSuccess"))) << toasts.join(" ").toStdString();
    EXPECT_EQ(DeviceManager::instance().deviceMap.value("Orvanta_KE51_e2e2"), home->device)
        << "the connected object is the registered one";
    EXPECT_TRUE(displays[0].display->frames().isEmpty()) << "the other display was not touched";
}

// The connect screen against fake displays on loopback: a search finds them, the list
// is saved, and a chosen display logs in with its stored password.

#include "config/global_config.h"
#include "device/device_link_config.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "fake_discovery/probe_server.h"
#include "fake_display.h"
#include "mvvm/known_displays.h"
#include "pages/connectDevice/connect_device_view_model.h"
#include "pages/home/home_view_model.h"
#include "common/mvvm/view_model_registry.h"
#include "common/translation/string_extension.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/loopback_discovery.h"
#include "utils/pc_sp_util.h"
#include "utils/toast_util.h"
#include "utils/zyr_file_util.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// One simulated display in two halves: the device that takes the login, and the probe server that
// answers the search. Owning pointers make the struct movable but not copyable.
struct LoopbackDisplay {
    std::unique_ptr<fake::FakeDisplay> display;
    std::unique_ptr<FakeProbeServer> probe;
};
}  // namespace

// Runs the real search and the real login over loopback addresses. A test adds its displays, puts
// the link and discovery settings into force, and then works through the view model as the screen
// does.
class ConnectEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        platform.wifi->ip = "127.0.0.1";
        GlobalConfig::netDeviceList.clear();
        ViewModelRegistry::instance().put(std::type_index(typeid(HomeViewModel)), home);
        // Each toast is kept as one string with its outcome in front, "+" for success and "-" for
        // failure, so a failed wait can print them all on one line.
        ToastUtil::setObserver([this](const QString& m, bool ok) { toasts << (ok ? "+" : "-") + m; });
    }
    // The observer captures this fixture, so it is removed first. Devices are released before the
    // shared discovery and link settings go back to what they were.
    void TearDown() override {
        ToastUtil::setObserver({});
        DeviceManager::instance().releaseAllDevice();
        DeviceManager::instance().setDiscoveryConfig(savedDiscovery);
        DeviceLinkConfig::resetCurrent();
        GlobalConfig::netDeviceList.clear();
    }

    // Starts one display and its probe server on the given address. It returns void because the
    // ASSERT macros need that. Displays keep the order of the calls, so displays[0] is the first
    // one added.
    void addDisplay(const QString& name, const QString& address, const QString& password, quint16 probePort) {
        fake::FakeDisplayOptions options;
        options.name = name;
        options.address = QHostAddress(address);
        options.ports = fake::FakeDisplayPorts::ephemeral();
        options.password = password;
        LoopbackDisplay d;
        d.display = std::make_unique<fake::FakeDisplay>(options);
        ASSERT_TRUE(d.display->start()) << d.display->errorString().toStdString();
        // The ports are chosen when the display starts, so the command port can only be read after
        // start(). It is noted for this address here; the test puts the whole configuration into
        // force once its displays are added.
        linkConfig.setPort(address, DeviceLinkKind::command, d.display->commandPort());
        FakeProbeServer::Script script;
        script.name = name.toUtf8();
        d.probe = std::make_unique<FakeProbeServer>(script);
        // The displays share one probe port and differ only by address, which is why tests ask for
        // a port that is free on all their hosts.
        ASSERT_TRUE(d.probe->listen(QHostAddress(address), probePort));
        displays.push_back(std::move(d));
    }

    FakePlatform platform;
    std::shared_ptr<HomeViewModel> home = std::make_shared<HomeViewModel>();
    // Read when the fixture is constructed, before a test changes the settings, so TearDown can
    // restore them.
    DiscoveryConfig savedDiscovery = DeviceManager::instance().discoveryConfig();
    DeviceLinkConfig linkConfig;
    std::vector<LoopbackDisplay> displays;
    QStringList toasts;
};

TEST_F(ConnectEndToEnd, SearchSavesTheListAndTheChosenDisplayLogsIn) {
    const QStringList hosts = {"127.0.0.21", "127.0.0.22"};
    const quint16 probePort = freePortOn(hosts);
    ASSERT_NE(probePort, 0);
    addDisplay("Orvanta_KB21_e2e1", hosts[0], "12345678", probePort);
    addDisplay("Orvanta_KE51_e2e2", hosts[1], "87654321", probePort);
    DeviceLinkConfig::setCurrent(linkConfig);

    const DiscoveryConfig discovery = loopbackDiscovery(savedDiscovery, probePort);
    DeviceManager::instance().setDiscoveryConfig(discovery);

    auto vm = std::make_shared<ConnectDeviceViewModel>();
    vm->searchNetDevice();
    // The condition is checked repeatedly while events run, for at most 20 seconds. It asks for
    // the end of the search as well as for both entries.
    ASSERT_TRUE(waitUntil([&] { return !vm->isSearchingNetDevice.value() && vm->netDeviceList.value().size() >= 2; },
                          20000));
    QStringList names;
    for (const DeviceInfo& d : vm->netDeviceList.value()) names << d.wifiName + "@" + d.ip;
    // Answers may come in any order, so the names are sorted before the comparison. For the same
    // reason the file is checked line by line, and the display to connect to is looked up by name.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Orvanta_KB21_e2e1@127.0.0.21", "Orvanta_KE51_e2e2@127.0.0.22"}));
    EXPECT_EQ(GlobalConfig::netDeviceList.size(), 2);
    const QString saved = ZyrFileUtil::readContent(GlobalConfig::netDevicePath + "/NetDeviceList.txt");
    EXPECT_TRUE(saved.contains("Orvanta_KB21_e2e1,127.0.0.21\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Orvanta_KE51_e2e2,127.0.0.22\n")) << saved.toStdString();

    // The second display, with its password already in the secret store.
    int index = -1;
    for (int i = 0; i < vm->netDeviceList.value().size(); ++i)
        if (vm->netDeviceList.value()[i].wifiName == "Orvanta_KE51_e2e2") index = i;
    ASSERT_GE(index, 0);
    // The key is made from both name and address, and the value matches the password the fake
    // display was started with, so the login can go through without asking for one.
    platform.secrets->values[PcSpUtil::displayPasswordKey("Orvanta_KE51_e2e2", "127.0.0.22")] = "87654321";
    vm->setSelectedNetDeviceIndex(index);
    vm->connectDeviceByNet();
    ASSERT_TRUE(waitUntil([&] { return home->device != nullptr; }, 15000)) << toasts.join(" ").toStdString();
    EXPECT_EQ(home->device->name, "Orvanta_KE51_e2e2");
    EXPECT_TRUE(home->device->isConnected);
    EXPECT_TRUE(toasts.contains("+" + StringExtension::tr("connSuccess"))) << toasts.join(" ").toStdString();
    EXPECT_EQ(DeviceManager::instance().deviceMap.value("Orvanta_KE51_e2e2"), home->device)
        << "the connected object is the registered one";
    // The first display answered the search, but its command side received no frame.
    EXPECT_TRUE(displays[0].display->frames().isEmpty()) << "the other display was not touched";
}

// A host at another address answering with a known display's name takes nothing over:
// the search keeps the address the program trusts for the name, the file keeps it, and
// the login goes there. A display with a new name is found as before.
TEST_F(ConnectEndToEnd, AHostAnsweringWithAKnownNameTakesNothingOver) {
    const QString name = "Orvanta_KE51_hall";
    const QStringList hosts = {"127.0.0.31", "127.0.0.32", "127.0.0.33"};
    const quint16 probePort = freePortOn(hosts);
    ASSERT_NE(probePort, 0);
    addDisplay(name, hosts[0], "12345678", probePort);
    // The real display answers the probe late; the other host answers at once.
    displays[0].probe->script.mode = FakeProbeServer::Mode::late;
    displays[0].probe->script.delayMs = 150;
    addDisplay(name, hosts[1], "00000000", probePort);
    addDisplay("Orvanta_KE51_new", hosts[2], "12345678", probePort);
    DeviceLinkConfig::setCurrent(linkConfig);
    DeviceManager::instance().setDiscoveryConfig(loopbackDiscovery(savedDiscovery, probePort));

    struct Case {
        const char* what;
        QString file;            // the known-displays file before the search
        bool passwordAtTheReal;  // a password kept for the name at 127.0.0.31
    };
    const Case cases[] = {
        {"known in the file", name + ",127.0.0.31\n", false},
        {"a password kept there", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(KnownDisplays::path());
        if (!c.file.isEmpty()) {
            ASSERT_TRUE(KnownDisplays::save(KnownDisplays::parse(c.file)).ok);
        }
        platform.secrets->values.clear();
        if (c.passwordAtTheReal) platform.secrets->values[PcSpUtil::displayPasswordKey(name, hosts[0])] = "12345678";

        // The capture starts anew in each round, before the search, so the expected count of one
        // message belongs to that search alone.
        LogCapture log;
        auto vm = std::make_shared<ConnectDeviceViewModel>();
        vm->searchNetDevice();
        ASSERT_TRUE(waitUntil([&] { return !vm->isSearchingNetDevice.value(); }, 20000));
        QStringList found;
        for (const DeviceInfo& d : vm->netDeviceList.value()) found << d.wifiName + "@" + d.ip;
        found.sort();
        // Three hosts answer but two entries remain: the shared name keeps its trusted address,
        // and the new name is added.
        EXPECT_EQ(found, (QStringList{name + "@127.0.0.31", "Orvanta_KE51_new@127.0.0.33"}));
        const QString saved = ZyrFileUtil::readContent(KnownDisplays::path());
        EXPECT_TRUE(saved.contains(name + ",127.0.0.31\n")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("Orvanta_KE51_new,127.0.0.33\n")) << saved.toStdString();
        int logged = 0;
        for (const QString& line : log.all()) logged += line.contains("also answered from 127.0.0.32") ? 1 : 0;
        EXPECT_EQ(logged, 1);
    }

    // The login goes to the trusted address, with the password kept there.
    auto vm = std::make_shared<ConnectDeviceViewModel>();
    // The rounds above only searched, so Home has no device yet. The password from the second case
    // is still in the store, under the key for 127.0.0.31.
    vm->setNetDeviceList(GlobalConfig::netDeviceList);
    for (int i = 0; i < vm->netDeviceList.value().size(); ++i)
        if (vm->netDeviceList.value()[i].wifiName == name) vm->setSelectedNetDeviceIndex(i);
    vm->connectDeviceByNet();
    ASSERT_TRUE(waitUntil([&] { return home->device != nullptr; }, 15000)) << toasts.join(" ").toStdString();
    EXPECT_EQ(home->device->ip, "127.0.0.31");
    EXPECT_TRUE(displays[1].display->frames().isEmpty()) << "the other host was not asked";
}

// With the known display away, the other host is what the search finds, shown with its
// address; the file keeps the stored address until a display logs in at the new one.
TEST_F(ConnectEndToEnd, OnlyALoginMovesAKnownDisplaysAddress) {
    const QString name = "Orvanta_KE51_hall";
    const QStringList hosts = {"127.0.0.34"};
    const quint16 probePort = freePortOn(hosts);
    ASSERT_NE(probePort, 0);
    addDisplay(name, hosts[0], "12345678", probePort);
    DeviceLinkConfig::setCurrent(linkConfig);
    DeviceManager::instance().setDiscoveryConfig(loopbackDiscovery(savedDiscovery, probePort));
    ASSERT_TRUE(KnownDisplays::save(KnownDisplays::parse(name + ",127.0.0.31\n")).ok);

    auto vm = std::make_shared<ConnectDeviceViewModel>();
    vm->searchNetDevice();
    ASSERT_TRUE(waitUntil([&] { return !vm->isSearchingNetDevice.value(); }, 20000));
    ASSERT_EQ(vm->netDeviceList.value().size(), 1);
    EXPECT_EQ(vm->netDeviceList.value()[0].ip, "127.0.0.34");
    EXPECT_EQ(ConnectDeviceViewModel::entryText(vm->netDeviceList.value()[0]), name + " (127.0.0.34)");
    // The whole file is compared, which shows that the search neither changed the stored line nor
    // added a second one for the name.
    EXPECT_EQ(ZyrFileUtil::readContent(KnownDisplays::path()), name + ",127.0.0.31\n");

    // The password is stored under the new address, because the login looks for it by name and
    // address together.
    platform.secrets->values[PcSpUtil::displayPasswordKey(name, hosts[0])] = "12345678";
    vm->setSelectedNetDeviceIndex(0);
    vm->connectDeviceByNet();
    ASSERT_TRUE(waitUntil([&] { return home->device != nullptr; }, 15000)) << toasts.join(" ").toStdString();
    // The file is read as soon as Home has its device, so the new address has to be saved by then.
    EXPECT_EQ(ZyrFileUtil::readContent(KnownDisplays::path()), name + ",127.0.0.34\n") << "the user chose it and it logged in";
}

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/ring_spinner.h"
#include "common/view/widget/tap_area.h"
#include "config/global_config.h"
#include "device/device_link_config.h"
#include "device/device_manager.h"
#include "mvvm/known_displays.h"
#include "pages/connectDevice/connect_device_page.h"
#include "pages/home/home_view_model.h"
#include "pages/page_test_support.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "utils/zyr_file_util.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace testing_support;
using PageType = ConnectDeviceViewModel::PageType;

namespace {
// Stands in for the device link: records each attempt and answers when told.
struct FakeLink {
    // One connection request with the callback that ends it. Keeping the callback lets a test look
    // at the state in the middle of an attempt and then choose the result code.
    struct Attempt {
        ConnectRequest request;
        ConnectDeviceModel::ConnectDone done;
        // The connector fills in only the first two members, so this initializer gives each
        // attempt a device of its own. Tests compare this pointer with the one Home holds, to see
        // that the same object was passed on.
        std::shared_ptr<HoloDevice> device = fakeDevice();
    };
    QList<Attempt> attempts;
    ConnectDeviceModel::SearchDone searchDone;
    ConnectDeviceModel::SearchProgress searchProgress;
    int searches = 0;

    // The connector and the searcher are set for the whole model class, not for one instance, so
    // view models created later in a test reach this object too. Both lambdas capture this, which
    // ties them to its lifetime.
    FakeLink() {
        ConnectDeviceModel::setConnector([this](const ConnectRequest& r, ConnectDeviceModel::ConnectDone done) {
            attempts.append({r, std::move(done)});
        });
        ConnectDeviceModel::setSearcher([this](ConnectDeviceModel::SearchDone done, ConnectDeviceModel::SearchProgress p) {
            // A second search replaces the stored callbacks, so a test can only answer the latest
            // one. The count is kept apart from them to show that no search was started at all.
            ++searches;
            searchDone = std::move(done);
            searchProgress = std::move(p);
        });
    }
    // Empty functions take the place of the lambdas before the object they point to is gone, and
    // the next test starts without them.
    ~FakeLink() {
        ConnectDeviceModel::setConnector({});
        ConnectDeviceModel::setSearcher({});
    }
    // Ends the latest attempt with the given code and hands over its device even when the code is
    // a failure. Needs at least one attempt. The attempt stays in the list afterwards, and so does
    // its callback with whatever that callback keeps alive.
    void answer(int code) { attempts.last().done(code, attempts.last().device); }
};

// Builds an entry from the lookup by name and then overwrites the address, so that the address is
// the test's own and not the one the lookup gives for that name.
DeviceInfo display(const QString& name, const QString& ip) {
    DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(name);
    d.ip = ip;
    return d;
}

class ConnectDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With this table the tests can expect a toast or label to read as its key, such as
        // "connSuccess", whatever the language.
        loadKeyTable({"connSuccess", "connWifiFailTip", "passwordError", "connectFail", "plzConnectWifi",
                      "searchDeviceForConnect", "searchDevice", "connectDevice", "search"});
        GlobalConfig::netDeviceList.clear();
        host.resize(900, 700);
        host.show();
        Navigator::instance().setHost(&host);
        GlobalConfig::rootContext = &host;
        // The connect view model hands a connected device to the Home registered here, so the
        // entry must be in place before a test connects.
        ViewModelRegistry::instance().put(std::type_index(typeid(HomeViewModel)), home);
    }
    // The page goes first, while the link, the Home view model and the host are still there. A
    // test may have deleted it already; the QPointer is then null and the delete does nothing. The
    // turn runs what the deletion left queued before the members are destroyed.
    void TearDown() override {
        delete page.data();
        turn();
        GlobalConfig::netDeviceList.clear();
    }
    // Shows a new page inside the host and returns the view model that the page registered. The
    // turn comes before the lookup so that the page is built by then. The caller's shared pointer
    // is one more reference, which matters in tests about lifetime.
    std::shared_ptr<ConnectDeviceViewModel> open() {
        page = new ConnectDevicePage(&host);
        page->resize(host.size());
        page->show();
        turn();
        return findViewModel<ConnectDeviceViewModel>();
    }
    // Gives null both when the page is gone and when it has no such child. Tests look a widget up
    // again after each change, because a redraw can replace it and leave an older pointer
    // dangling.
    template <class T = QWidget>
    T* find(const QString& name) { return page ? page->findChild<T*>(name) : nullptr; }
    QString fileText() { return ZyrFileUtil::readContent(KnownDisplays::path()); }

    // Members are destroyed from the bottom up, so the platform outlasts the link, the toasts, the
    // host and the Home view model.
    FakePlatform platform;
    FakeLink link;
    ToastRecorder toasts;
    QWidget host;
    std::shared_ptr<HomeViewModel> home = std::make_shared<HomeViewModel>();
    QPointer<ConnectDevicePage> page;
};
}  // namespace

// Runs both ways of connecting against the codes 0 (connected), 1 (refused) and 2 (no connection).
// The hot spot gives one text for both failures, while the network way tells a refused password
// from a missing connection.
TEST_F(ConnectDeviceTest, ConnectResultsPerMode) {
    struct Case {
        const char* name;
        bool net;
        int code;
        const char* toast;
        bool success;
    } cases[] = {
        {"hot spot, connected", false, 0, "connSuccess", true},
        {"hot spot, refused", false, 1, "connWifiFailTip", false},
        {"hot spot, no connection", false, 2, "connWifiFailTip", false},
        {"network, connected", true, 0, "connSuccess", true},
        {"network, password refused", true, 1, "passwordError", false},
        {"network, no connection", true, 2, "connectFail", false},
    };
    platform.wifi->name = "Orvanta_A1_0001";
    // The list is filled for the hot-spot cases as well, with index 1 selected, so a hot-spot
    // request that took its name or address from the list would show up as Hall_02 or 127.0.0.6.
    GlobalConfig::netDeviceList = {display("Hall_01", "127.0.0.5"), display("Hall_02", "127.0.0.6")};
    for (const Case& c : cases) {
        link.attempts.clear();
        toasts.list.clear();
        // Each case gets a new Home, registered before the view model is made. With a shared one,
        // the device from the first case would still be set when the second expects nullptr.
        home = std::make_shared<HomeViewModel>();
        ViewModelRegistry::instance().put(std::type_index(typeid(HomeViewModel)), home);
        auto vm = std::make_shared<ConnectDeviceViewModel>();
        vm->setSelectedNetDeviceIndex(1);
        if (c.net) vm->connectDeviceByNet();
        else vm->connectDeviceByWifiSpot();
        // No turn is needed here: the request reaches the connector within the connect call.
        // ASSERT stops the test before attempts[0] is read from an empty list.
        ASSERT_EQ(link.attempts.size(), 1) << c.name;
        const ConnectRequest& r = link.attempts[0].request;
        if (c.net) {
            EXPECT_EQ(r.name, "Hall_02") << c.name;
            EXPECT_EQ(r.address, "127.0.0.6") << c.name;
            EXPECT_TRUE(r.isNet) << c.name;
        } else {
            EXPECT_EQ(r.name, "Orvanta_A1_0001") << c.name;
            EXPECT_EQ(r.address, DeviceInfo::getDeviceInfoByWifiName("Orvanta_A1_0001").ip)
                << c.name << ": the hot-spot table's address, never the network list's";
            EXPECT_FALSE(r.isNet) << c.name;
        }
        EXPECT_TRUE(vm->isConnectingDevice.value());
        // The flag is still true up to this point. The result is handled on a later turn, so the
        // checks come after turn().
        link.answer(c.code);
        turn();
        EXPECT_FALSE(vm->isConnectingDevice.value()) << c.name;
        ASSERT_EQ(toasts.list.size(), 1) << c.name;
        EXPECT_EQ(toasts.list[0].message, c.toast) << c.name;
        EXPECT_EQ(toasts.list[0].success, c.success) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(home->device, link.attempts[0].device) << c.name;
            EXPECT_EQ(home->pageJumpType.value().type, RightPageType::playList) << c.name;
            EXPECT_EQ(home->pageJumpType.value().device(), link.attempts[0].device) << c.name;
            EXPECT_FALSE(home->pageJumpType.value().embedded()) << c.name;
        } else {
            EXPECT_EQ(home->device, nullptr) << c.name;
            EXPECT_EQ(home->pageJumpType.value().type, RightPageType::none) << c.name;
        }
    }
}

// Home keeps its earlier device when a new attempt is refused; the device that the fake passes
// along with code 1 must not replace it.
TEST_F(ConnectDeviceTest, AFailureLeavesTheDisplayConnectedBeforeInPlace) {
    const auto earlier = fakeDevice();
    home->setDevice(earlier);
    GlobalConfig::netDeviceList = {display("Hall_01", "127.0.0.5")};
    auto vm = std::make_shared<ConnectDeviceViewModel>();
    vm->connectDeviceByNet();
    link.answer(1);
    turn();
    EXPECT_EQ(home->device, earlier);
}

TEST_F(ConnectDeviceTest, ATapWhileAnAttemptRunsStartsNothing) {
    // A Wi-Fi name is set so that the hot-spot call further down could start an attempt. Without
    // it that call would stop at the missing name and prove nothing about the running attempt.
    platform.wifi->name = "Orvanta_A1_0001";
    GlobalConfig::netDeviceList = {display("Hall_01", "127.0.0.5")};
    auto vm = open();
    vm->setPageType(PageType::netMode);
    turn();
    find<TapArea>("netConnectButton")->tap();
    ASSERT_EQ(link.attempts.size(), 1);
    turn();
    EXPECT_NE(find<RingSpinner>("connectSpinner"), nullptr) << "a spinner in place of the text";
    // The button is still there with the spinner inside, so it can be tapped again. The next call
    // goes straight to the view model by the other way of connecting: one running attempt blocks
    // both, and neither gives a toast.
    find<TapArea>("netConnectButton")->tap();
    vm->connectDeviceByWifiSpot();
    turn();
    EXPECT_EQ(link.attempts.size(), 1);
    EXPECT_TRUE(toasts.list.isEmpty());
    // The failure ends the attempt, which brings the text back and lets the next tap start attempt
    // number two.
    link.answer(2);
    turn();
    EXPECT_NE(find<QLabel>("connectLabel"), nullptr);
    find<TapArea>("netConnectButton")->tap();
    EXPECT_EQ(link.attempts.size(), 2);
}

// Three things stop an attempt before the link is asked: no Wi-Fi name, an empty list, and a list
// with index -1. Each gives one toast, in the order of the calls, and leaves the connecting flag
// false.
TEST_F(ConnectDeviceTest, WhatStopsAnAttemptBeforeItStarts) {
    auto vm = std::make_shared<ConnectDeviceViewModel>();
    platform.wifi->name.clear();
    vm->connectDeviceByWifiSpot();
    vm->connectDeviceByNet();  // empty list
    GlobalConfig::netDeviceList = {display("Hall_01", "127.0.0.5")};
    // A second view model is made once the list has an entry, so the index of -1 is the only thing
    // left to stop it.
    auto withList = std::make_shared<ConnectDeviceViewModel>();
    withList->setSelectedNetDeviceIndex(-1);
    withList->connectDeviceByNet();
    ASSERT_EQ(toasts.list.size(), 3);
    EXPECT_EQ(toasts.list[0].message, "plzConnectWifi");
    EXPECT_EQ(toasts.list[1].message, "searchDeviceForConnect");
    EXPECT_EQ(toasts.list[2].message, "searchDeviceForConnect");
    EXPECT_TRUE(link.attempts.isEmpty());
    EXPECT_FALSE(vm->isConnectingDevice.value());

    platform.wifi->name = "AnyNetwork";  // any name is looked up and tried
    vm->connectDeviceByWifiSpot();
    ASSERT_EQ(link.attempts.size(), 1);
    EXPECT_EQ(link.attempts[0].request.name, "AnyNetwork");
}

TEST_F(ConnectDeviceTest, AKnownListShowsItsFirstEntryAndConnectsWithoutASearch) {
    GlobalConfig::netDeviceList = {display("Hall_01", "127.0.0.5"), display("Hall_02", "127.0.0.6")};
    auto vm = open();
    vm->setPageType(PageType::netMode);
    turn();
    auto* picker = find<DropDownPicker>("netDevicePicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->label(), "Hall_01 (127.0.0.5)");
    EXPECT_EQ(picker->items(), (QStringList{"Hall_01 (127.0.0.5)", "Hall_02 (127.0.0.6)"}));
    // The menu's actions stand in the same order as the items, so action 1 is Hall_02. Triggering
    // it takes the path of a user's choice instead of setting the index directly.
    picker->menu()->actions()[1]->trigger();
    turn();
    EXPECT_EQ(vm->selectedNetDeviceIndex.value(), 1);
    EXPECT_EQ(find<DropDownPicker>("netDevicePicker")->label(), "Hall_02 (127.0.0.6)");
    find<TapArea>("netConnectButton")->tap();
    ASSERT_EQ(link.attempts.size(), 1);
    EXPECT_EQ(link.attempts[0].request.address, "127.0.0.6");
    EXPECT_EQ(link.searches, 0);
}

// Follows three searches in a row on one view model, with three displays, one display and none,
// and checks the picker, the shared list and the file after each.
TEST_F(ConnectDeviceTest, TheSearchShowsItsProgressAndWritesTheKnownList) {
    auto vm = open();
    vm->setPageType(PageType::netMode);
    turn();
    EXPECT_EQ(find<DropDownPicker>("netDevicePicker")->label(), "searchDevice");
    find<TapArea>("searchButton")->tap();
    turn();
    ASSERT_EQ(link.searches, 1);
    EXPECT_EQ(find<TapArea>("searchButton"), nullptr) << "the button gives way to the progress";
    EXPECT_EQ(find<QLabel>("searchPercent")->text(), "0%");
    link.searchProgress(37);
    turn();
    EXPECT_EQ(find<QLabel>("searchPercent")->text(), "37%");

    // The index is set while the list is still empty. It is kept as it is, and once three entries
    // arrive it points at the third, C_03.
    vm->setSelectedNetDeviceIndex(2);
    link.searchDone({display("A_01", "127.0.0.5"), display("B_02", "127.0.0.6"), display("C_03", "127.0.0.7")});
    turn();
    EXPECT_FALSE(vm->isSearchingNetDevice.value());
    EXPECT_EQ(vm->searchNetDeviceProgress.value(), 0);
    EXPECT_NE(find<TapArea>("searchButton"), nullptr);
    EXPECT_EQ(find<DropDownPicker>("netDevicePicker")->label(), "C_03 (127.0.0.7)");
    EXPECT_EQ(GlobalConfig::netDeviceList.size(), 3);
    // The file holds one line for each display, name and address parted by a comma, in the order
    // the search gave them.
    EXPECT_EQ(fileText(), "A_01,127.0.0.5\nB_02,127.0.0.6\nC_03,127.0.0.7\n");

    // A new search that finds one display keeps the index; the only entry is shown and used.
    vm->searchNetDevice();
    link.searchDone({display("D_04", "127.0.0.8")});
    turn();
    EXPECT_EQ(vm->selectedNetDeviceIndex.value(), 2);
    EXPECT_EQ(find<DropDownPicker>("netDevicePicker")->label(), "D_04 (127.0.0.8)");
    EXPECT_EQ(fileText(), "D_04,127.0.0.8\n");
    vm->connectDeviceByNet();
    ASSERT_EQ(link.attempts.size(), 1);
    EXPECT_EQ(link.attempts[0].request.name, "D_04");

    // Nothing found: the shared list empties, the file stays.
    vm->searchNetDevice();
    // An empty result clears the list in memory but does not overwrite the file, so the displays
    // saved before can still be read at the next start.
    link.searchDone({});
    turn();
    EXPECT_TRUE(GlobalConfig::netDeviceList.isEmpty());
    EXPECT_EQ(fileText(), "D_04,127.0.0.8\n");
    EXPECT_EQ(find<DropDownPicker>("netDevicePicker")->label(), "searchDevice");
}

TEST_F(ConnectDeviceTest, NamesThatCouldBreakTheFileAreNeverWritten) {
    auto vm = std::make_shared<ConnectDeviceViewModel>();
    // The file gets a line beforehand, so the check can tell a file left alone from one written
    // empty.
    ASSERT_TRUE(ZyrFileUtil::saveStringContentToLocal("Old,127.0.0.2\n", "NetDeviceList.txt", GlobalConfig::netDevicePath).ok);
    vm->searchNetDevice();
    link.searchDone({display("Only,bad", "127.0.0.5")});
    turn();
    EXPECT_EQ(fileText(), "Old,127.0.0.2\n") << "a list with no writable entry leaves the file as it was";
}

TEST_F(ConnectDeviceTest, AResultAfterThePageHasGoneStillToastsAndSwitchesHome) {
    GlobalConfig::netDeviceList = {display("Hall_01", "127.0.0.5")};
    auto vm = open();
    vm->setPageType(PageType::netMode);
    turn();
    find<TapArea>("netConnectButton")->tap();
    // Watches the view model without keeping it alive. The test's own reference and the page are
    // then dropped, and the attempt is still waiting for its answer.
    std::weak_ptr<ConnectDeviceViewModel> weak = vm;
    vm.reset();
    delete page.data();  // the user went to another page
    turn();
    ASSERT_FALSE(weak.expired()) << "the attempt keeps its view model";
    link.answer(0);
    turn();
    ASSERT_EQ(toasts.list.size(), 1);
    EXPECT_EQ(toasts.list[0].message, "connSuccess");
    EXPECT_EQ(home->device, link.attempts[0].device);
    EXPECT_EQ(home->pageJumpType.value().type, RightPageType::playList);
    // Takes out the registry's entry, so that it cannot be what keeps the view model alive in the
    // last check.
    ViewModelRegistry::instance().remove(std::type_index(typeid(ConnectDeviceViewModel)));
    link.attempts.clear();  // the finished attempt held the last reference
    EXPECT_TRUE(weak.expired());
}

// The search result still reaches the shared list and the file without a page. A page opened
// afterwards starts from that list and does not show a search as running.
TEST_F(ConnectDeviceTest, ASearchThatEndsAfterThePageHasGoneStillUpdatesTheList) {
    auto vm = open();
    vm->searchNetDevice();
    vm.reset();
    delete page.data();
    turn();
    link.searchDone({display("Late_01", "127.0.0.5")});
    turn();
    ASSERT_EQ(GlobalConfig::netDeviceList.size(), 1);
    EXPECT_EQ(fileText(), "Late_01,127.0.0.5\n");
    auto fresh = open();
    EXPECT_FALSE(fresh->isSearchingNetDevice.value());
    EXPECT_EQ(fresh->netDeviceList.value().size(), 1);
}

TEST_F(ConnectDeviceTest, TheViewsAndThePickerLabel) {
    auto vm = open();
    EXPECT_EQ(vm->pageType.value(), PageType::main);
    find<TapArea>("generalModeCard")->tap();
    turn();
    EXPECT_NE(find<TapArea>("wifiSpotConnectButton"), nullptr);
    find<TapArea>("backButton")->tap();
    turn();
    find<TapArea>("helpLink")->tap();
    turn();
    EXPECT_NE(find<QLabel>("helpTip2"), nullptr);
    find<TapArea>("backButton")->tap();
    turn();
    find<TapArea>("netModeCard")->tap();
    turn();
    EXPECT_EQ(vm->pageType.value(), PageType::netMode);

    // Two entries with one name: each is told by its address and chosen by its place.
    vm->setNetDeviceList({display("Twin", "127.0.0.5"), display("Twin", "127.0.0.6"), display("Other", "127.0.0.7")});
    // The last entry is chosen first, so picking action 1 is a real change. A choice made by name
    // would end at index 0, the first Twin, and not at 1.
    vm->setSelectedNetDeviceIndex(2);
    turn();
    EXPECT_EQ(find<DropDownPicker>("netDevicePicker")->items(),
              (QStringList{"Twin (127.0.0.5)", "Twin (127.0.0.6)", "Other (127.0.0.7)"}));
    find<DropDownPicker>("netDevicePicker")->menu()->actions()[1]->trigger();
    turn();
    EXPECT_EQ(vm->selectedNetDeviceIndex.value(), 1);

    // An index of -1 shows nothing, and one past the end falls back to the first entry: with three
    // entries, 3 and 99 both show "Twin".
    struct Case {
        int index;
        std::optional<QString> shown;
    } cases[] = {{-1, std::nullopt}, {0, "Twin"}, {2, "Other"}, {3, "Twin"}, {99, "Twin"}};
    for (const Case& c : cases) {
        vm->setSelectedNetDeviceIndex(c.index);
        const auto shown = vm->shownNetDevice();
        EXPECT_EQ(shown.has_value(), c.shown.has_value()) << c.index;
        // Both optionals are checked before they are read, so a mismatch is reported by the line
        // above and an empty one is not dereferenced.
        if (shown && c.shown) {
            EXPECT_EQ(shown->wifiName, *c.shown) << c.index;
        }
    }
}

// The model's promise to its callers: the callback does not run inside the call that started the
// work, and it runs once even if the link below answers twice.
TEST(ConnectDeviceModelTest, AnswersOnceAndNeverAtOnce) {
    FakePlatform platform;
    ConnectDeviceModel model;
    // The real link, to a port where nothing listens: no connection, on a later turn.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. The number has to be read before close(), since a
    // closed server reports 0.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    DeviceLinkConfig link;
    link.setPort("127.0.0.1", DeviceLinkKind::command, closed.serverPort());
    closed.close();
    DeviceLinkConfig::setCurrent(link);
    // The value -1 is no result code, so it shows that connectDevice returned before its callback
    // ran. The wait below ends as soon as the value changes, or fails after 8 seconds.
    int code = -1;
    model.connectDevice({"X", "127.0.0.1", true}, [&](int c, std::shared_ptr<HoloDevice>) { code = c; });
    EXPECT_EQ(code, -1);
    ASSERT_TRUE(waitUntil([&] { return code != -1; }, 8000));
    EXPECT_EQ(code, ConnectDeviceModel::noConnection);
    // The link settings and the device manager are shared by the whole test program, so both are
    // put back before the next part.
    DeviceLinkConfig::resetCurrent();
    DeviceManager::instance().releaseAllDevice();

    int answers = 0;
    // This connector answers at once, inside the call, and then again with another code. The model
    // has to hold the first answer for a later turn, so code ends as 0 and not 1.
    ConnectDeviceModel::setConnector([](const ConnectRequest&, ConnectDeviceModel::ConnectDone done) {
        done(0, nullptr);
        done(1, nullptr);  // a second answer is dropped
    });
    model.connectDevice({"X", "127.0.0.1", true}, [&](int c, std::shared_ptr<HoloDevice>) {
        ++answers;
        code = c;
    });
    EXPECT_EQ(answers, 0);
    // The callback writes to local variables by reference, so it has to run before they go out of
    // scope.
    turn();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(code, 0);
    ConnectDeviceModel::setConnector({});

    int searches = 0;
    ConnectDeviceModel::setSearcher([](ConnectDeviceModel::SearchDone done, ConnectDeviceModel::SearchProgress) {
        done({});
        done({});
    });
    // The progress callback is left empty; this part only looks at the result, again given twice
    // within the call and delivered once.
    model.searchNetDevice([&](QList<DeviceInfo>) { ++searches; }, {});
    EXPECT_EQ(searches, 0);
    turn();
    EXPECT_EQ(searches, 1);
    ConnectDeviceModel::setSearcher({});
}

/*
 * Opens the Home screen as the program does and clicks through its menu, with stub pages in place
 * of the pages that belong to a display. A click changes the page jump held by the Home view
 * model, and the right pane, the highlighted entry and the menu are redrawn from it; the tests
 * read the result from the widget tree. Pages of a display open only once a device is set, and
 * otherwise a toast appears and the pane stays. The last test reads the saved display list at
 * start-up without a screen.
 */
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/listen_widget.h"
#include "common/mvvm/view_model_registry.h"
#include "common/utils/user_messages.h"
#include "common/view/widget/expanded_tile.h"
#include "common/view/widget/tap_area.h"
#include "config/global_config.h"
#include "pages/connectDevice/connect_device_page.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/page_test_support.h"
#include "pages/setting/setting_page.h"
#include "pages/union/union_page.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "utils/zyr_file_util.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// Stands in for a page of one display that lands with its own screen.
class StubModel : public BaseModel {};
class StubViewModel : public CommonViewModel<StubModel> {};
// Keeps what the jump carried, so a test can check which device a page was opened with without
// building the real page.
class StubPage : public CommonWidget<StubViewModel> {
public:
    // The tool entry jumps without arguments and also ends up here, so device() and embedded() are
    // called on a jump whose args are empty.
    StubPage(const PageJumpType& jump) : device(jump.device()), embedded(jump.embedded()), hasArgs(bool(jump.args)) {}
    std::shared_ptr<HoloDevice> device;
    bool embedded;
    bool hasArgs;

protected:
    QWidget* build() override { return new QLabel("stub"); }
};

class HomeTest : public ::testing::Test {
protected:
    // The page builders, the device list and the paths are shared by the whole program, so each
    // test sets them again; one of the tests clears the logo path.
    void SetUp() override {
        loadKeyTable({"plzConnectDevice", "singleControl", "connectDevice", "playList", "paramsConfig", "audioSync",
                      "tool", "unionScreen", "setting"});
        // The pages of a display read it (the parameter page's own tests open it from Home).
        for (RightPageType t : {RightPageType::playList, RightPageType::multiPlayList, RightPageType::paramsConfig,
                                RightPageType::tool, RightPageType::audioSync}) {
            HomePage::setRightPageBuilder(t, [](const PageJumpType& jump) { return new StubPage(jump); });
        }
        GlobalConfig::netDeviceList.clear();
        GlobalConfig::splashVideoPath.clear();
        GlobalConfig::logoImagePath = "assets/images/ic_orvanta_logo.png";
    }
    // Deleting the root takes Home with it. A test that has deleted it already leaves a null
    // QPointer, for which the delete does nothing. The builders are reset only after the screen is
    // gone.
    void TearDown() override {
        delete root.data();
        turn();
        HomePage::resetRightPageBuilders();
    }
    // Kept out of SetUp so that a test can set preferences before Home reads them. The check on
    // the view model makes sure that the registry holds the one Home itself uses, since the tests
    // change the screen through it.
    void start() {
        home = new HomePage;
        root = new CommonGetMaterialApp(home);
        root->resize(1200, 1000);
        root->show();
        vm = findViewModel<HomeViewModel>();
        ASSERT_EQ(vm.get(), home->viewModelPtr().get());
        turn();
    }
    TapArea* entry(const QString& key) { return root->findChild<TapArea*>("menu_" + key); }
    // Looks the entry up for each click, because choosing an entry redraws the menu and replaces
    // its widgets.
    void click(const QString& key) {
        TapArea* e = entry(key);
        ASSERT_NE(e, nullptr) << key.toStdString();
        QTest::mouseClick(e, Qt::LeftButton);
        turn();
    }
    // Opens the group through its controller and waits for the animation to end, so that the
    // entries inside are in place before a test clicks them.
    void openGroup() {
        home->singleControlController()->_setExpanded(true);
        auto* tile = root->findChild<ExpandedTile*>("menu_singleControl");
        ASSERT_TRUE(waitUntil([&] { return !tile->isAnimating(); }, 3000));
        drainQueued();
    }
    // The widget shown at this moment. A page change may delete it, so tests that look at it later
    // hold it in a QPointer.
    QWidget* pane() { return root->findChild<ListenWidget*>("homeRightPane")->child(); }
    QStringList highlighted() {
        QStringList keys;
        for (TapArea* e : root->findChildren<TapArea*>()) {
            // Drops the five characters of "menu_" from the object name, so "menu_setting" gives
            // "setting", the key that the tests compare with.
            if (e->property("selected").toBool()) keys << e->objectName().mid(5);
        }
        return keys;
    }

    FakePlatform platform;
    ToastRecorder toasts;
    HomePage* home = nullptr;
    QPointer<CommonGetMaterialApp> root;
    std::shared_ptr<HomeViewModel> vm;
};
}  // namespace

TEST_F(HomeTest, StartsWithTheLogoAClosedGroupAndNothingHighlighted) {
    // Stored before start(), since Home reads the preference while it starts and copies it to the
    // global configuration.
    platform.preferences->strings["ffmpegPath"] = "/opt/ffmpeg/bin/ffmpeg";
    start();
    EXPECT_EQ(GlobalConfig::rootContext.data(), root.data());
    EXPECT_EQ(GlobalConfig::ffmpegPath, "/opt/ffmpeg/bin/ffmpeg");
    EXPECT_EQ(vm->pageJumpType.value().type, RightPageType::none);
    EXPECT_EQ(pane()->objectName(), "homeLogoPane");
    EXPECT_NE(pane()->findChild<QWidget*>("homeLogo"), nullptr);
    EXPECT_FALSE(home->singleControlController()->isExpanded());
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(root->findChild<QLabel*>("homeVersion")->text(), "V " ORVANTA_VERSION) << "the project's version";

    GlobalConfig::logoImagePath.clear();
    // The type is none already, yet setting a new jump redraws the pane, which then sees that the
    // logo path is empty.
    vm->setPageJumpType(PageJumpType(RightPageType::none));
    turn();
    EXPECT_EQ(pane()->objectName(), "homeLogoPane");
    EXPECT_EQ(pane()->findChild<QWidget*>("homeLogo"), nullptr) << "an empty pane without a logo";
}

// Home is who shows what the layers below the screens tell the user: as toasts,
// a key in the user's language, a fixed text as it stands; with Home gone, it no longer does.
TEST_F(HomeTest, ShowsTheLowerLayersMessagesAsToasts) {
    start();
    UserMessages::error(QStringLiteral("plzConnectDevice"));
    UserMessages::text(QStringLiteral("请确认是否已正确连接WIFI"), true);
    ASSERT_EQ(toasts.list.size(), 2);
    EXPECT_EQ(toasts.list[0].message, "plzConnectDevice");
    EXPECT_FALSE(toasts.list[0].success);
    EXPECT_EQ(toasts.list[1].message, "请确认是否已正确连接WIFI");
    EXPECT_TRUE(toasts.list[1].success);
    // Home's handler takes the place of the recorder's own while Home exists, so the recorder's
    // list has to stay empty here. Deleting Home gives the messages back to it.
    EXPECT_TRUE(toasts.seam.list.isEmpty()) << "the recorder's own handler answered, not Home's";

    delete root.data();
    UserMessages::error(QStringLiteral("plzConnectDevice"));
    EXPECT_EQ(toasts.seam.list.size(), 1) << "the recorder, installed before Home, answers again";
}

TEST_F(HomeTest, PagesOfADisplayNeedAConnectedDisplay) {
    start();
    openGroup();
    for (const char* key : {"playList", "paramsConfig", "audioSync"}) {
        toasts.list.clear();
        // The pane is remembered before the click, and the pointer is compared afterwards: a page
        // rebuilt with the same look would still count as a change.
        QWidget* before = pane();
        click(key);
        turn();
        ASSERT_EQ(toasts.list.size(), 1) << key;
        EXPECT_EQ(toasts.list[0].message, "plzConnectDevice");
        EXPECT_FALSE(toasts.list[0].success);
        EXPECT_EQ(pane(), before) << key << ": the pane does not change";
        EXPECT_EQ(vm->pageJumpType.value().type, RightPageType::none);
    }

    const auto device = fakeDevice();
    vm->setDevice(device);
    struct Case {
        const char* key;
        RightPageType type;
    } cases[] = {{"playList", RightPageType::playList},
                 {"paramsConfig", RightPageType::paramsConfig},
                 {"audioSync", RightPageType::audioSync}};
    // Cleared once before the loop, so the check at the end covers all three clicks together.
    toasts.list.clear();
    for (const Case& c : cases) {
        click(c.key);
        EXPECT_EQ(vm->pageJumpType.value().type, c.type);
        EXPECT_EQ(vm->pageJumpType.value().device(), device);
        EXPECT_FALSE(vm->pageJumpType.value().embedded());
        EXPECT_EQ(highlighted(), QStringList{c.key});
        // The cast proves that the pane came from the stub builder; only then can the recorded
        // device and arguments be read.
        auto* page = dynamic_cast<StubPage*>(pane());
        ASSERT_NE(page, nullptr) << c.key;
        EXPECT_EQ(page->device, device);
        EXPECT_TRUE(page->hasArgs);
        EXPECT_FALSE(page->embedded);
    }
    EXPECT_TRUE(toasts.list.isEmpty());
}

// These four entries open without a connected display: no device is set, the jump carries no
// arguments and no toast appears.
TEST_F(HomeTest, EveryEntryShowsItsPage) {
    start();
    struct Case {
        const char* key;
        RightPageType type;
        std::function<bool(QWidget*)> isPage;
    } cases[] = {
        {"connectDevice", RightPageType::connectDevice, [](QWidget* w) { return dynamic_cast<ConnectDevicePage*>(w); }},
        {"tool", RightPageType::tool, [](QWidget* w) { return dynamic_cast<StubPage*>(w); }},
        {"unionScreen", RightPageType::union_, [](QWidget* w) { return dynamic_cast<UnionPage*>(w); }},
        {"setting", RightPageType::setting, [](QWidget* w) { return dynamic_cast<SettingPage*>(w); }},
    };
    openGroup();
    for (const Case& c : cases) {
        click(c.key);
        EXPECT_EQ(vm->pageJumpType.value().type, c.type) << c.key;
        EXPECT_FALSE(vm->pageJumpType.value().args) << c.key;
        EXPECT_TRUE(c.isPage(pane())) << c.key;
        EXPECT_EQ(highlighted(), QStringList{c.key});
    }
    EXPECT_TRUE(toasts.list.isEmpty());
}

TEST_F(HomeTest, ChoosingTheShownEntryAgainMakesANewPageAndViewModel) {
    start();
    click("setting");
    QPointer<QWidget> first = pane();
    // Holding the first view model keeps its memory in use, so the second cannot be created at the
    // same address and the comparison below is reliable.
    auto firstVm = findViewModel<SettingViewModel>();
    ASSERT_TRUE(first && firstVm);
    click("setting");
    QWidget* second = pane();
    auto secondVm = findViewModel<SettingViewModel>();
    EXPECT_NE(second, first.data());
    EXPECT_NE(secondVm, firstVm);
    // The old page is deleted later and not within the click, so the test waits up to three
    // seconds for the QPointer to become null.
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }, 3000)) << "the previous page is gone";

    vm->setDevice(fakeDevice());
    vm->gotoPlayListPage();
    turn();
    QPointer<QWidget> list = pane();
    // The same holds for a page opened from code: asking for the play list while it is shown
    // builds a new page.
    vm->gotoPlayListPage();
    turn();
    EXPECT_NE(pane(), list.data());
}

// The open state belongs to a controller that Home keeps, not to the tile, so a tile made by a
// redraw starts out expanded like the one it replaces.
TEST_F(HomeTest, TheGroupKeepsItsStateWhenTheMenuRedraws) {
    start();
    auto* tile = root->findChild<ExpandedTile*>("menu_singleControl");
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile->header(), Qt::LeftButton);
    EXPECT_TRUE(home->singleControlController()->isExpanded());
    click("setting");  // redraws the menu
    drainQueued();  // the old menu is deleted later
    // Searched again only after the queued deletions have run, since a lookup by name could
    // otherwise still find the old tile.
    auto* redrawn = root->findChild<ExpandedTile*>("menu_singleControl");
    ASSERT_NE(redrawn, nullptr);
    EXPECT_NE(redrawn, tile);
    EXPECT_TRUE(redrawn->isExpanded());
}

TEST(NetDeviceListReader, StartUpReadsTheFileWhenThereIsOne) {
    FakePlatform platform;
    GlobalConfig::netDeviceList.clear();
    HomeViewModel vm;
    // The view model works here without a page or an entry in the registry. With no file to read,
    // start-up leaves the list empty.
    vm.initApp(nullptr);  // no file yet
    EXPECT_TRUE(GlobalConfig::netDeviceList.isEmpty());

    ASSERT_TRUE(ZyrFileUtil::saveStringContentToLocal("A,1.1.1.1\nB,2.2.2.2\n", "NetDeviceList.txt",
                                                      GlobalConfig::netDevicePath).ok);
    vm.initApp(nullptr);
    ASSERT_EQ(GlobalConfig::netDeviceList.size(), 2);
    EXPECT_EQ(GlobalConfig::netDeviceList[1].wifiName, "B");

    // The two entries read before have to survive an empty file, so the size stays at 2.
    ASSERT_TRUE(ZyrFileUtil::saveStringContentToLocal("", "NetDeviceList.txt", GlobalConfig::netDevicePath).ok);
    vm.initApp(nullptr);
    EXPECT_EQ(GlobalConfig::netDeviceList.size(), 2) << "an empty file leaves the list as it is";
    GlobalConfig::netDeviceList.clear();
}

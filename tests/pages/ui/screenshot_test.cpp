// Shows every screen (the named play lists' own dialogs have their own pictures)
// in Simplified Chinese, English, Russian and Thai, through the program's real
// start-up in a 1200 x 1000 window, with the real media player playing the splash video and a fake display on
// loopback for the play list. Each picture is checked: dark all over, the side menu's
// entries in their order with light texts, the splash video and the menu icons
// showing, the main controls of a screen in their order, and every text whole, apart
// and drawable.
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "look_checks.h"
#include "pages/connectDevice/connect_device_view_model.h"
#include "pages/home/password_dialog.h"
#include "pages/multiPlayList/multi_play_list_support.h"
#include "pages/screenshot_support.h"
#include "screen_steps.h"
#include "text_fit.h"

using namespace testing_support;

namespace {
class ScreenshotTest : public ScreenshotFixture {
protected:
    // Lets the queued redraws run and the menu group finish moving.
    void settle() {
        ASSERT_TRUE(drainQueued());
        ASSERT_TRUE(tilesSettled(root));
        ASSERT_TRUE(drainQueued());
    }

    // `underDialog`: a dialog is open and dims the rest of the window.
    void shoot(const QString& name, bool underDialog = false) {
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
        QImage shot;
        ASSERT_NO_FATAL_FAILURE(saveWindow(name, shot));
        expectHomeLook(shot, name, underDialog);
        EXPECT_GT(colourCount(shot, where(home->splashVideo())), 8) << name.toStdString() << ": the splash shows no picture";
        if (underDialog) {
            expectDialogLook(shot, name);
        } else {
            for (const char* icon : {"menuIcon_tool", "menuIcon_unionScreen"}) {
                auto* w = root->findChild<QWidget*>(icon);
                ASSERT_NE(w, nullptr) << icon;
                EXPECT_GT(lightShare(shot, where(w)), 0.1) << name.toStdString() << ": " << icon << " does not show";
            }
        }
        QList<TextProblem> problems = textProblems(root);
        problems += overlappingTexts(root, Navigator::instance().topDialog());
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n" << describe(problems).toStdString();
    }

    QRect where(QWidget* w) const { return QRect(w->mapTo(platform.windowManager->window(), QPoint(0, 0)), w->size()); }

    void showPlayList(playlist_test::Screen& display) {
        vm->setDevice(display.device);
        vm->gotoPlayListPage();
        const int expected = int(display.display->state().playList.size());
        ASSERT_TRUE(waitUntil([&] {
            return root->findChild<QWidget*>(QStringLiteral("playRow_%1").arg(expected - 1)) && display.configReads() > 0 &&
                   !display.busy();
        }, 10000));
    }

    void shootAll(const QString& suffix, playlist_test::Screen& display) {
        jump(RightPageType::none);
        if (home->singleControlController()->isExpanded()) home->singleControlController()->toggle();
        shoot("home_" + suffix);
        home->singleControlController()->toggle();  // the group open from here on
        jump(RightPageType::setting);
        shoot("setting_" + suffix);
        jump(RightPageType::union_);
        shoot("union_" + suffix);
        jump(RightPageType::connectDevice);
        shoot("connect_" + suffix);
        auto connect = findViewModel<ConnectDeviceViewModel>();
        ASSERT_NE(connect, nullptr);
        connect->setPageType(ConnectDeviceViewModel::PageType::normalMode);
        shoot("connect_general_" + suffix);
        connect->setPageType(ConnectDeviceViewModel::PageType::netMode);
        shoot("connect_net_" + suffix);
        connect->setPageType(ConnectDeviceViewModel::PageType::help);
        shoot("connect_help_" + suffix);
        ASSERT_NO_FATAL_FAILURE(showPlayList(display));
        shoot("playlist_" + suffix);
        expectPlaced(root, {"playListHeader", "playListToolbarBody", "playListTable"}, Order::down, "playlist");
        expectPlaced(root, {"transportGroup", "refreshButton", "addButton", "clearButton", "saveButton", "multiListButton"},
                     Order::reading, "playlist toolbar");
        auto* remove = root->findChild<TapArea*>("rowDelete_1");
        ASSERT_NE(remove, nullptr);
        remove->tap();
        shoot("playlist_delete_" + suffix, true);
        Navigator::instance().back();

        ASSERT_NO_FATAL_FAILURE(openParams(root, *vm, display));
        shoot("params_" + suffix);
        expectPlaced(root, {"rebootButton", "refreshButton"}, Order::across, "params header");
        expectPlaced(root, {"section_deviceInfo", "section_briControl", "section_deviceControl", "section_timingOpenClose",
                            "section_screenControl", "section_netSetting", "section_rotatePlayInterval",
                            "section_maskSetting"},
                     Order::down, "params sections", true);

        vm->setPageJumpType(PageJumpType(RightPageType::multiPlayList, display.device, false));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("multiRow_1") && !display.busy(); }, 10000));
        shoot("multilist_" + suffix);

        PasswordDialog::show(PasswordRequest(display.device->name, 8, [](const QString&) { return true; }, [] {}), vm);
        shoot("password_" + suffix, true);
        Navigator::instance().back();
    }
};
}  // namespace

TEST_F(ScreenshotTest, EveryScreenInChineseEnglishRussianAndThai) {
    multilist_test::MultiScreen multi;
    playlist_test::Screen& display = multi.s;
    display.display->state().playList = {"welcome.mp4,12M,1",
                                         "product_launch_2024_final_version_with_a_long_name.mp4,186M,3",
                                         "logo_spin.mp4,4M,-1", "holiday_sale.mp4,22M,2", "intro.mp4,9M,1"};
    display.display->state().currentPlayIndex = 1;
    shootAll("zh-CN", display);
    for (auto [language, suffix] : {std::pair{"English", "en"}, std::pair{"Русский язык", "ru"},
                                    std::pair{"ภาษาไทย", "th"}}) {
        SCOPED_TRACE(suffix);
        ASSERT_NO_FATAL_FAILURE(chooseLanguage(QString::fromUtf8(language)));
        shootAll(suffix, display);
    }
}

// The window is dark from its first frame: before Home is built (half a second
// after start-up) it already shows the surface colour, not the toolkit's light grey.
TEST(FirstFrameTest, TheWindowIsDarkBeforeHomeDraws) {
    FakePlatform platform;
    platform.preferences->ints["resolutionWidth"] = 800;
    platform.preferences->ints["resolutionHeight"] = 600;
    QPointer<CommonGetMaterialApp> root;
    App::main([&](CommonGetMaterialApp* r) { root = r; });
    ASSERT_TRUE(waitUntil([&] { return platform.windowManager->shown; }));
    ASSERT_TRUE(root.isNull()) << "Home is not there yet";
    const QImage frame = platform.windowManager->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(frame.pixel(frame.width() / 2, frame.height() / 2)), Theme::Color::surface);
    EXPECT_TRUE(lightAreas(frame).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !root.isNull(); }));
    delete root.data();
    turn();
}

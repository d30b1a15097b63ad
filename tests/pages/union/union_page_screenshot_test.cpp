// Shows every view of the union page, a menu, the delete and clear questions and
// the per-display progress dialog, in Chinese, English and Russian, and checks what
// each picture shows: the dark look, the main view's controls in their order, the
// menu's entries by their keys under the row of buttons, the dialogs' colour. The
// program's real start-up, fake displays on loopback, the tutorial served from
// loopback, and the real media player.
#include "common/mvvm/navigator.h"
#include "common/view/http_test_server.h"
#include "common/view/widget/busy_overlay.h"
#include "device/device_link_config.h"
#include "device/device_manager.h"
#include "fake_display.h"
#include "pages/playList/play_list_controls.h"
#include "pages/playList/play_list_page.h"
#include "pages/screenshot_support.h"
#include "pages/union/device_progress_run.h"
#include "pages/union/union_page.h"
#include "pages/union/union_page_grid.h"
#include "tasks/union_file_upload.h"
#include "tasks/union_layout_file.h"
#include "union_page_support.h"
#include "utils/pc_sp_util.h"

#include <QFile>
#include <QLineEdit>

using namespace testing_support;

namespace {
// SetUp() starts five fake displays, writes two layouts and serves the tutorial clip;
// shootEveryView() then walks through the views once per language on the same displays. Whatever
// one round changes is therefore still there in the next, which is why the round sets its play
// lists anew, clears the host's log and closes what it opened.
class UnionPageScreenshotTest : public ScreenshotFixture {
protected:
    void SetUp() override {
        ScreenshotFixture::SetUp();
        // Long enough that a display which never answers is still waiting when the
        // progress dialog is shot; releasing the connections then ends its wait.
        link.replyTimeoutMs = link.passwordReplyTimeoutMs = 60000;
        link.connectTimeoutMs = 1500;
        const QStringList names{"Orvanta_KE51_hall_left", "Orvanta_KE51_hall_right", "Orvanta_KE51_stage_left",
                                "Orvanta_KE51_stage_right", "Orvanta_KE51_entrance"};
        for (int i = 0; i < names.size(); ++i) {
            fake::FakeDisplayOptions o;
            o.name = names[i];
            o.address = QHostAddress(QStringLiteral("127.0.0.%1").arg(91 + i));
            o.ports = fake::FakeDisplayPorts::ephemeral();
            o.password = "12345678";
            auto d = std::make_unique<fake::FakeDisplay>(o);
            ASSERT_TRUE(d->start());
            platform.secrets->values[PcSpUtil::displayPasswordKey(o.name, d->host())] = o.password;
            link.setPort(d->host(), DeviceLinkKind::command, d->commandPort());
            displays.push_back(std::move(d));
        }
        DeviceLinkConfig::setCurrent(link);

        // A 2 x 2 hall hosted by its top right display, and a smaller layout.
        UnionDataModel hall;
        hall.name = "Exhibition hall";
        hall.rows = hall.columns = 2;
        // Filled row by row: display 2 goes to [2 / 2 + 1, 2 % 2 + 1], which is [2,1]. The host is
        // display 1 at [1,2], so it isn't the first cell, and shootEveryView() has to watch
        // displays[1] for the host's replies.
        for (int i = 0; i < 4; ++i) hall.setCell({i / 2 + 1, i % 2 + 1}, deviceOf(i));
        hall.host = deviceOf(1);
        UnionDataModel entrance;
        entrance.name = "Entrance";
        entrance.rows = 1;
        entrance.columns = 2;
        entrance.setCell({1, 1}, deviceOf(4));
        // Display 0 belongs to both layouts, so the list shows two entries that share a display.
        entrance.setCell({1, 2}, deviceOf(0));
        entrance.host = deviceOf(4);
        for (const UnionDataModel& l : {hall, entrance}) {
            // Goes through the program's own composer, so the files have the format that the start
            // page of the union reads. Each is named after its layout.
            const UnionLayoutFile::Composed text = UnionLayoutFile::compose(l);
            ASSERT_TRUE(text.ok());
            ASSERT_TRUE(UnionLayoutFile::writeText(text.text, GlobalConfig::unionDataPath + "/" + l.name + ".txt").ok);
        }

        QFile clip(QStringLiteral(ORVANTA_SOURCE_DIR) + "/assets/videos/Orvanta.mp4");
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        server.set("/guide.mp4", {200, clip.readAll(), "video/mp4", 0});
        // The address has to be in place before showGuide() is called, so that the tutorial comes
        // from the loopback server.
        GlobalConfig::unionGuideVideoUrl = server.url("/guide.mp4");
    }
    void TearDown() override {
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
        // The connections are released while the fake displays still exist, and turn() lets the
        // events from that run before the window is taken down. The link's settings are reset
        // last, when nothing uses them any more.
        DeviceManager::instance().releaseAllDevice();
        turn();
        ScreenshotFixture::TearDown();
        DeviceLinkConfig::resetCurrent();
    }

    // The name alone gives no address, so it is filled in from the running display. The stored
    // passwords are found by name and address together.
    DeviceInfo deviceOf(int i) const {
        DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(displays[i]->options().name);
        d.ip = displays[i]->host();
        return d;
    }
    template <class W = QWidget>
    W* shown(const QString& name) const {
        // Several widgets can carry the same name, for instance on a page that is kept but hidden,
        // so the first one visible within the root counts. The result is null if there is none,
        // which the waits use as "not yet".
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisibleTo(root)) return w;
        return nullptr;
    }
    std::shared_ptr<UnionViewModel> unionVm() const { return findViewModel<UnionViewModel>(); }
    // `underDialog`: a dialog or the busy box dims the window.
    QImage shoot(const QString& name, bool underDialog = false) {
        turn();
        QImage image;
        saveWindow(name, image);
        expectHomeLook(image, name, underDialog);
        // The busy box dims the window without being a dialog on the navigator, so the check of a
        // dialog's look is left out for it.
        if (underDialog && Navigator::instance().topDialog()) expectDialogLook(image, name);
        return image;
    }
    // The main view's rows top to bottom and its buttons in reading order.
    void expectMainView(const QImage& shot, const std::string& where) {
        // The circles scroll: part of them may lie beyond the window.
        expectPlaced(window(), {"unionMainHeader", "unionControls", "unionIpTip", "unionPageGrid"}, Order::down, where, true);
        expectPlaced(window(), {"unionRunSwitch", "unionMain_edit", "unionMain_uploadVideo", "unionMain_clearVideos",
                                "unionMain_deleteVideo", "unionMain_setBg", "unionMain_screenCorrect", "unionMain_mask",
                                "unionMain_updateIp", "unionMain_tutorial"},
                     Order::reading, where);
        expectLightText(shot, window(), "unionMainTitle", Theme::Color::text, where);
        expectGround(shot, window(), "unionMain_edit", Theme::Color::accent, where);
    }

    void shootEveryView(const QString& lang) {
        // Set at the start of every round, because the round before ended with play lists of one
        // or two entries for the correction picture.
        for (auto& d : displays) d->state().playList = {"welcome.mp4,12M,1", "hall_show_2024.mp4,86M,3", "logo_spin.mp4,4M,1"};
        vm->setPageJumpType(PageJumpType(RightPageType::union_));
        ASSERT_TRUE(waitUntil([&] { return shown("unionListRow") != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
        shoot("union_list_" + lang);

        auto u = unionVm();
        ASSERT_NE(u, nullptr);
        std::optional<UnionDataModel> hall;
        // Searched by name, so the order in which the two files are listed doesn't matter.
        for (const UnionDataModel& l : u->unionDataList.value())
            if (l.name == "Exhibition hall") hall = l;
        ASSERT_TRUE(hall);
        // Replies left from an earlier language would satisfy the wait below at once. With an
        // empty log, a reply shows that opening the layout has reached the host.
        displays[1]->clearLog();
        ASSERT_TRUE(u->setCurrentUnionDataModel(*hall));
        u->setUnionPageType(UnionPageType::main);
        ASSERT_TRUE(waitUntil([&] { return shown<UnionPageGrid>("unionPageGrid") && !displays[1]->replies().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return u->deviceRunning.value(); }));
        const QImage main = shoot("union_main_" + lang);
        expectMainView(main, "union_main_" + lang.toStdString());

        union_test::click(shown<TapArea>("unionMain_screenCorrect"));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("unionMenu_screenCorrect"); }));
        const QImage menu = shoot("union_menu_" + lang);
        {
            // The correction menu: its three entries in this order, under the whole row, in the pane.
            const std::string where = "union_menu_" + lang.toStdString();
            union_test::expectMenuPicture(menu, window(), "unionMenu_screenCorrect", {"oneKeyReset", "ucp", "dcp"}, where);
            const QRect pane = placeIn(shown("unionMainView"), window());
            EXPECT_TRUE(pane.contains(placeIn(shownNamed(window(), "unionMenu_screenCorrect"), window())))
                << where << ": the menu lies outside the pane";
            // The open menu must leave the main view as it was, with its rows in place and its
            // buttons in the same order.
            expectMainView(menu, where);
        }
        // The menu is closed before the page changes, or it would lie over the play list in the
        // next picture.
        u->clearAllEntries();

        u->showCellPage(deviceOf(2), UnionPageType::playList);
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* w : root->findChildren<QWidget*>("playRow_2"))
                if (w->isVisibleTo(root)) return true;
            return false;
        }, 10000)) << "the embedded play list shows the display's rows";
        ASSERT_TRUE(waitUntil([&] {
            auto* s = shown<RunSwitch>("runSwitch");
            return s && s->isOn();
        })) << "and its run state";
        shoot("union_playlist_" + lang);

        u->setUnionPageType(UnionPageType::main);
        u->showCellPage(deviceOf(0), UnionPageType::paramsConfig);
        ASSERT_TRUE(waitUntil([&] { return shown("paramsConfigPage") && shown("refreshButtonText"); }, 10000))
            << "the embedded parameters have been read";
        shoot("union_params_" + lang);

        u->setUnionPageType(UnionPageType::main);
        u->showGuide();
        ASSERT_TRUE(waitUntil([&] {
            // The start page's splash video is a VideoPlay too, so it is excluded explicitly.
            // Waiting for a rendered frame keeps the picture from being taken while the player is
            // still empty.
            auto* video = shown<VideoPlay>("videoPlay");
            return video && video != home->splashVideo() && video->player() && video->player()->framesRendered() > 0;
        }, 15000)) << "the tutorial shows a picture";
        shoot("union_guide_" + lang);

        u->setUnionPageType(UnionPageType::main);
        ASSERT_TRUE(waitUntil([&] { return shown("unionMainView") != nullptr; }));
        u->deleteVideo();
        QWidget* question = union_test::openDialog("unionDeleteIndexBox");
        ASSERT_NE(question, nullptr);
        shoot("union_delete_index_" + lang, true);
        Navigator::instance().back();
        u->clearAllVideo();
        ASSERT_NE(Navigator::instance().topDialog(), nullptr);
        shoot("union_clear_question_" + lang, true);
        Navigator::instance().back();

        // One display refuses, one never answers; the others finish.
        displays[1]->addFault(fake::FakeFault::closeConnection(), 0x04);
        displays[3]->addFault(fake::FakeFault::silence(), 0x04);
        std::shared_ptr<DeviceProgressRun> run = u->deleteVideoAt("2");
        ASSERT_NE(run, nullptr);
        QWidget* box = union_test::openDialog("deviceProgressBox");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(union_test::rowShows(box, displays[0]->options().name, 100, false));
        ASSERT_TRUE(union_test::rowShows(box, displays[1]->options().name, 30, true));
        ASSERT_TRUE(union_test::rowShows(box, displays[2]->options().name, 100, false));
        ASSERT_TRUE(union_test::rowShows(box, displays[3]->options().name, 30, false));
        shoot("union_progress_" + lang, true);
        // Ends display 3's wait without the 60 seconds passing: its row stays at 30 and now offers
        // a retry. This has to come after the picture, which is meant to show a row still at work.
        DeviceManager::instance().releaseAllDevice();
        ASSERT_TRUE(union_test::rowShows(box, displays[3]->options().name, 30, true));
        Navigator::instance().back();
        turn();

        // The correction picture taken down: only the first display lists it.
        for (auto& d : displays) d->state().playList = {"welcome.mp4,12M,1"};
        displays[0]->state().playList.append("CorrectScreen.mp4,1M,0");
        run = u->deleteCorrectPicture();
        box = union_test::openDialog("deviceProgressBox");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(union_test::rowShows(box, displays[0]->options().name, 100, false));
        // Displays 1 to 3 answer but don't list the picture. Their rows stop at 75 with a retry,
        // while display 0 goes through to 100. The fifth display isn't part of the hall and has no
        // row.
        for (int i = 1; i < 4; ++i) ASSERT_TRUE(union_test::rowShows(box, displays[i]->options().name, 75, true));
        shoot("union_dcp_" + lang, true);
        Navigator::instance().back();
        turn();

        // A cut under way over the main view.
        BusyOverlay::showProgress(0.47, UnionFileUpload::cutProgressText(47));
        // The bar takes a fraction and the text a percentage, so 0.47 and 47 have to be changed
        // together. The overlay is dismissed afterwards, since the next language begins in the
        // same window.
        shoot("union_cut_progress_" + lang, true);
        BusyOverlay::dismiss();
        turn();
    }

    DeviceLinkConfig link;
    // Held by pointer, so a display keeps its place in memory while the vector grows.
    std::vector<std::unique_ptr<fake::FakeDisplay>> displays;
    HttpTestServer server;
};
}  // namespace

TEST_F(UnionPageScreenshotTest, EveryViewInChineseEnglishAndRussian) {
    // No language is chosen for the first round, as the program starts in Chinese here. The last
    // line goes back to Chinese, so the test leaves the language as it found it.
    shootEveryView("zh");
    chooseLanguage("English");
    shootEveryView("en");
    chooseLanguage(QStringLiteral("Русский язык"));
    shootEveryView("ru");
    chooseLanguage(QStringLiteral("简体中文"));
}

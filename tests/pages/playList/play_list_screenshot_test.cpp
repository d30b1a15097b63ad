// Renders the play list screen in Home's pane, in Chinese and English, to PNG files
// under the build folder: the program's real start-up, a fake display on loopback
// and the real media player playing the splash video.
#include "play_list_support.h"

#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/expanded_tile.h"
#include "main.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "platform/mpv_media_player.h"
#include "widget/video/video_play.h"

#include <QAction>
#include <QMenu>

using namespace playlist_test;

namespace {
class PlayListScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformRegistry::instance().add<MediaPlayerFactory>("video_output", std::make_shared<MpvMediaPlayerFactory>());
        QDir().mkpath(outDir());
        platform.preferences->ints["resolutionWidth"] = 1200;
        platform.preferences->ints["resolutionHeight"] = 1000;
        GlobalConfig::netDeviceList.clear();
        App::StartupOptions options;
        options.homeDelayMs = 0;
        App::main([this](CommonGetMaterialApp* r) { root = r; }, options);
        ASSERT_TRUE(waitUntil([&] { return root && platform.windowManager->shown; }, 10000));
        home = dynamic_cast<HomePage*>(root->home());
        ASSERT_NE(home, nullptr);
        vm = findViewModel<HomeViewModel>();
        ASSERT_NE(vm, nullptr);
    }
    void TearDown() override {
        delete root.data();
        turn();
    }

    static QString outDir() { return QStringLiteral(ORVANTA_SCREENSHOT_DIR); }

    int shownRows() const {
        int n = 0;
        while (true) {
            bool found = false;
            for (QWidget* w : root->findChildren<QWidget*>(QStringLiteral("playRow_%1").arg(n)))
                found = found || w->isVisibleTo(root);
            if (!found) return n;
            ++n;
        }
    }

    void shoot(const QString& name) {
        ASSERT_TRUE(waitUntil([&] {
            VideoPlay* splash = home->splashVideo();
            return splash && splash->player() && splash->player()->framesRendered() > 0;
        }, 15000)) << "the splash video shows no picture";
        spin(300);
        const QImage shot = platform.windowManager->window()->grab().toImage();
        const QString path = QDir(outDir()).filePath(name + ".png");
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
    }

    void chooseLanguage(const QString& language) {
        vm->setPageJumpType(PageJumpType(RightPageType::setting));
        spin(100);
        auto* picker = root->findChild<DropDownPicker*>("languagePicker");
        ASSERT_NE(picker, nullptr);
        const int index = int(picker->items().indexOf(language));
        ASSERT_GE(index, 0);
        picker->menu()->actions()[index]->trigger();
        ASSERT_TRUE(waitUntil([&] { return GlobalConfig::currentLanguage == language; }));
        spin(200);
        home = dynamic_cast<HomePage*>(root->home());
    }

    void showPlayList(Screen& s) {
        vm->setDevice(s.device);
        if (!home->singleControlController()->isExpanded()) home->singleControlController()->toggle();
        vm->gotoPlayListPage();
        const int expected = int(s.display->state().playList.size());
        ASSERT_TRUE(waitUntil([&] { return shownRows() == expected && s.configReads() > 0 && !s.busy(); }, 10000));
        spin(400);
    }

    FakePlatform platform;
    QPointer<CommonGetMaterialApp> root;
    HomePage* home = nullptr;
    std::shared_ptr<HomeViewModel> vm;
};
}  // namespace

TEST_F(PlayListScreenshotTest, PlayListInChineseAndEnglish) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"),
             {"welcome.mp4,12M,1", "product_launch_2024_final_version_with_a_long_name.mp4,186M,3",
              "logo_spin.mp4,4M,-1", "holiday_sale.mp4,22M,2", "intro.mp4,9M,1"},
             [](fake::FakeDisplayState& st) { st.currentPlayIndex = 1; });
    showPlayList(s);
    shoot("playlist_zh");
    chooseLanguage("English");
    showPlayList(s);
    shoot("playlist_en");
    chooseLanguage(QStringLiteral("简体中文"));
}

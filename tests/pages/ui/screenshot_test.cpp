// Renders Home, Settings and the connect screen in Chinese and English to PNG
// files under the build folder, through the program's real start-up, with the
// real media player playing the splash video.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/global_state_manager.h"
#include "common/mvvm/view_model_registry.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/expanded_tile.h"
#include "config/global_config.h"
#include "main.h"
#include "pages/connectDevice/connect_device_view_model.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "platform/mpv_media_player.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "widget/video/video_play.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
class ScreenshotTest : public ::testing::Test {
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

    // Waits until the splash video shows a picture, then writes the window.
    void shoot(const QString& name) {
        spin(300);
        ASSERT_TRUE(waitUntil([&] {
            VideoPlay* splash = home->splashVideo();
            return splash && splash->player() && splash->player()->framesRendered() > 0;
        }, 15000)) << "the splash video shows no picture";
        spin(200);
        QWidget* window = platform.windowManager->window();
        const QImage shot = window->grab().toImage();
        const QString path = QDir(outDir()).filePath(name + ".png");
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
        EXPECT_EQ(shot.size(), QSize(1200, 1000) * shot.devicePixelRatio());
    }

    void jump(RightPageType type) {
        vm->setPageJumpType(PageJumpType(type));
        turn();
        spin(100);
    }

    void chooseLanguage(const QString& name) {
        jump(RightPageType::setting);
        auto* picker = root->findChild<DropDownPicker*>("languagePicker");
        ASSERT_NE(picker, nullptr);
        const int index = int(picker->items().indexOf(name));
        ASSERT_GE(index, 0);
        picker->menu()->actions()[index]->trigger();
        ASSERT_TRUE(waitUntil([&] { return GlobalConfig::currentLanguage == name; }));
        spin(200);  // the table is loaded and every page redrawn
        home = dynamic_cast<HomePage*>(root->home());
    }

    void shootAll(const QString& suffix) {
        jump(RightPageType::none);
        if (home->singleControlController()->isExpanded()) home->singleControlController()->toggle();
        spin(400);
        shoot("home_" + suffix);
        home->singleControlController()->toggle();  // the group open from here on
        spin(400);
        jump(RightPageType::setting);
        shoot("setting_" + suffix);
        jump(RightPageType::connectDevice);
        shoot("connect_" + suffix);
        auto connect = findViewModel<ConnectDeviceViewModel>();
        ASSERT_NE(connect, nullptr);
        connect->setPageType(ConnectDeviceViewModel::PageType::netMode);
        turn();
        shoot("connect_net_" + suffix);
        connect->setPageType(ConnectDeviceViewModel::PageType::help);
        turn();
        shoot("connect_help_" + suffix);
    }

    FakePlatform platform;
    QPointer<CommonGetMaterialApp> root;
    HomePage* home = nullptr;
    std::shared_ptr<HomeViewModel> vm;
};
}  // namespace

TEST_F(ScreenshotTest, ScreensInChineseAndEnglish) {
    shootAll("zh");
    chooseLanguage("English");
    shootAll("en");
    chooseLanguage(QStringLiteral("简体中文"));
}

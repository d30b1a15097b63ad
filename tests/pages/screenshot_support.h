#pragma once
// The shared set-up of the screenshot tests: the program's real start-up in a
// 1200 x 1000 window, with the real media player playing the splash video. The test
// target defines ORVANTA_SCREENSHOT_DIR, where the pictures go.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/global_state_manager.h"
#include "common/mvvm/view_model_registry.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/expanded_tile.h"
#include "config/global_config.h"
#include "main.h"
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
#include <functional>
#include <gtest/gtest.h>

namespace testing_support {

class ScreenshotFixture : public ::testing::Test {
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

    void waitForSplashPicture() {
        ASSERT_TRUE(waitUntil([&] {
            VideoPlay* splash = home->splashVideo();
            return splash && splash->player() && splash->player()->framesRendered() > 0;
        }, 15000)) << "the splash video shows no picture";
    }

    // Lets queued redraws run and the menu group finish opening or closing.
    void settleScreen() {
        ASSERT_TRUE(drainQueued());
        ASSERT_TRUE(waitUntil([&] {
            auto* group = root->findChild<ExpandedTile*>("menu_singleControl");
            return !group || !group->isAnimating();
        }, 5000)) << "the menu group never settled";
        ASSERT_TRUE(drainQueued());
    }

    // Writes the window to `name`.png and hands the picture back in `shot`.
    void saveWindow(const QString& name, QImage& shot) {
        shot = platform.windowManager->window()->grab().toImage();
        const QString path = QDir(outDir()).filePath(name + ".png");
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
    }

    void jump(RightPageType type) {
        vm->setPageJumpType(PageJumpType(type));
        settleScreen();
    }

    void chooseLanguage(const QString& name) {
        jump(RightPageType::setting);
        auto* picker = root->findChild<DropDownPicker*>("languagePicker");
        ASSERT_NE(picker, nullptr);
        const int index = int(picker->items().indexOf(name));
        ASSERT_GE(index, 0);
        picker->menu()->actions()[index]->trigger();
        ASSERT_TRUE(waitUntil([&] { return GlobalConfig::currentLanguage == name; }));
        settleScreen();  // the table is loaded and every page redrawn
        home = dynamic_cast<HomePage*>(root->home());
    }

    // Runs `shoot` with "zh", "en" and "ru" in those languages, then goes back to Chinese.
    void inChineseEnglishAndRussian(const std::function<void(const QString& tag)>& shoot) {
        shoot("zh");
        chooseLanguage("English");
        shoot("en");
        chooseLanguage(QString::fromUtf8("Русский язык"));
        shoot("ru");
        chooseLanguage(QStringLiteral("简体中文"));
    }

    FakePlatform platform;
    QPointer<CommonGetMaterialApp> root;
    HomePage* home = nullptr;
    std::shared_ptr<HomeViewModel> vm;
};

}  // namespace testing_support

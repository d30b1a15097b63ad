#pragma once
// The shared set-up of the screenshot tests: the program's real start-up in a
// 1200 x 1000 window, with the real media player playing the splash video. Each test
// checks what its pictures show; the pictures are written to files only when
// ORVANTA_SCREENSHOT_DIR names a folder (the `screenshots` target sets it, and
// ORVANTA_SCREENSHOT_SIZE, "800x600", for a window of another size).
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/global_state_manager.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/expanded_tile.h"
#include "config/global_config.h"
#include "main.h"
#include "pages/picture_checks.h"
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
        if (!outDir().isEmpty()) QDir().mkpath(outDir());
        platform.preferences->ints["resolutionWidth"] = windowSize().width();
        platform.preferences->ints["resolutionHeight"] = windowSize().height();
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

    // Where the pictures go; empty: nowhere.
    static QString outDir() { return qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR"); }
    static QSize windowSize() {
        const QStringList size = qEnvironmentVariable("ORVANTA_SCREENSHOT_SIZE").split('x');
        if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0) return {size[0].toInt(), size[1].toInt()};
        return {1200, 1000};
    }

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

    // The window's picture in `shot`, also written to `name`.png when pictures are wanted.
    void saveWindow(const QString& name, QImage& shot) {
        shot = platform.windowManager->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), windowSize()) << name.toStdString();
        if (outDir().isEmpty()) return;
        const QString path = QDir(outDir()).filePath(name + ".png");
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
    }
    QWidget* window() const { return platform.windowManager->window(); }

    // The look every picture of Home shares: the dark side menu with its light texts
    // and its entries top to bottom, the pane's dark corner, no light area anywhere.
    // `underDialog`: a dialog dims the window; its box shows the dialog colour.
    void expectHomeLook(const QImage& shot, const QString& name, bool underDialog = false) {
        const std::string where = name.toStdString();
        const QList<QRect> light = lightAreasBesideBars(shot, window());
        EXPECT_TRUE(light.isEmpty()) << where << ": a light area at " << light.first().x() << "," << light.first().y();
        expectPlaced(window(), {"menu_singleControl", "menu_tool", "menu_unionScreen", "menu_setting"}, Order::down,
                     where);
        if (underDialog) return;
        expectGround(shot, window(), "homeLeftColumn", Theme::Color::surface, where);
        for (const char* text : {"menuText_singleControl", "menuText_tool", "menuText_unionScreen", "menuText_setting"})
            expectLightText(shot, window(), text, Theme::Color::text, where);
        EXPECT_EQ(QColor(shot.pixel(shot.width() - 4, shot.height() - 4)), Theme::Color::surface)
            << where << ": the pane's corner";
    }
    // The dialog on top shows the dialog colour at its left edge, lies inside the
    // window and shows its title light.
    void expectDialogLook(const QImage& shot, const QString& name) {
        QWidget* box = Navigator::instance().topDialog();
        ASSERT_NE(box, nullptr) << name.toStdString();
        const QRect r = placeIn(box, window());
        EXPECT_TRUE(window()->rect().contains(r)) << name.toStdString() << ": the dialog lies partly outside the window";
        EXPECT_EQ(QColor(shot.pixel(r.left() + 4, r.center().y())), Theme::Color::dialog) << name.toStdString();
        if (shownNamed(box, "dialogTitle"))
            expectLightText(shot, box, "dialogTitle", Theme::Color::dialogText, name.toStdString());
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

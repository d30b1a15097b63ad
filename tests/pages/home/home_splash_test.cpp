// Home's splash video on the real libmpv player, through language changes made on
// the settings screen with the real translation table.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/view_model_registry.h"
#include "common/translation/translation_manager.h"
#include "config/global_config.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/setting/setting_view_model.h"
#include "platform/mpv_media_player.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "utils/zyr_file_util.h"
#include "widget/video/video_play.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// Each test begins with Home on the settings page and its splash video already playing.
class HomeSplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before HomePage is created, so the splash player comes from libmpv.
        PlatformRegistry::instance().add<MediaPlayerFactory>("video_output", std::make_shared<MpvMediaPlayerFactory>());
        const auto splash = ZyrFileUtil::saveAssetsFile("assets/videos/Orvanta.mp4");
        ASSERT_TRUE(splash.has_value());
        // The path has to be in place before Home is built, as the splash view takes its video
        // from it.
        GlobalConfig::splashVideoPath = *splash;
        GlobalConfig::currentLanguage = QStringLiteral("简体中文");
        home = new HomePage;
        root = new CommonGetMaterialApp(home);
        root->resize(1200, 1000);
        root->show();
        turn();
        // Opening the settings page creates the SettingViewModel that changeLanguage looks up.
        findViewModel<HomeViewModel>()->setPageJumpType(PageJumpType(RightPageType::setting));
        turn();
        ASSERT_NE(home->splashVideo(), nullptr);
        // Waits until playback is clearly past the start. A player that was recreated or rewound
        // would then show a different position from the one noted in the test.
        ASSERT_TRUE(waitUntil([&] { return player() && player()->isPlaying() && player()->position() > 0.3; }, 15000));
    }
    void TearDown() override {
        // The test may have deleted the window already; the QPointer is then null and the delete
        // does nothing.
        delete root.data();
        turn();
        GlobalConfig::splashVideoPath.clear();
        GlobalConfig::currentLanguage = QStringLiteral("简体中文");
        TranslationManager::instance().setCountryAndLanguage("CN", "zh");
    }
    std::shared_ptr<VideoPlayer> player() const {
        return home->splashVideo() ? home->splashVideo()->player() : nullptr;
    }
    // Chooses a language on the settings screen and waits for Home's redraw.
    void changeLanguage(const QString& name) {
        // Must be taken before the language is set: the redraw is complete when this old root
        // widget is deleted and another one with the same name exists.
        QPointer<QWidget> before = root->findChild<QWidget*>("homeRoot");
        ASSERT_NE(before, nullptr);
        auto settings = findViewModel<SettingViewModel>();
        ASSERT_NE(settings, nullptr);
        // indexOf gives -1 for a name that is not in the list, which the next assertion catches.
        const int index = int(settings->languageList.indexOf(name));
        ASSERT_GE(index, 0) << name.toStdString();
        settings->setSelectedLanguageIndex(index, true);
        ASSERT_TRUE(waitUntil([&] { return before.isNull() && root->findChild<QWidget*>("homeRoot"); }));
    }
    // Gives the text shown for a menu entry, or an empty string if the entry or its label does not
    // exist.
    QString menuText(const QString& entry) const {
        auto* e = root->findChild<QWidget*>("menu_" + entry);
        auto* label = e ? e->findChild<QLabel*>() : nullptr;
        return label ? label->text() : QString();
    }

    FakePlatform platform;
    HomePage* home = nullptr;
    QPointer<CommonGetMaterialApp> root;
};
}  // namespace

TEST_F(HomeSplashTest, ALanguageChangeKeepsTheSplashPlayerAndItsPosition) {
    // This turns null if the widget is deleted, so a kept view can be told from a new one.
    QPointer<VideoPlay> view = home->splashVideo();
    // The shared pointer keeps the player object alive beyond Home, so isDisposed can still be
    // asked at the end.
    const std::shared_ptr<VideoPlayer> first = player();

    // Paused, the position must come through unchanged.
    first->pause();
    // Pausing may take effect a little later, and the position is only fixed once the player
    // reports that it has stopped.
    ASSERT_TRUE(waitUntil([&] { return !first->isPlaying(); }));
    const double paused = first->position();
    const QString chineseTool = menuText("tool");
    changeLanguage("English");
    EXPECT_NE(menuText("tool"), chineseTool) << "Home was drawn again in English";
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(home->splashVideo(), view.data());
    EXPECT_EQ(player(), first) << "no new player";
    EXPECT_FALSE(first->isDisposed());
    EXPECT_DOUBLE_EQ(first->position(), paused);
    EXPECT_TRUE(view->isVisible());
    // The left column found here belongs to the redrawn Home, so the old view must have been moved
    // into it.
    EXPECT_TRUE(root->findChild<QWidget*>("homeLeftColumn")->isAncestorOf(view));

    // Playing, it plays on through further changes.
    first->play();
    ASSERT_TRUE(waitUntil([&] { return first->isPlaying(); }));
    // The language is English at this point, so both steps are real changes: first to Russian,
    // then back to Chinese.
    for (const char* language : {"Русский язык", "简体中文"}) {
        const int frames = first->framesRendered();
        changeLanguage(QString::fromUtf8(language));
        EXPECT_EQ(player(), first) << language;
        EXPECT_TRUE(first->isPlaying()) << language;
        // A playing flag alone does not prove that pictures still arrive. With 50 frames counted
        // before the change, the count has to reach at least 54.
        ASSERT_TRUE(waitUntil([&] { return first->framesRendered() > frames + 3; }, 5000)) << language;
    }
    EXPECT_EQ(first->volume(), 0) << "still silent";
    EXPECT_EQ(first->playlistMode(), PlaylistMode::single) << "still looping";

    // It goes with Home.
    delete root.data();
    // Deleting the window must take the view with it and dispose the player, even though the test
    // still holds a reference to the player.
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(first->isDisposed());
}

// Renders Home, Settings and the connect screen in Chinese and English to PNG
// files under the build folder, through the program's real start-up, with the
// real media player playing the splash video.
#include "pages/connectDevice/connect_device_view_model.h"
#include "pages/screenshot_support.h"

using namespace testing_support;

namespace {
class ScreenshotTest : public ScreenshotFixture {
protected:
    // Waits until the splash video shows a picture, then writes the window.
    void shoot(const QString& name) {
        ASSERT_NO_FATAL_FAILURE(settleScreen());
        ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
        QImage shot;
        ASSERT_NO_FATAL_FAILURE(saveWindow(name, shot));
        EXPECT_EQ(shot.size(), QSize(1200, 1000) * shot.devicePixelRatio());
    }

    void shootAll(const QString& suffix) {
        jump(RightPageType::none);
        if (home->singleControlController()->isExpanded()) home->singleControlController()->toggle();
        ASSERT_NO_FATAL_FAILURE(settleScreen());
        shoot("home_" + suffix);
        home->singleControlController()->toggle();  // the group open from here on
        ASSERT_NO_FATAL_FAILURE(settleScreen());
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
};
}  // namespace

TEST_F(ScreenshotTest, ScreensInChineseAndEnglish) {
    shootAll("zh");
    chooseLanguage("English");
    shootAll("en");
    chooseLanguage(QStringLiteral("简体中文"));
}

// Renders the play list screen in Home's pane, in Chinese and English, to PNG files
// under the build folder: the program's real start-up, a fake display on loopback
// and the real media player playing the splash video.
#include "play_list_support.h"

#include "pages/screenshot_support.h"

using namespace playlist_test;
using namespace testing_support;

namespace {
class PlayListScreenshotTest : public ScreenshotFixture {
protected:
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
        ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
        ASSERT_NO_FATAL_FAILURE(settleScreen());
        QImage shot;
        ASSERT_NO_FATAL_FAILURE(saveWindow(name, shot));
    }

    void showPlayList(Screen& s) {
        vm->setDevice(s.device);
        if (!home->singleControlController()->isExpanded()) home->singleControlController()->toggle();
        vm->gotoPlayListPage();
        const int expected = int(s.display->state().playList.size());
        ASSERT_TRUE(waitUntil([&] { return shownRows() == expected && s.configReads() > 0 && !s.busy(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(settleScreen());
    }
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

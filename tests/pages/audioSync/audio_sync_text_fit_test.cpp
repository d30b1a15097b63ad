// Lays out the audio sync screen in Home's pane, with copies present, failed and on
// their way, and its clear box, in each of the 13 languages of the translation table at
// the smallest and the default window size; fails on any text that is cut, lies over
// another or has characters no installed font can draw.
#include "audio_sync_support.h"

#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/navigator.h"
#include "common/translation/translation_manager.h"
#include "common/view/widget/tap_area.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/ui/home_text_fit.h"
#include "utils/screen_util.h"
#include "utils/zyr_file_util.h"

#include <QPointer>

using namespace audiosync_test;

namespace {
class AudioSyncTextFitTest : public testing_support::HomeTextFitTest {};
}  // namespace

TEST_P(AudioSyncTextFitTest, EveryTextFitsInEveryLanguage) {
    ScreenBench d({"welcome.mp4,12M,1", "logo_spin.mp4,4M,-1",
                   "product_launch_2024_final_version_with_a_long_name.mp4,186M,3", "holiday_sale.mp4,22M,2"},
                  3000);
    d.setDownloadStall(120000);
    d.download.setItem(1, FakeDownloadServer::message(13, 50, "logo_spin.mp4", "x"));
    DownloadScript half;
    half.pauseAt = 4000;  // the rest never comes
    d.serve(2, "product_launch_2024_final_version_with_a_long_name.mp4", clipBytes(8000, 1), half);
    for (const QString& language : GlobalConfig::languageNames()) {
        SCOPED_TRACE(language.toStdString());
        ScreenBench::putCopy("welcome.mp4");
        startHome(language);
        vm->setDevice(d.device);
        vm->gotoAudioSyncPage();
        ASSERT_TRUE(waitUntil([&] { return shown<TapArea>(root, "openAudioSyncButton") && d.settle(100); }, 10000));
        shown<TapArea>(root, "openAudioSyncButton")->tap();
        ASSERT_TRUE(waitUntil([&] {
            return markOf(root, 0) == "present" && markOf(root, 1) == "failed" && markOf(root, 2) == "downloading";
        }, 10000)) << "the rows do not show the copies' states";
        check("audio sync");

        shown<TapArea>(root, "clearVideosButton")->tap();
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        check("clear box");
        Navigator::instance().back();

        delete root.data();
        turn();
    }
    EXPECT_EQ(run.report(), "");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, AudioSyncTextFitTest, testing_support::textFitWindowSizes(),
                         testing_support::windowSizeName);

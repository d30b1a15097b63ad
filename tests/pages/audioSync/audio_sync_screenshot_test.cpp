// Shows the audio sync screen in Home's pane, in Chinese, English and Russian, and
// checks what the pictures show: the buttons above the player and the list beside
// it, the rows in the play list's order, the playing video, the dark look. The
// program's real start-up, a fake display on loopback with copies present, failing
// and on their way, and the real media player playing the current item.
#include "audio_sync_support.h"

#include "common/translation/string_extension.h"
#include "common/view/widget/tap_area.h"
#include "pages/audioSync/audio_sync_page.h"
#include "pages/screenshot_support.h"
#include "widget/video/clip_maker.h"

#include <QLabel>
#include <QTemporaryDir>

using namespace audiosync_test;
using namespace testing_support;

namespace {
class AudioSyncScreenshotTest : public ScreenshotFixture {
protected:
    template <class T = QWidget>
    T* find(const QString& name) const {
        return shown<T>(root, name);
    }
    bool toastShown(const QString& text) const {
        for (QLabel* l : root->window()->findChildren<QLabel*>()) {
            if (l->text() == text && l->isVisible()) return true;
        }
        return false;
    }
    QString markOf(int row) const { return audiosync_test::markOf(root, row); }

    // Opens audio sync on the display, waits for the copies' states and plays item 0.
    void showAudioSync(LoopbackDisplay& d) {
        vm->setDevice(d.device);
        if (!home->singleControlController()->isExpanded()) home->singleControlController()->toggle();
        vm->gotoAudioSyncPage();
        ASSERT_TRUE(waitUntil([&] { return find<TapArea>("openAudioSyncButton") && d.settle(); }, 10000));
        find<TapArea>("openAudioSyncButton")->tap();
        ASSERT_TRUE(waitUntil([&] {
            return markOf(0) == "present" && markOf(1) == "failed" && markOf(2) == "downloading" &&
                   markOf(3) == "downloading" && markOf(4) == "present";
        }, 15000)) << "the rows do not show the copies' states";
        // The toast of the switch comes and goes first, so that it covers nothing.
        const QString toast = StringExtension::tr("openAudioSyncSuccess");
        ASSERT_TRUE(waitUntil([&] { return toastShown(toast); }, 5000));
        ASSERT_TRUE(waitUntil([&] { return !toastShown(toast); }, 5000));
        find<TapArea>("audioSyncRowTap_0")->tap();
        ASSERT_TRUE(waitUntil([&] {
            auto* page = find<AudioSyncPage>("audioSyncPage");
            VideoPlay* video = page ? page->video() : nullptr;
            return video && video->player() && video->player()->framesRendered() > 3;
        }, 15000)) << "the local copy does not play";
    }

    void shoot(const QString& name) {
        ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
        spin(300);
        QImage shot;
        ASSERT_NO_FATAL_FAILURE(saveWindow(name, shot));
        const std::string where = name.toStdString();
        expectHomeLook(shot, name);
        expectPlaced(window(), {"openAudioSyncButton", "closeAudioSyncButton"}, Order::reading, where);
        expectPlaced(window(), {"audioSyncButtons", "audioSyncPlayback"}, Order::down, where);
        expectPlaced(window(), {"audioSyncPlayback", "audioSyncListHeader"}, Order::across, where);
        expectPlaced(window(), {"audioSyncRow_0", "audioSyncRow_1", "audioSyncRow_2", "audioSyncRow_3", "audioSyncRow_4"},
                     Order::down, where, true);
        expectGround(shot, window(), "audioSyncRow_1", Theme::Color::stripe, where);
        EXPECT_GT(colourCount(shot, placeIn(find("audioSyncVideo"), window())), 8) << where << ": the video shows no picture";
    }
};
}  // namespace

TEST_F(AudioSyncScreenshotTest, AudioSyncInChineseEnglishAndRussian) {
    QTemporaryDir clips;
    const std::optional<QString> clip = makeClip(clips.path(), "welcome.mp4", "teal", QSize(160, 120), 20.0);
    ASSERT_TRUE(clip.has_value());
    QFile f(*clip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray video = f.readAll();

    LoopbackDisplay d({"welcome.mp4,12M,1", "logo_spin.mp4,4M,-1",
                       "product_launch_2024_final_version_with_a_long_name.mp4,186M,3", "holiday_sale.mp4,22M,2",
                       "intro.mp4,9M,0"},
                      3000);
    d.display->state().playGap = 6;
    d.setDownloadStall(120000);
    LoopbackDisplay::putCopy("welcome.mp4", video);
    LoopbackDisplay::putCopy("intro.mp4", video);
    d.download.setItem(1, FakeDownloadServer::message(13, 50, "logo_spin.mp4", "x"));
    DownloadScript half;
    half.pauseAt = 4000;  // of about 8000 bytes: the rest never comes
    d.serve(2, "product_launch_2024_final_version_with_a_long_name.mp4", clipBytes(8000, 1), half);
    d.serve(3, "holiday_sale.mp4", clipBytes(8000, 2));

    // Chinese is the language of every start.
    const struct {
        const char* language;
        const char* suffix;
    } shots[] = {{nullptr, "zh"}, {"English", "en"}, {"Русский язык", "ru"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.suffix);
        if (shot.language) {
            ASSERT_NO_FATAL_FAILURE(chooseLanguage(QString::fromUtf8(shot.language)));
        }
        ASSERT_NO_FATAL_FAILURE(showAudioSync(d));
        shoot(QStringLiteral("audiosync_%1").arg(shot.suffix));
    }
    chooseLanguage(QStringLiteral("简体中文"));
}

// The audio sync screen with the real media player on clips made by ffmpeg, copies
// fetched from a fake display over its download link, and the screen's own timers.
#include "audio_sync_support.h"

#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/navigator.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "pages/audioSync/audio_sync_page.h"
#include "pages/audioSync/liquid_progress_indicator.h"
#include "pages/audioSync/rotating_icon_button.h"
#include "pages/home/home_page.h"
#include "pages/playList/play_list_controls.h"
#include "platform/mpv_media_player.h"
#include "widget/video/clip_maker.h"
#include "widget/video/video_play.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace audiosync_test;

namespace {
// Each test builds a ScreenBench, calls open() to show the page on it, then taps widgets by name
// and waits for the display's frames, the rows or the player to follow. The bench is local to the
// test body, so it is gone before TearDown deletes the window.
class AudioSyncPageTest : public ::testing::Test {
protected:
    // The clips are encoded once and kept as bytes for the whole suite. Tests put them into the
    // copy folder or serve them from the fake display under names of their choice.
    static void SetUpTestSuite() {
        clips = new QTemporaryDir;
        red = readClip(makeClip(clips->path(), "red.mp4", "red", QSize(64, 48), 0.6));
        blue = readClip(makeClip(clips->path(), "blue.mp4", "blue", QSize(64, 48), 0.6));
        longer = readClip(makeClip(clips->path(), "long.mp4", "green", QSize(64, 48), 6.0));
    }
    static void TearDownTestSuite() { delete clips; }
    // A clip that was not made and a file that cannot be read both come back as empty bytes, which
    // SetUp reports.
    static QByteArray readClip(const std::optional<QString>& path) {
        QFile f(path.value_or(QString()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void SetUp() override { ASSERT_FALSE(red.isEmpty() || blue.isEmpty() || longer.isEmpty()) << "ffmpeg could not make the clips"; }
    void TearDown() override {
        // root is null when a test ended before open() or did not use it; deleting null does
        // nothing.
        delete root.data();
        turn();
    }

    // The page on the bench's display, with the real media player.
    void open(ScreenBench& b) {
        // Registered before the page is built. The bench brings its own platform components, so
        // this has to come after the bench exists, which the parameter ensures.
        PlatformRegistry::instance().add<MediaPlayerFactory>("video_output", std::make_shared<MpvMediaPlayerFactory>());
        page = new AudioSyncPage(b.device);
        root = new CommonGetMaterialApp(page);
        root->resize(1200, 1000);
        root->show();
        vm = page->viewModelPtr();
        // Waits for the one configuration read and a quiet link, so that the command counts taken
        // later start from a known state.
        ASSERT_TRUE(waitUntil([&] { return b.codes(0x0A) == 1 && b.idle(); })) << "no configuration read";
        turn();
    }

    template <class T = QWidget>
    T* find(const QString& name) const {
        // A widget that exists but is hidden counts as not found, so null checks on the result
        // test what the user sees.
        return shown<T>(root, name);
    }
    void tap(const QString& name) {
        auto* area = find<TapArea>(name);
        // A failed assertion leaves only this helper; the test body goes on.
        ASSERT_NE(area, nullptr) << name.toStdString();
        area->tap();
        turn();
    }
    int rows() const {
        // Counts upward from row 0 and stops at the first number without a visible row.
        int n = 0;
        while (find(QStringLiteral("audioSyncRow_%1").arg(n))) ++n;
        return n;
    }
    QString markOf(int row) const { return audiosync_test::markOf(root, row); }
    std::shared_ptr<VideoPlayer> player() const { return page->video() ? page->video()->player() : nullptr; }
    // Being told to play is not enough: the player must have this copy as its source, have drawn
    // at least one frame and sit in a visible view.
    bool playing(const QString& fileName) const {
        auto p = player();
        return p && p->source() == GlobalConfig::audioSyncPath + "/" + fileName && p->isPlaying() &&
               p->framesRendered() > 0 && page->video()->isVisibleTo(root);
    }

    static inline QTemporaryDir* clips = nullptr;
    static inline QByteArray red, blue, longer;
    // Replies may queue behind the play steps of the screen's own timers.
    static constexpr int replyTimeoutMs = 3000;
    AudioSyncPage* page = nullptr;
    // Becomes null by itself if the window is destroyed elsewhere, which keeps TearDown from
    // deleting it twice.
    QPointer<CommonGetMaterialApp> root;
    std::shared_ptr<AudioSyncViewModel> vm;
};
}  // namespace

TEST_F(AudioSyncPageTest, CopiesArriveAndTheEndOfEachLocalCopyDrivesTheNextItem) {
    // Each entry is name, size and play count. With a count of 1 for both, the list moves on after
    // a single pass of each clip.
    ScreenBench b({"red.mp4,1M,1", "blue.mp4,1M,1"}, replyTimeoutMs);
    b.display->state().playGap = 6;  // 0 s
    DownloadScript slow;
    // The clip travels in pieces of 4096 bytes, 10 ms apart, instead of all at once.
    slow.chunkSize = 4096;
    slow.gapMs = 10;
    b.serve(0, "red.mp4", red, slow);
    b.serve(1, "blue.mp4", blue, slow);
    ASSERT_NO_FATAL_FAILURE(open(b));
    EXPECT_NE(find("audioSyncNoVideo"), nullptr) << "black before anything plays";

    tap("openAudioSyncButton");
    ASSERT_TRUE(waitUntil([&] { return rows() == 2; })) << "the list is not shown";
    ASSERT_TRUE(waitUntil([&] { return markOf(0) == "present" && markOf(1) == "present"; }, 15000))
        << "the copies did not arrive";
    EXPECT_EQ(ScreenBench::readCopy("red.mp4"), red);

    // Item 0 on both sides, then the end of its local copy moves both to item 1.
    ASSERT_TRUE(waitUntil([&] { return playing("red.mp4"); }, 15000)) << "the local copy of item 0 does not play";
    EXPECT_EQ(b.dataOf(0x08), QList<int>{0});
    EXPECT_TRUE(find("audioSyncRow_0")->property("current").toBool());
    // Holding a share keeps the object alive after the page has dropped it, so isDisposed() can
    // still be asked below.
    const std::shared_ptr<VideoPlayer> first = player();
    ASSERT_TRUE(waitUntil([&] { return playing("blue.mp4"); }, 15000)) << "the end of item 0 did not start item 1";
    EXPECT_EQ(b.dataOf(0x08), (QList<int>{0, 1}));
    EXPECT_NE(player(), first);
    EXPECT_TRUE(first->isDisposed()) << "the old player is released";
    EXPECT_TRUE(find("audioSyncRow_1")->property("current").toBool());
    EXPECT_FALSE(find("audioSyncRow_0")->property("current").toBool());
    // Both counts done: back to item 0.
    ASSERT_TRUE(waitUntil([&] { return playing("red.mp4"); }, 15000));
    // The list grows by one index per play step, so 0, 1, 0 shows both the order and that no step
    // was sent twice.
    EXPECT_EQ(b.dataOf(0x08), (QList<int>{0, 1, 0}));
    EXPECT_GE(b.codes(0x07), 3) << "the display is told to play at every step";
}

TEST_F(AudioSyncPageTest, ThePlayerSurvivesRedrawsAndStartsAgainOnlyForANewPlayStep) {
    ScreenBench b({"red.mp4,1M,0", "blue.mp4,1M,1"}, replyTimeoutMs);
    b.display->state().playGap = 6;
    // The six-second clip takes the name of the first item, so it is still running while the
    // redraws are checked. With both copies in place, nothing has to be downloaded first.
    ScreenBench::putCopy("red.mp4", longer);
    ScreenBench::putCopy("blue.mp4", blue);
    ASSERT_NO_FATAL_FAILURE(open(b));
    tap("openAudioSyncButton");
    ASSERT_TRUE(waitUntil([&] { return playing("red.mp4"); }, 15000));
    QPointer<VideoPlay> view = page->video();
    const std::shared_ptr<VideoPlayer> kept = player();

    // A redraw of the page and of the playback column keeps the player playing.
    page->rebuild();
    turn();
    vm->setDeviceRun(true);
    turn();
    // The pointer clears itself when its widget is destroyed, so null here would mean that the
    // redraw replaced the view.
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(page->video(), view.data());
    EXPECT_EQ(player(), kept);
    EXPECT_FALSE(kept->isDisposed());
    EXPECT_TRUE(view->isVisibleTo(root));
    const int frames = kept->framesRendered();
    // isPlaying() could stay true over a frozen picture; a growing frame count shows that playback
    // really continues.
    EXPECT_TRUE(waitUntil([&] { return kept->framesRendered() > frames; })) << "it stopped with the redraw";

    // The player belongs to the view model: a view that goes takes nothing with it,
    // and the next one shows the same player.
    delete page->video();
    // Announces a change of the playback column, which makes the page build a new view for the
    // player that is still held.
    vm->notifyDataChanged({AudioSyncViewModel::playVideoId});
    turn();
    ASSERT_NE(page->video(), nullptr);
    EXPECT_EQ(player(), kept);
    EXPECT_FALSE(kept->isDisposed());
    EXPECT_TRUE(kept->isPlaying());
    // The old view is gone and its pointer is null. Without this new value, the later check for a
    // different view would pass at once, before the tap had any effect.
    view = page->video();

    // Pause and play reach the local player and the display.
    tap("pauseButton");
    ASSERT_TRUE(waitUntil([&] { return !kept->isPlaying() && b.codes(0x06) == 1 && find("playButton"); }));
    tap("playButton");
    // At least two, because the play step that started the item has already sent one 0x07.
    ASSERT_TRUE(waitUntil([&] { return kept->isPlaying() && b.codes(0x07) >= 2 && find("pauseButton"); }));

    // Choosing the same item again starts it from its beginning in a new player.
    const int plays = b.codes(0x08);
    tap("audioSyncRowTap_0");
    // One more 0x08 shows that the display was told too, and a different view shows that playback
    // was not merely resumed.
    ASSERT_TRUE(waitUntil([&] { return b.codes(0x08) == plays + 1 && page->video() && page->video() != view.data(); }));
    EXPECT_TRUE(kept->isDisposed());
    ASSERT_TRUE(waitUntil([&] { return playing("red.mp4"); }, 15000));

    // Stopping the display turns the area black and lets the player go.
    const std::shared_ptr<VideoPlayer> last = player();
    find<RunSwitch>("runSwitch")->toggle();
    turn();
    ASSERT_TRUE(waitUntil([&] { return find("audioSyncNoVideo") && b.codes(0x02) == 1; }));
    EXPECT_EQ(page->video(), nullptr);
    EXPECT_TRUE(last->isDisposed());
}

TEST_F(AudioSyncPageTest, RowsShowTheStateOfEachCopyAndPlayWhenTapped) {
    ScreenBench b({"here.mp4,1M,1", "coming.mp4,1M,2", "later.mp4,1M,-1"}, replyTimeoutMs);
    // With the display stopped, the page plays no local copy, so the rows can be checked without
    // play steps in between.
    b.display->state().runStatus = 0;
    ScreenBench::putCopy("here.mp4", red);
    DownloadScript half;
    half.pauseAt = 3000;  // of 6008 bytes: the rest never comes
    b.serve(1, "coming.mp4", clipBytes(6000, 1), half);
    b.serve(2, "later.mp4", clipBytes(100, 2));
    ASSERT_NO_FATAL_FAILURE(open(b));
    tap("openAudioSyncButton");
    ASSERT_TRUE(waitUntil([&] { return rows() == 3 && b.download.served(0).size() == 1; }, 10000));
    // 3000 of 6008 bytes is 49.9 percent, which rounds down to 49. From here the link waits 1500
    // ms for another byte before it gives up, so the gauge checks below rely on running within
    // that time.
    ASSERT_TRUE(waitUntil([&] { return vm->downloadPercent(1) >= 49; }, 10000));
    turn();

    EXPECT_EQ(markOf(0), "present");
    auto* gauge = find<LiquidProgressIndicator>("rowState_1");
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->text(), QStringLiteral("%1%").arg(vm->downloadPercent(1)));
    EXPECT_TRUE(gauge->isMoving()) << "the liquid stands still";
    // Downloads go one after the other, so this item waits at 0% behind the one that has stalled.
    auto* waiting = find<LiquidProgressIndicator>("rowState_2");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->text(), "0%") << "no progress yet";
    // The play count is shown as it stands in the list, negative values included.
    EXPECT_EQ(find<QLabel>("rowCount_2")->text(), "-1");
    EXPECT_EQ(find<MarqueeText>("rowName_1")->text(), "coming.mp4");
    // Widget names count from 0 and the visible number from 1, so row 2 reads 3.
    EXPECT_EQ(find<QLabel>("rowNumber_2")->text(), "3");

    // A redraw of the rows keeps the gauge and its wave.
    vm->notifyDataChanged({AudioSyncViewModel::playVideoId});
    turn();
    // The same object, not merely an equal one: a new gauge would start its wave from the
    // beginning.
    EXPECT_EQ(find<LiquidProgressIndicator>("rowState_1"), gauge);

    // Tapping a row plays it on the display.
    tap("audioSyncRowTap_2");
    // Both commands go out although the display is stopped; only the local playback is left out.
    ASSERT_TRUE(waitUntil([&] { return b.codes(0x08) == 1 && b.codes(0x07) == 1; }, 5000));
    EXPECT_EQ(b.dataOf(0x08), QList<int>{2});
    ASSERT_TRUE(waitUntil([&] { return find("audioSyncRow_2")->property("current").toBool(); }));
    EXPECT_NE(find("audioSyncNoVideo"), nullptr) << "the display is stopped";

    // The link gives up on coming.mp4 and on what waits behind it: crosses.
    ASSERT_TRUE(waitUntil([&] { return markOf(1) == "failed" && markOf(2) == "failed"; }, 10000));
    // A copy that was already there is not touched by the failure of the others.
    EXPECT_EQ(markOf(0), "present");
}

TEST_F(AudioSyncPageTest, HeaderControlsClearRefreshAndChooseTheGap) {
    ScreenBench b({"a.mp4,1M,1", "b.mp4,1M,1"}, replyTimeoutMs);
    b.display->state().runStatus = 0;
    ScreenBench::putCopy("a.mp4", red);
    ScreenBench::putCopy("b.mp4", blue);
    ASSERT_NO_FATAL_FAILURE(open(b));
    EXPECT_EQ(find<MarqueeText>("deviceName")->text(), ScreenBench::name);
    EXPECT_FALSE(find<RunSwitch>("runSwitch")->isOn());
    auto* picker = find<DropDownPicker>("playGapPicker");
    ASSERT_NE(picker, nullptr);
    // The bench sets the display's gap to 0, which stands for 0.5 s.
    EXPECT_EQ(picker->label(), "0.5s");
    EXPECT_EQ(picker->items(), vm->playGapList);

    // Refresh: the icon turns once and the list is read.
    auto* refresh = find<RotatingIconButton>("refreshButton");
    ASSERT_NE(refresh, nullptr);
    refresh->tap();
    EXPECT_TRUE(refresh->isTurning());
    ASSERT_TRUE(waitUntil([&] { return rows() == 2 && b.codes(0x0B) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !refresh->isTurning(); }));
    EXPECT_EQ(refresh->angle(), 0.0);
    // The list read redraws the header. The button found by its key is still the one that was
    // tapped, so the turn was not cut short by a replacement.
    EXPECT_EQ(page->holder().find<RotatingIconButton>(AudioSyncPage::refreshKey), refresh);

    // "0s" goes to the display and shows.
    picker->menu()->actions().at(6)->trigger();
    // The position in the menu is also the value sent: entry 6 is "0s", and the display receives
    // 6.
    ASSERT_TRUE(waitUntil([&] { return b.codes(0x36) == 1 && b.idle(); }));
    EXPECT_EQ(b.dataOf(0x36), QList<int>{6});
    // Looked up again on each try, because the redraw may have replaced the picker.
    ASSERT_TRUE(waitUntil([&] { auto* p = find<DropDownPicker>("playGapPicker"); return p && p->label() == "0s"; }));
    EXPECT_EQ(vm->playGapDelay, 0);

    // Clear: "cancel" keeps the copies, "sure" deletes them and empties the list.
    tap("clearVideosButton");
    QWidget* box = Navigator::instance().topDialog();
    ASSERT_NE(box, nullptr);
    // The texts equal their keys because the bench loads a table that gives each key as its own
    // text.
    EXPECT_EQ(box->findChild<QLabel*>("dialogTitle")->text(), "clearVideos");
    EXPECT_EQ(box->findChild<QLabel*>("dialogContent")->text(), "clearVideosSure");
    box->findChild<QPushButton*>("cancelButton")->click();
    turn();
    EXPECT_EQ(Navigator::instance().topDialog(), nullptr);
    EXPECT_TRUE(QFile::exists(GlobalConfig::audioSyncPath + "/a.mp4"));
    EXPECT_EQ(rows(), 2);
    tap("clearVideosButton");
    Navigator::instance().topDialog()->findChild<QPushButton*>("sureButton")->click();
    turn();
    EXPECT_EQ(Navigator::instance().topDialog(), nullptr);
    // The whole folder is removed, not just the files in it.
    EXPECT_FALSE(QFileInfo::exists(GlobalConfig::audioSyncPath));
    ASSERT_TRUE(waitUntil([&] { return rows() == 0; }));
}

TEST_F(AudioSyncPageTest, HomeShowsTheScreenForTheConnectedDisplay) {
    ScreenBench b;
    // The caller owns the returned widget. Declared after the bench, it is destroyed first, while
    // the display's connection still exists.
    std::unique_ptr<QWidget> pane(HomePage::buildRightPage(PageJumpType(RightPageType::audioSync, b.device, false)));
    auto* shown = dynamic_cast<AudioSyncPage*>(pane.get());
    // The cast gives null if Home chose another page for this jump type.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->device(), b.device);
}

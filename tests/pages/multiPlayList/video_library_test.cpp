// The display video library dialog against a fake display: the first read, delete
// one, delete all, the re-reads, the upload flow into the library, and toasts that
// still show after the dialog has closed.
#include "multi_play_list_support.h"

#include <QFileInfo>

using namespace multilist_test;

namespace {
// The fixture owns what must outlive a screen. Each test builds its MultiScreen as a local, so the
// screen is destroyed before the fake platform, the toast recorder and the clips.
class VideoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded before a screen exists, so every title, status and toast expected below is simply
        // a translation key.
        loadKeyTable(multiListKeys());
        GlobalConfig::ffmpegPath = Clips::ffmpeg();
    }
    // The path is a global of the whole test process, so it is emptied again for the tests that
    // run afterwards.
    void TearDown() override { GlobalConfig::ffmpegPath.clear(); }

    // Opens the dialog the way a user does. The overlay is checked straight after the tap, while
    // the read is still under way, and the dialog may appear only once that read has succeeded.
    // Returns null if it did not appear in time.
    static std::shared_ptr<VideoLibrary> openLibrary(MultiScreen& m) {
        m.s.tap("multiVideoList");
        EXPECT_TRUE(BusyOverlay::isShowing());
        EXPECT_EQ(BusyOverlay::status(), "loading");
        // EXPECT is needed here: the ASSERT macros return without a value and would not compile in
        // a function that returns one.
        EXPECT_TRUE(waitUntil([&] { return m.dialog<VideoLibraryDialog>() != nullptr; }, 10000));
        EXPECT_FALSE(BusyOverlay::isShowing());
        auto* dialog = m.dialog<VideoLibraryDialog>();
        return dialog ? dialog->library() : nullptr;
    }
    // Waits for the next library read after `reads` and for its rows.
    static bool reread(MultiScreen& m, int reads) {
        // Take `reads` before the action that starts the read. Taken later, it may already include
        // that read, and the wait would run out. The idle check comes second because the screen
        // can also be idle in the pause before the read goes out.
        return waitUntil([&] { return m.libraryReads() > reads; }, 10000) && m.idle();
    }

    FakePlatform platform;
    ToastRecorder toasts;
    Clips clips;
};

// Entries are "name;size". The middle one has no size, so its row must show an empty size rather
// than vanish or shift the others.
const QStringList threeVideos = {"intro.mp4;12M", "nosize.mp4", "logo.mp4;4M"};
}  // namespace

TEST_F(VideoLibraryTest, OpensWithTheDisplaysVideosOrNotAtAll) {
    {
        MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {{"Morning", {}}}, 0, threeVideos);
        m.open();
        openLibrary(m);
        EXPECT_EQ(m.lastFrame(0x0B)->bytes, frame(0x0B, 0x0300));
        EXPECT_EQ(m.dialogTexts("libraryName_%1"), QStringList({"intro.mp4", "nosize.mp4", "logo.mp4"}));
        EXPECT_EQ(m.texts("librarySize_%1"), QStringList({"12M", "", "4M"}));
        EXPECT_TRUE(toasts.list.isEmpty());
        m.tapInDialog("libraryBack");
        EXPECT_EQ(Navigator::instance().dialogCount(), 0);
        EXPECT_NE(m.s.find("multiRow_0"), nullptr) << "the screen stays as it was";
    }
    {
        // An empty library is a valid answer, not a failure: the dialog still opens, with its
        // heading and no rows.
        MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {}, 0, {});
        m.open();
        openLibrary(m);
        EXPECT_NE(m.s.find("headFileName"), nullptr);
        EXPECT_TRUE(m.dialogTexts("libraryName_%1").isEmpty());
    }
    {
        MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {}, 0, threeVideos);
        m.open();
        m.s.display->addFault(fake::FakeFault::silence(), 0x0B);
        // Tapped directly, because openLibrary() expects the dialog to appear and this read gets
        // no answer.
        m.s.tap("multiVideoList");
        ASSERT_TRUE(waitUntil([&] { return toasts.has("videoListDataAqFailed"); }, 10000));
        EXPECT_EQ(m.dialog<VideoLibraryDialog>(), nullptr);
        EXPECT_FALSE(BusyOverlay::isShowing());
    }
}

TEST_F(VideoLibraryTest, DeleteOneAsksWithItsNameThenReadsAgainAfterASecond) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {}, 0, threeVideos);
    m.open();
    openLibrary(m);
    m.tapInDialog("libraryDelete_1");
    EXPECT_EQ(m.dialogLabel("dialogTitle"), "deleteVideo");
    EXPECT_EQ(m.dialogLabel("dialogContent"), "deleteFileTip1 nosize.mp4");
    // Index of the next frame to be sent. Cancelling must not move it, so further down the same
    // index finds the delete frame.
    const int from = m.s.frameCount();
    m.s.pressDialogButton("cancelButton");
    EXPECT_NE(m.dialog<VideoLibraryDialog>(), nullptr);
    // Gives a stray frame the chance to go out before the count is compared.
    EXPECT_TRUE(m.s.settle());
    EXPECT_EQ(m.s.frameCount(), from);

    m.tapInDialog("libraryDelete_1");
    const int reads = m.libraryReads();
    m.s.pressDialogButton("sureButton");
    EXPECT_NE(m.dialog<VideoLibraryDialog>(), nullptr) << "only the question closes";
    EXPECT_EQ(BusyOverlay::status(), "deletingVideo");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("deleteVideoSuccess"); }, 10000));
    // The one-second pause is measured from this toast to the arrival of the next library read.
    const qint64 deletedAt = toasts.find("deleteVideoSuccess")->atMs;
    EXPECT_TRUE(toasts.find("deleteVideoSuccess")->success);
    EXPECT_TRUE(BusyOverlay::isShowing());
    EXPECT_EQ(BusyOverlay::status(), "loading");
    ASSERT_TRUE(reread(m, reads));
    EXPECT_EQ(m.s.display->frames()[from].bytes, frame(0x04, 0x0101));
    // The bound is 950 rather than 1000 to leave 50 ms of slack for timers.
    EXPECT_GE(m.lastFrame(0x0B, 0x0300)->atMs - deletedAt, 950) << "the busy overlay shows for a second first";
    EXPECT_EQ(m.dialogTexts("libraryName_%1"), QStringList({"intro.mp4", "logo.mp4"}));

    // Refused: "deleteVideoFail" and no re-read.
    m.s.display->addFault(fake::FakeFault::silence(), 0x04);
    m.tapInDialog("libraryDelete_0");
    m.s.pressDialogButton("sureButton");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("deleteVideoFail"); }, 10000));
    EXPECT_FALSE(BusyOverlay::isShowing());
    // Only the refresh asked for now reads the library again.
    m.tapInDialog("libraryRefresh");
    // The successful delete already made read number reads + 1, so this waits for the one after
    // it. The exact count on the next line shows that the refused delete caused none: with one
    // more, the total would be reads + 3.
    ASSERT_TRUE(reread(m, reads + 1));
    EXPECT_EQ(m.libraryReads(), reads + 2);
    // The display that did not answer may still have deleted it: the list is its own.
    EXPECT_EQ(m.dialogTexts("libraryName_%1").size(), m.s.display->state().library.size());
}

// A library of hundreds: the dialog makes only about a screenful of rows, and a row
// scrolled to deletes the video it shows.
TEST_F(VideoLibraryTest, ALongLibraryMakesOnlyTheRowsInViewAndDeletesTheRowPressed) {
    QStringList videos;
    for (int i = 0; i < 200; ++i) videos << QStringLiteral("v%1.mp4;1M").arg(i);
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {}, 0, videos);
    m.open();
    ASSERT_NE(openLibrary(m), nullptr);
    auto* pool = Navigator::instance().topDialog()->findChild<RowPool*>("libraryRowsScroll");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->rowCount(), 200);
    EXPECT_LE(pool->madeRows(), pool->viewport()->height() / pool->rowWidget(0)->height() + 3);
    EXPECT_LT(m.dialogTexts("libraryName_%1").size(), 40);

    ASSERT_NE(pool->showRow(150), nullptr);
    m.tapInDialog("libraryDelete_150");
    EXPECT_EQ(m.dialogLabel("dialogContent"), "deleteFileTip1 v150.mp4");
    m.s.pressDialogButton("sureButton");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("deleteVideoSuccess"); }, 10000));
    EXPECT_EQ(m.s.display->state().library.size(), 199);
    EXPECT_FALSE(m.s.display->state().library.contains("v150.mp4;1M"));
    EXPECT_TRUE(m.s.display->state().library.contains("v151.mp4;1M"));
}

TEST_F(VideoLibraryTest, ClearAllAsksWithItsOwnMessageAndEmptiesTheLibrary) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {}, 0, threeVideos);
    m.open();
    openLibrary(m);
    m.tapInDialog("libraryClear");
    EXPECT_EQ(m.dialogLabel("dialogTitle"), "clearVideos");
    EXPECT_EQ(m.dialogLabel("dialogContent"), "clearVideosSure1");
    // Both baselines are taken while the question is open, so they exclude the opening read, and
    // the first frame after them has to be the clear.
    const int from = m.s.frameCount();
    const int reads = m.libraryReads();
    m.s.pressDialogButton("sureButton");
    EXPECT_EQ(BusyOverlay::status(), "deletingVideo");
    ASSERT_TRUE(reread(m, reads));
    EXPECT_EQ(m.s.display->frames()[from].bytes, frame(0x05, 0x0100));
    EXPECT_TRUE(m.s.display->state().library.isEmpty());
    EXPECT_TRUE(m.dialogTexts("libraryName_%1").isEmpty());
    EXPECT_EQ(toasts.messages(), QStringList{"deleteVideoSuccess"});

    // A re-read that fails keeps the shown list.
    m.s.display->state().library = {"back.mp4;1M"};
    m.s.display->addFault(fake::FakeFault::silence(), 0x0B);
    m.tapInDialog("libraryRefresh");
    EXPECT_EQ(BusyOverlay::status(), "loading");
    // A failed refresh has its own key; a failed opening read reports videoListDataAqFailed
    // instead.
    ASSERT_TRUE(waitUntil([&] { return toasts.has("dataAqFailed"); }, 10000));
    EXPECT_TRUE(m.dialogTexts("libraryName_%1").isEmpty());
    // The fault was used up by the read before, so this refresh gets its answer.
    m.tapInDialog("libraryRefresh");
    ASSERT_TRUE(waitUntil([&] { return m.dialogTexts("libraryName_%1") == QStringList{"back.mp4"}; }, 10000));
}

TEST_F(VideoLibraryTest, WorkStartedFromTheDialogFinishesAfterItClosed) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {}, 0, threeVideos);
    m.open();
    openLibrary(m);
    // The answer is held back for 300 ms, which leaves time to close the dialog while the delete
    // is still pending.
    m.s.display->addFault(fake::FakeFault::late(300), 0x04);
    m.tapInDialog("libraryDelete_0");
    const int reads = m.libraryReads();
    m.s.pressDialogButton("sureButton");
    m.tapInDialog("libraryBack");
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return toasts.has("deleteVideoSuccess"); }, 10000));
    ASSERT_TRUE(reread(m, reads));
    EXPECT_EQ(m.s.display->state().library, QStringList({"nosize.mp4", "logo.mp4;4M"}));
    // The late answer and the re-read must not bring the dialog back.
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);

    // Closed by a click outside while the clear is pending: the same.
    openLibrary(m);
    m.s.display->addFault(fake::FakeFault::late(300), 0x05);
    m.tapInDialog("libraryClear");
    m.s.pressDialogButton("sureButton");
    Navigator::instance().back();
    // The recorder still holds the toast of the first delete, so has() would be true at once; only
    // the count shows that the clear has finished.
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().count("deleteVideoSuccess") == 2; }, 10000));
    EXPECT_TRUE(m.s.display->state().library.isEmpty());
}

// Adding goes through the media upload flow with the library as the list of names
// already there; the library is read again about 2.5 s after the last file.
TEST_F(VideoLibraryTest, AddUploadsThroughTheFlowAndReadsTheLibraryAgain) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {}, 0, {"intro.mp4;12M"});
    m.open();
    openLibrary(m);
    const QString clip = clips.video("clip.mov");
    // One pick for each outcome: intro.mov would be stored as intro.mp4 and clashes, notes.txt is
    // no supported type, and fresh.mov is converted and uploaded as fresh.mp4. Queued before the
    // tap that opens the picker.
    platform.filePicker->answers.push_back({
        PickedFile{"intro.mov", clip, QFileInfo(clip).size()},  // lands on intro.mp4: in the library
        PickedFile{"notes.txt", clips.bytes("notes.txt", "x"), 1},
        PickedFile{"fresh.mov", clips.video("fresh.mov"), QFileInfo(clip).size()},
    });
    const int reads = m.libraryReads();
    m.tapInDialog("libraryAdd");
    // The long limit allows for the conversion of a video; on failure the toasts so far are
    // printed to show how far the flow got.
    ASSERT_TRUE(waitUntil([&] { return toasts.has("uploadSuccess"); }, 60000))
        << toasts.messages().join(", ").toStdString();
    const qint64 uploadedAt = toasts.find("uploadSuccess")->atMs;
    ASSERT_TRUE(waitUntil([&] { return m.libraryReads() > reads; }, 10000));
    // 2400 leaves 100 ms of slack under the 2.5 s delay.
    EXPECT_GE(m.lastFrame(0x0B, 0x0300)->atMs - uploadedAt, 2400);
    EXPECT_TRUE(m.idle());
    EXPECT_EQ(platform.filePicker->lastTitle, "plzSelectFile");
    // The toasts follow the order of the picks, and the two rejected files do not stop the third.
    EXPECT_EQ(toasts.messages(),
              QStringList({"fileNameRepeat", "notSupportFile", "transcodeSuccessUploadFile", "uploadSuccess"}));
    ASSERT_EQ(m.s.upload.uploads().size(), 1);
    EXPECT_EQ(m.s.upload.uploads()[0].name, "fresh.mp4");
    // The read being counted does not mean that its rows are on screen yet, so the rows are waited
    // for separately.
    ASSERT_TRUE(waitUntil([&] { return m.dialogTexts("libraryName_%1").size() == 2; }, 10000));
    EXPECT_EQ(m.dialogTexts("libraryName_%1"), QStringList({"intro.mp4", "fresh.mp4"}));
}

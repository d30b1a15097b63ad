// The media upload flow of the play list screen: the tests each picked file meets,
// conversion by the real ffmpeg, upload to the fake display's upload link, and the
// one refresh after the last file.
#include "play_list_support.h"

#include "support/manual_delays.h"
#include "transcode/transcode_manager.h"

#include <QFileInfo>
#include <QTest>
#include <QRegularExpression>

using namespace playlist_test;

namespace {
// Fixture for the upload runs. A test opens a local Screen, queues the picker's answer with
// pick(), taps "add" through runFlow() or by hand, and ends in refreshAfterTheRun(), which moves
// the manual clock. The Screen is a local of the test body, so it is gone before TearDown and
// before these members are destroyed.
class PlayListUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadKeyTable(screenKeys());
        GlobalConfig::ffmpegPath = Clips::ffmpeg();
    }
    // The path is a global that outlives the fixture, so it is cleared here to keep the next test
    // from inheriting this one's ffmpeg.
    void TearDown() override { GlobalConfig::ffmpegPath.clear(); }

    // The size the picker reports may differ from the size on disk. A test can thus claim 2 GiB +
    // 1 bytes for a tiny clip and reach the size limit without writing a huge file.
    PickedFile picked(const QString& name, const QString& path, std::optional<qint64> size = std::nullopt) {
        return PickedFile{name, path, size ? *size : QFileInfo(path).size()};
    }
    // Queues one answer for the fake picker, so it must be called before "addButton" is tapped.
    void pick(const QList<PickedFile>& files) { platform.filePicker->answers.push_back(files); }
    // Runs the flow from the "add" button to the refresh that follows the last file.
    void runFlow(Screen& s, int listReadsBefore, int timeoutMs = 60000) {
        s.tap("addButton");
        // The asked-for refresh is what marks the end of the run. Right after the tap the screen
        // may not be busy yet and the overlay not up yet, so those two conditions alone could hold
        // before the first file is taken.
        ASSERT_TRUE(waitUntil([&] { return !refreshes().isEmpty() && !s.busy() && !BusyOverlay::isShowing(); },
                              timeoutMs))
            << "toasts so far: " << toasts.messages().join(", ").toStdString();
        refreshAfterTheRun(s, listReadsBefore);
    }
    // One refresh for the whole run, asked for after the last file's result, reading
    // the list only once its delay has passed.
    void refreshAfterTheRun(Screen& s, int listReadsBefore) {
        const int delay = PlayListViewModel::refreshAfterUploadMs;
        ASSERT_TRUE(waitUntil([&] { return !refreshes().isEmpty(); }, 10000)) << "no refresh asked for";
        // Settling first gives a wrongly repeated request time to appear before the count is
        // checked.
        s.settle();
        ASSERT_EQ(refreshes().size(), 1);
        // The other checks use the constant itself and would follow any change to it; this one
        // pins its value.
        EXPECT_EQ(delay, 1500);
        if (!toasts.list.isEmpty()) {
            // Equal times pass, since the manual clock need not move between the last toast and
            // the request. The guard around it matters because last() must not be called on an
            // empty list.
            EXPECT_GE(refreshes()[0].atMs, toasts.list.last().atMs) << "asked before the last file's result";
        }
        EXPECT_EQ(s.listReads(), listReadsBefore) << "read before the delay";
        // Stops 1 ms short: with a delay of 1500 the clock moves 1499, and turn() lets anything
        // already due run. No read may have happened yet. The last 1 ms below then makes the
        // refresh due.
        delays.advance(delay - 1);
        turn();
        EXPECT_EQ(s.listReads(), listReadsBefore) << "read before the delay";
        delays.advance(1);
        ASSERT_TRUE(waitUntil([&] { return s.listReads() > listReadsBefore && !s.busy(); }, 10000)) << "the refresh";
        s.settle();
    }
    // Picks the refresh out of the recorded delays by its length and by the application object as
    // its context, so a delay that differs in either is not counted.
    QList<ManualDelays::Asked> refreshes() const {
        return delays.asked(PlayListViewModel::refreshAfterUploadMs, QCoreApplication::instance());
    }
    static QStringList uploadedNames(const Screen& s) {
        QStringList names;
        for (const ReceivedUpload& u : s.upload.uploads()) names.append(u.name);
        return names;
    }
    static QString output(const QString& name) { return TranscodeManager::outputFolder() + "/" + name; }

    FakePlatform platform;
    ToastRecorder toasts;
    ManualDelays delays;
    Clips clips;
};

// 2 x 1024 x 1024 x 1024, one more than a 32-bit int can hold. As a qint64 it also keeps 3 *
// twoGiB, 6442450944, from overflowing.
constexpr qint64 twoGiB = 2147483648LL;
}  // namespace

TEST_F(PlayListUploadTest, ThreeFilesWithTheSecondRefusedAreHandledInTurnAndReadOnce) {
    Screen s;
    s.open();
    pick({picked("one.mov", clips.video("one.mov")), picked("two.txt", clips.bytes("two.txt", "text")),
          picked("three.avi", clips.video("three.avi"))});
    // Counted after open() and before the tap, so the reads made while opening the screen are not
    // taken for the refresh.
    const int reads = s.listReads();
    runFlow(s, reads);
    EXPECT_EQ(platform.filePicker->lastTitle, "plzSelectFile");
    EXPECT_TRUE(platform.filePicker->lastMultiple);

    EXPECT_EQ(toasts.messages(), QStringList({"transcodeSuccessUploadFile", "uploadSuccess", "notSupportFile",
                                              "transcodeSuccessUploadFile", "uploadSuccess"}));
    const QList<bool> success = {true, true, false, true, true};
    // The message check above does not stop the test when it fails, so the loop is bounded by both
    // lists to keep a short toast list from being indexed past its end.
    for (int i = 0; i < toasts.list.size() && i < success.size(); ++i) EXPECT_EQ(toasts.list[i].success, success[i]);

    // An ASSERT, because the lines below index the first two uploads.
    ASSERT_EQ(uploadedNames(s), QStringList({"one.mp4", "three.mp4"}));
    EXPECT_EQ(s.upload.uploads()[0].data, readAll(output("one.mp4")));
    EXPECT_EQ(s.upload.uploads()[1].data, readAll(output("three.mp4")));
    EXPECT_FALSE(s.upload.uploads()[0].data.isEmpty());
    for (const ReceivedUpload& u : s.upload.uploads()) EXPECT_TRUE(u.complete()) << u.problem.toStdString();

    // The refresh reads the list, then the configuration.
    ASSERT_EQ(s.listReads(), reads + 1);
    EXPECT_EQ(s.codesFrom(s.frameCount() - 2), QList<quint8>({0x0B, 0x0A}));
}

// Every test a file meets, in one run, in the order the files were picked.
TEST_F(PlayListUploadTest, EachPickedFileMeetsItsTests) {
    // Both names are already on the display, yet they fare differently: demo1.mp4 is refused as a
    // repeat, while firmware.bin goes up again.
    Screen s(QStringLiteral("Orvanta_KE51_0001"), {"demo1.mp4,12M,1", "firmware.bin,1M,1"});
    s.open();
    const QByteArray firmware(70000, 'F');
    const QString clip = clips.video("clip.mov");
    // The entries refused by name or size share one clip, as they never reach the converter. x.avi
    // is refused although the display's list is not read again until the run is over, so the
    // repeat cannot have been found through a fresh list.
    pick({
        picked("demo1.mov", clip),                                         // lands on demo1.mp4: in the list
        picked("Demo1.mp4", clips.video("Demo1.mp4")),                     // names differ in case: uploaded
        picked("x.mov", clips.video("x.mov")),                             // uploaded as x.mp4
        picked("x.avi", clips.video("x.avi")),                             // x.mp4 again in this run
        picked("a,b.mov", clip),                                           // a comma cannot be a field
        picked("two\nlines.mov", clip),                                    // nor a line break
        picked("big.mov", clip, twoGiB + 1),                               // over 2 GiB
        picked("exact.mov", clips.video("exact.mov"), twoGiB),             // exactly 2 GiB passes
        picked("readme.txt", clips.bytes("readme.txt", "hello")),          // not a media file
        picked("firmware.bin", clips.bytes("firmware.bin", firmware), 3 * twoGiB),  // sent as it is
    });
    runFlow(s, s.listReads(), 120000);

    // Ten files give 13 toasts: six refusals with one each, three converted files with two each,
    // and the update file with one, having no conversion to report.
    EXPECT_EQ(toasts.messages(),
              QStringList({"fileNameRepeat",                                  // demo1.mov
                           "transcodeSuccessUploadFile", "uploadSuccess",     // Demo1.mp4
                           "transcodeSuccessUploadFile", "uploadSuccess",     // x.mov
                           "fileNameRepeat",                                  // x.avi
                           "fileNameIllegal", "fileNameIllegal",              // a,b.mov and two\nlines.mov
                           "fileNotThan2G",                                   // big.mov
                           "transcodeSuccessUploadFile", "uploadSuccess",     // exact.mov
                           "notSupportFile",                                  // readme.txt
                           "uploadSuccess"}));                                // firmware.bin
    ASSERT_EQ(uploadedNames(s), QStringList({"Demo1.mp4", "x.mp4", "exact.mp4", "firmware.bin"}));
    EXPECT_EQ(s.upload.uploads()[3].data, firmware) << "an update file goes up unconverted";
    // These are the names a conversion would have written. Their absence shows that the update
    // file skipped the converter and that the refused files were stopped before it.
    EXPECT_FALSE(QFile::exists(output("firmware.mp4")));
    EXPECT_FALSE(QFile::exists(output("big.mp4")));
    EXPECT_FALSE(QFile::exists(output("a,b.mp4")));
}

TEST_F(PlayListUploadTest, FailedConversionsAndUploadsGoOnWithTheNextFile) {
    Screen s;
    s.open();
    // The two files fail at different stages: broken.mp4 is 4000 bytes of 'x' and fails in the
    // converter, while fine.mov converts and is then refused by the display.
    s.upload.refuse();
    pick({picked("broken.mp4", clips.bytes("broken.mp4", QByteArray(4000, 'x'))),
          picked("fine.mov", clips.video("fine.mov"))});
    const int reads = s.listReads();
    runFlow(s, reads);
    const QStringList messages = toasts.messages();
    const qsizetype failed = messages.indexOf("transcodeFail");
    ASSERT_GE(failed, 0) << messages.join(", ").toStdString();
    // What follows the failed conversion (the converter may add a toast of its own).
    EXPECT_EQ(messages.mid(messages.indexOf("transcodeSuccessUploadFile")),
              QStringList({"transcodeSuccessUploadFile", "uploadFail"}));
    // A missing success toast gives -1, which fails here too, because failed is at least 0 by now.
    EXPECT_LT(failed, messages.indexOf("transcodeSuccessUploadFile"));
    EXPECT_FALSE(toasts.find("uploadFail")->success);
    EXPECT_EQ(s.listReads(), reads + 1);
}

TEST_F(PlayListUploadTest, UpdateFilesShowTheUploadProgress) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"), {"rendo_stream,1M,1"});
    s.open();
    const QByteArray program(6 * 1024 * 1024, 'P');
    s.upload.readSlowly(64 * 1024, 10);
    s.upload.keepData(true);
    pick({picked("rendo_stream", clips.bytes("rendo_stream", program))});
    s.tap("addButton");
    // Anchored at both ends and limited to whole percents: "uploading:47%" matches,
    // "uploading:47.5%" does not.
    static const QRegularExpression progressText(QStringLiteral("^uploading:(\\d+)%$"));
    QStringList seen;
    // The condition doubles as a sampler: each poll notes a progress text not seen before. Which
    // percents are caught depends on timing, so only their form is checked, and the slow reader
    // keeps the upload long enough to catch some.
    ASSERT_TRUE(waitUntil([&] {
        if (BusyOverlay::isShowing() && BusyOverlay::isProgress() && !seen.contains(BusyOverlay::status()))
            seen.append(BusyOverlay::status());
        return toasts.has("uploadSuccess");
    }, 60000));
    ASSERT_FALSE(seen.isEmpty());
    // The success toast may show before the fake display has recorded the upload, so the record is
    // waited for separately.
    ASSERT_TRUE(waitUntil([&] { return !s.upload.uploads().isEmpty(); }));
    for (const QString& text : seen) {
        const auto m = progressText.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    }
    EXPECT_EQ(toasts.messages(), QStringList{"uploadSuccess"});
    ASSERT_EQ(uploadedNames(s), QStringList{"rendo_stream"});
    EXPECT_EQ(s.upload.uploads()[0].data, program);
    EXPECT_FALSE(BusyOverlay::isShowing());
    refreshAfterTheRun(s, s.listReads());
}

namespace {
// Counts how often a widget is hidden and shown again.
struct VisibilityCount : QObject {
    int hides = 0;
    int shows = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) ++hides;
        if (e->type() == QEvent::Show) ++shows;
        // False passes the event on, so counting does not alter how the overlay hides or shows.
        return false;
    }
};
}  // namespace

TEST_F(PlayListUploadTest, OneOverlayStaysUpFromTheFirstFileToTheLast) {
    Screen s;
    s.open();
    pick({picked("one.mov", clips.video("one.mov")), picked("two.avi", clips.video("two.avi")),
          picked("three.mkv", clips.video("three.mkv"))});
    s.tap("addButton");
    ASSERT_TRUE(waitUntil([] { return BusyOverlay::isShowing(); }));
    // A QPointer turns null if the overlay is deleted, so a replacement is still noticed as a
    // different widget in the loop below.
    QPointer<QWidget> overlay = BusyOverlay::widget();
    ASSERT_NE(overlay, nullptr);
    VisibilityCount count;
    // Installed once the overlay is up, so its first showing is not counted and the expected
    // number of shows is 0.
    overlay->installEventFilter(&count);
    QStringList transcodePercents;
    int widgetChanges = 0;
    ASSERT_TRUE(waitUntil([&] {
        if (BusyOverlay::isShowing() && BusyOverlay::widget() != overlay) ++widgetChanges;
        if (BusyOverlay::status().startsWith("transcoding:")) transcodePercents.append(BusyOverlay::status());
        // The upload count is needed: without it, an overlay that wrongly went down between two
        // files would end the wait early.
        return s.upload.uploads().size() == 3 && !BusyOverlay::isShowing();
    }, 60000)) << toasts.messages().join(", ").toStdString();
    EXPECT_EQ(count.hides, 1) << "hidden once, after the last file";
    EXPECT_EQ(count.shows, 0) << "never shown again in between";
    EXPECT_EQ(widgetChanges, 0);
    EXPECT_EQ(toasts.messages(), QStringList({"transcodeSuccessUploadFile", "uploadSuccess", "transcodeSuccessUploadFile",
                                              "uploadSuccess", "transcodeSuccessUploadFile", "uploadSuccess"}));
    EXPECT_FALSE(transcodePercents.isEmpty()) << "the conversion shows its percent";
    refreshAfterTheRun(s, s.listReads());
}

// A cancel (the button or Escape) ends the run where it is: the upload's link is
// closed, no later file is taken, and the one message is "cancelled".
TEST_F(PlayListUploadTest, CancelDuringAnUploadClosesItsLinkAndEndsTheRun) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"), {"rendo_stream,1M,1"});
    s.open();
    s.upload.readSlowly(16 * 1024, 10);
    const QByteArray program(4 * 1024 * 1024, 'P');
    pick({picked("rendo_stream", clips.bytes("rendo_stream", program)),
          picked("rendo_stream2", clips.bytes("rendo_stream2", program)),
          picked("rendo_stream3", clips.bytes("rendo_stream3", program))});
    const int reads = s.listReads();
    s.tap("addButton");
    // Waits until more than a tenth of the first 4 MiB file has gone, so the cancel surely lands
    // in the middle of an upload and not before it starts.
    ASSERT_TRUE(waitUntil([] { return BusyOverlay::isProgress() && BusyOverlay::progress() > 0.1; }, 30000));
    ASSERT_TRUE(BusyOverlay::canCancel());
    QTest::keyClick(BusyOverlay::widget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !BusyOverlay::isShowing() && !refreshes().isEmpty(); }, 10000));
    // The display may record the broken-off upload a little after the overlay closes; the check of
    // uploads()[0] below needs that entry.
    ASSERT_TRUE(waitUntil([&] { return !s.upload.uploads().isEmpty(); }));
    EXPECT_EQ(toasts.messages(), QStringList{"cancelled"}) << "no failure toast";
    EXPECT_EQ(s.upload.connectionCount(), 1) << "no later file";
    EXPECT_FALSE(s.upload.uploads()[0].complete());
    refreshAfterTheRun(s, reads);
}

TEST_F(PlayListUploadTest, CancelDuringAConversionLeavesNoOutput) {
    Screen s;
    s.open();
    QProcess make;
    const QString longClip = clips.path("long.mov");
    // Thirty seconds at 30 frames per second make 900 frames, enough work for the cancel to arrive
    // while the conversion is still running.
    make.start(Clips::ffmpeg(), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=30",
                                 "-c:v", "mpeg4", longClip});
    ASSERT_TRUE(make.waitForFinished(60000));
    pick({picked("long.mov", longClip), picked("next.mov", clips.video("next.mov"))});
    const int reads = s.listReads();
    s.tap("addButton");
    ASSERT_TRUE(waitUntil([] { return BusyOverlay::status().startsWith("transcoding:"); }, 30000));
    // The output must exist before the cancel. Otherwise its absence afterwards would prove
    // nothing about removal, since it might never have been written.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(output("long.mp4")); }, 30000));
    // Cancels through the button, where the upload test uses Escape, so both ways are covered.
    auto* cancel = BusyOverlay::widget()->findChild<QPushButton*>("busyOverlayCancel");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(waitUntil([&] { return !BusyOverlay::isShowing() && !refreshes().isEmpty(); }, 30000));
    EXPECT_EQ(toasts.messages(), QStringList{"cancelled"});
    EXPECT_FALSE(QFile::exists(output("long.mp4"))) << "the half-written conversion is removed";
    EXPECT_FALSE(QFile::exists(output("next.mp4"))) << "no later file";
    EXPECT_EQ(s.upload.connectionCount(), 0);
    refreshAfterTheRun(s, reads);
}

TEST_F(PlayListUploadTest, PickingNothingChangesNothing) {
    Screen s;
    s.open();
    pick({});
    const int frames = s.frameCount();
    s.tap("addButton");
    // An empty pick leaves nothing visible to wait for, so the picker's own count of answers is
    // used. turn() then lets the screen react before the checks that nothing happened.
    ASSERT_TRUE(waitUntil([&] { return platform.filePicker->answered == 1; }));
    turn();
    EXPECT_TRUE(refreshes().isEmpty()) << "no refresh";
    EXPECT_EQ(s.frameCount(), frames);
    EXPECT_TRUE(toasts.list.isEmpty());
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_EQ(s.upload.connectionCount(), 0);
}

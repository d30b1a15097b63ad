// A conversion's percent read from ffmpeg's own progress output, and cancelling a
// conversion or a union cut with the real ffmpeg on small generated clips.
#include "transcode/ffmpeg_progress.h"
#include "transcode/transcode_manager.h"
#include "transcode_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace transcode_testing;
using testing_support::waitUntil;

// Durations come back in seconds: 1 minute and 2.50 seconds give 62.5, which a double holds
// exactly, so plain equality works. Written times come back in whole microseconds.
TEST(FfmpegProgressLines, DurationAndWrittenTime) {
    EXPECT_EQ(FfmpegProgress::durationOfLine("  Duration: 00:01:02.50, start: 0.000000, bitrate: 46 kb/s"), 62.5);
    EXPECT_EQ(FfmpegProgress::durationOfLine("  Duration: 01:00:00.00, start: 0"), 3600.0);
    EXPECT_EQ(FfmpegProgress::durationOfLine("  Duration: N/A, bitrate: N/A"), std::nullopt);
    EXPECT_EQ(FfmpegProgress::durationOfLine("    title           : Duration: 00:00:09.00"), std::nullopt)
        << "metadata is not the description";
    EXPECT_EQ(FfmpegProgress::outTimeOfLine("out_time_us=1700098"), 1700098);
    EXPECT_EQ(FfmpegProgress::outTimeOfLine("out_time_ms=1700098"), 1700098) << "microseconds too";
    // The clock form is converted to the same unit: 1.500000 seconds are 1500000 microseconds.
    EXPECT_EQ(FfmpegProgress::outTimeOfLine("out_time=00:00:01.500000"), 1500000);
    // A value that isn't known yet gives no result rather than 0, which would read as a real
    // position.
    EXPECT_EQ(FfmpegProgress::outTimeOfLine("out_time_us=N/A"), std::nullopt);
    EXPECT_EQ(FfmpegProgress::outTimeOfLine("total_size=3515"), std::nullopt);
}

// First row, with a length of 10 s: 2500000 microseconds give 25, and the same time under the
// other key adds nothing. The full 10 s would be 100 but is held at 99, because only
// "progress=end" may report 100.
TEST(FfmpegProgressLines, PercentRisesOnceEachAndWaitsForTheEnd) {
    struct Case {
        const char* what;
        // The arguments matter because "-t 5" overrides the length ffmpeg reports. Against 5 s,
        // 1000000 microseconds are 20 percent; against the picture's own 0.04 s they would be far
        // past the end.
        QStringList arguments;
        QByteArray stderrText;
        // Chunks break inside words and numbers: "2500" and "000" must be joined to 2500000 before
        // the line is read.
        QList<QByteArray> stdoutChunks;
        // The exact calls in order, so a repeated or falling percent fails the row. In the last
        // one 2 of 4 s give 50, and the later 1 s would give 25 and is dropped.
        QList<int> expected;
    } cases[] = {
        {"against the source's length, split anywhere",
         {"-i", "x"},
         "Input #0\n  Duration: 00:00:10.00, start: 0.0\n",
         {"out_time_us=0\nprogress=cont", "inue\nout_time_us=2500", "000\nout_time_ms=2500000\nout_time_us=10000000\n",
          "progress=end\n"},
         {0, 25, 99, 100}},
        {"a fixed length (a picture made into a five second video)",
         {"-loop", "1", "-i", "x", "-t", "5", "out"},
         "  Duration: 00:00:00.04, start: 0\n",
         {"out_time_us=1000000\n", "out_time_us=4000000\n", "progress=end\n"},
         {20, 80, 100}},
        {"no length known: only the end",
         {"-i", "x"},
         "  Duration: N/A\n",
         {"out_time_us=1000000\n", "progress=end\n"},
         {100}},
        {"time never goes back",
         {"-i", "x"},
         "  Duration: 00:00:04.00\r",
         {"out_time_us=2000000\r\nout_time_us=1000000\r\n"},
         {50}},
    };
    for (const Case& c : cases) {
        QList<int> seen;
        // The callback writes into `seen` by reference, so the list is declared before the object
        // that calls it and outlives it.
        FfmpegProgress progress(c.arguments, [&seen](int p) { seen.append(p); });
        // The length arrives on stderr and must be known before the first time on stdout can be
        // turned into a percent.
        progress.feedStderr(c.stderrText);
        for (const QByteArray& chunk : c.stdoutChunks) progress.feedStdout(chunk);
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

namespace {
class TranscodeProgress : public TranscodeFixture {
protected:
    // A clip that takes ffmpeg a while to convert (seconds, not milliseconds).
    QString makeLongVideo(const QString& name) {
        // 30 seconds at 30 frames per second are 900 frames to convert, which leaves time to
        // cancel in the middle.
        return make(name, {"testsrc=size=320x240:rate=30:duration=30"}, {"-c:v", "mpeg4", "-q:v", "5"});
    }
    // Hidden files are listed too, so a partial output under a dotted name would not go unnoticed.
    QStringList outputs() const {
        return QDir(TranscodeManager::outputFolder()).entryList(QDir::Files | QDir::Hidden);
    }
    // Sets only the resolution; the single number becomes "-s 512x512" in the argument list.
    static DeviceInfo plain() {
        DeviceInfo d;
        d.resolution = QStringLiteral("512");
        return d;
    }
};
}  // namespace

TEST_F(TranscodeProgress, PercentsRiseAndEndAt100BeforeTheAnswer) {
    // The two inputs take their length from different places: the clip from its own 2 seconds, the
    // picture from the "-t 5" of its argument list.
    for (const QString& input : {make("two.mov", {"testsrc=size=96x64:rate=10:duration=2"}, {"-c:v", "mpeg4"}),
                                 makePicture("still.png")}) {
        SCOPED_TRACE(input.toStdString());
        QList<int> percents;
        int calls = 0;
        bool ok = false;
        // Starts at -1, which no count of percents can equal, so a missing answer can't pass for a
        // right one.
        int percentsAtAnswer = -1;
        // The callbacks hold references to the locals of this pass and run later, from the event
        // loop. The pass must not end before the answer has come.
        TranscodeManager::transcode(
            input,
            [&](bool good, std::optional<FileModel>) {
                ++calls;
                ok = good;
                percentsAtAnswer = int(percents.size());
            },
            plain(), [&](int p) { percents.append(p); });
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }, 90000));
        // Lets through whatever is still queued, so a second answer or a late percent is counted
        // before the checks.
        testing_support::drainQueued();
        EXPECT_TRUE(ok);
        EXPECT_EQ(calls, 1);
        ASSERT_GE(percents.size(), 2) << "more than the end";
        EXPECT_EQ(percents.last(), 100);
        EXPECT_EQ(percentsAtAnswer, percents.size()) << "nothing after the answer";
        // Strictly rising: an equal neighbour fails as well as a smaller one.
        for (qsizetype i = 1; i < percents.size(); ++i) EXPECT_LT(percents[i - 1], percents[i]);
        EXPECT_LT(percents.first(), 100);
    }
}

// A cancelled conversion still answers exactly once, with no success, no file and no toast, and
// takes its partial output away.
TEST_F(TranscodeProgress, CancelStopsFfmpegAndLeavesNoOutput) {
    const QString input = makeLongVideo("long.mov");
    // Cancelled while ffmpeg writes, and before it starts.
    for (bool early : {false, true}) {
        SCOPED_TRACE(early ? "before the start" : "while writing");
        toasts.clear();
        // A new one for each pass, since the pass before has already cancelled its own.
        Cancellation cancel = Cancellation::make();
        if (early) cancel.cancel();
        int calls = 0;
        // Starts as true, so the false expected below can only come from the answer.
        bool ok = true;
        QList<int> percents;
        TranscodeManager::transcode(
            input,
            [&](bool good, std::optional<FileModel> file) {
                ++calls;
                // Folds two checks into one flag: it turns true for a reported success and also
                // for a failure that still carries a file.
                ok = good || file.has_value();
            },
            plain(), [&](int p) { percents.append(p); }, cancel);
        if (!early) {
            // Waits for a percent and for the output file, which together show that ffmpeg is in
            // the middle of writing. Without that, the empty folder checked later would prove
            // nothing.
            ASSERT_TRUE(waitUntil([&] { return !percents.isEmpty() && QFile::exists(outputPath("long.mp4")); }, 30000));
            cancel.cancel();
        }
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }, 30000));
        testing_support::drainQueued();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(toasts.empty()) << "a cancel is no failure";
        EXPECT_TRUE(outputs().isEmpty()) << outputs().join(", ").toStdString();
        // The pass cancelled before the start may have no percent at all, and last() needs an
        // element.
        if (!percents.isEmpty()) {
            EXPECT_LT(percents.last(), 100);
        }
    }
}

TEST_F(TranscodeProgress, CancelledCutEmptiesItsWorkFolder) {
    const QString input = makeLongVideo("wall.mov");
    DeviceInfo host = DeviceInfo::getDeviceInfoByWifiName("Orvanta_ke54_a");
    Cancellation cancel = Cancellation::make();
    int calls = 0;
    bool ok = true;
    // A marker that must be overwritten: the empty message checked later has to come from the
    // answer itself.
    QString message = "unset";
    QList<int> progress;
    // Mind the argument order: the columns come third and the rows only after the result callback,
    // so this is a wall of 1 row and 2 columns.
    TranscodeManager::unionCutTransCode(
        input, host.bitRate, 2, host.pixelSize, [&](int p) { progress.append(p); }, host.resolution,
        [&](bool good, const QString& m, const TranscodeManager::UnionTiles&) {
            ++calls;
            ok = good;
            message = m;
        },
        1, "hall", cancel);
    const QString folder = TranscodeManager::unionWorkFolder("hall", 1, 2);
    auto files = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };
    ASSERT_TRUE(waitUntil([&] { return !files().isEmpty(); }, 30000)) << "the first tile is written";
    // Copied directly before cancel(), with no waiting in between, so a percent that arrives later
    // shows up as a difference.
    const QList<int> before = progress;
    cancel.cancel();
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }, 30000));
    testing_support::drainQueued();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ok);
    // The empty message is what tells a cancel from a failed cut, whose answer says what went
    // wrong.
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(files().isEmpty()) << files().join(", ").toStdString();
    EXPECT_EQ(progress, before) << "the cut's progress stops with the cancel";
}

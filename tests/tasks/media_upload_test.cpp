// MediaUpload, the command line's way and the play list's: files converted by the real
// ffmpeg for each display and sent to fake displays' upload links on loopback.
#include "tasks/media_upload.h"
#include "task_support.h"
#include "transcode/transcode_manager.h"

using namespace task_test;

namespace {

// What a run told its callbacks, in order of arrival. `done` stays empty until the final answer,
// which is what waitDone polls for; a repeated answer would overwrite it unseen, so doneCalls
// counts them.
struct Recorded {
    QList<MediaUpload::Progress> progress;
    QList<MediaUpload::FileResult> files;
    std::optional<QList<MediaUpload::DisplayResult>> done;
    int doneCalls = 0;

    // The percents of one stage on one display, in order.
    QList<int> percents(const QString& display, MediaUpload::Stage stage) const {
        // Reports with a negative percent are left out, so neighbours in the result can be
        // compared and last() is a real percent.
        QList<int> out;
        for (const auto& p : progress) {
            if (p.display == display && p.stage == stage && p.percent >= 0) out.append(p.percent);
        }
        return out;
    }
};

class MediaUploadTest : public TaskFixture {
protected:
    // Any onFile a test puts into `options` is replaced here, so tests read the file results from
    // `rec`. The callbacks hold `this`, which means a test has to wait for the answer before the
    // fixture goes away.
    void run(const QList<FileModel>& files, const QList<std::shared_ptr<HoloDevice>>& displays,
             MediaUpload::Options options = {}) {
        options.onFile = [this](const MediaUpload::FileResult& r) { rec.files.append(r); };
        MediaUpload::run(files, displays, std::move(options),
                         [this](const MediaUpload::Progress& p) { rec.progress.append(p); },
                         [this](const QList<MediaUpload::DisplayResult>& r) {
                             rec.done = r;
                             ++rec.doneCalls;
                         });
    }
    // Gives false when `ms` runs out, so callers assert on it before they read *rec.done.
    bool waitDone(int ms = 60000) { return waitUntil([this] { return rec.done.has_value(); }, ms); }

    Recorded rec;
};

// Equal neighbours pass: {0, 40, 40, 100} is rising, {0, 40, 30} is not. An empty list passes too,
// which is why the test checks for emptiness first.
bool rising(const QList<int>& values) {
    for (int i = 1; i < values.size(); ++i) {
        if (values[i] < values[i - 1]) return false;
    }
    return true;
}

}  // namespace

TEST_F(MediaUploadTest, TwoDisplaysEachReceiveTheConvertedFileWithProgressTo100) {
    FakeUploadServer& a = addDisplay("127.0.0.41");
    FakeUploadServer& b = addDisplay("127.0.0.42");
    const QString nameA = QStringLiteral("Orvanta_KE51_0001"), nameB = QStringLiteral("Orvanta_KE51_0002");
    run({clip("clip.mov")}, {deviceAt("127.0.0.41", nameA), deviceAt("127.0.0.42", nameB)});
    ASSERT_TRUE(waitDone()) << messages.keysOrTexts().join(", ").toStdString();
    // What is still queued after the answer is let through first, so a second answer or a late
    // message would show in the counts below.
    drainQueued();

    EXPECT_EQ(rec.doneCalls, 1);
    ASSERT_EQ(rec.done->size(), 2);
    for (int i = 0; i < 2; ++i) {
        const MediaUpload::DisplayResult& r = rec.done->at(i);
        EXPECT_EQ(r.display, i == 0 ? nameA : nameB);
        EXPECT_TRUE(r.response.isSuccess());
        // The source was clip.mov; the result lists the name of the converted file, the one the
        // peer received.
        EXPECT_EQ(r.response.data, QStringList{"clip.mp4"});
    }
    for (FakeUploadServer* server : {&a, &b}) {
        ASSERT_EQ(server->uploads().size(), 1);
        const ReceivedUpload& up = server->uploads().first();
        EXPECT_EQ(up.name, "clip.mp4");
        EXPECT_TRUE(up.complete()) << up.problem.toStdString();
        EXPECT_GT(up.dataBytes, 0);
        // An MP4 starts with a four-byte box size followed by the box type, so bytes 4 to 7 have
        // to read "ftyp".
        EXPECT_EQ(up.data.left(12).mid(4, 4), QByteArray("ftyp")) << "an MP4 as ffmpeg wrote it";
    }
    for (const QString& name : {nameA, nameB}) {
        SCOPED_TRACE(name.toStdString());
        const QList<int> transcoding = rec.percents(name, MediaUpload::Stage::transcoding);
        const QList<int> uploading = rec.percents(name, MediaUpload::Stage::uploading);
        ASSERT_FALSE(transcoding.isEmpty());
        ASSERT_FALSE(uploading.isEmpty());
        EXPECT_TRUE(rising(transcoding));
        EXPECT_TRUE(rising(uploading));
        EXPECT_EQ(transcoding.last(), 100);
        EXPECT_EQ(uploading.last(), 100);
    }
    // One display after the other: the second conversion starts once the first upload ended.
    int lastOfA = -1, firstOfB = -1;
    // lastOfA moves with each match while firstOfB is set once, guarded by its -1. Reports in the
    // order A A A B B give 2 and 3, and one report of B among those of A would break the
    // comparison. Both are set by now, since the percent lists above were not empty.
    for (int i = 0; i < rec.progress.size(); ++i) {
        if (rec.progress[i].display == nameA) lastOfA = i;
        if (rec.progress[i].display == nameB && firstOfB < 0) firstOfB = i;
    }
    EXPECT_LT(lastOfA, firstOfB);
    EXPECT_EQ(rec.progress.last().stage, MediaUpload::Stage::ended);
    // The pair of keys comes twice, once per display, and the pairs do not interleave, which shows
    // the same order as the progress does.
    EXPECT_EQ(messages.keysOrTexts(), QStringList({"transcodeSuccessUploadFile", "uploadSuccess",
                                                   "transcodeSuccessUploadFile", "uploadSuccess"}));
}

// Each display's outcome names the first failure of its files, and lists what it received.
TEST_F(MediaUploadTest, AFailedFileFailsItsDisplayWithItsReason) {
    addDisplay("127.0.0.43");
    FakeUploadServer& refusing = addDisplay("127.0.0.44");
    // Set before the run starts, so that the first link to this display is already refused.
    refusing.refuse();
    const QByteArray firmware(5000, 'F');
    run({clip("one.mov"), bytes("notes.txt", "text"), bytes("firmware.bin", firmware)},
        {deviceAt("127.0.0.43", "Orvanta_KE51_0003"), deviceAt("127.0.0.44", "Orvanta_KE51_0004")});
    ASSERT_TRUE(waitDone());

    ASSERT_EQ(rec.done->size(), 2);
    // Display 0 takes the first and last file and refuses the middle one: a failed file does not
    // stop the files after it. The display as a whole still counts as failed. firmware.bin keeps
    // its name, while one.mov arrives as one.mp4.
    const auto& ok = rec.done->at(0).response;
    EXPECT_FALSE(ok.isSuccess());
    EXPECT_EQ(ok.reason, FailReason::badArgument) << "the refused text file";
    EXPECT_EQ(ok.data, QStringList({"one.mp4", "firmware.bin"}));
    const auto& failed = rec.done->at(1).response;
    EXPECT_FALSE(failed.isSuccess());
    // Here file 0 already fails with noLink, so that reason stands for the display and the
    // badArgument of file 1 shows only in the file results.
    EXPECT_EQ(failed.reason, FailReason::noLink);
    EXPECT_EQ(failed.data, QStringList{});

    struct Expected {
        int file;
        bool success;
        FailReason reason;
        QString key;
    };
    // Rows follow the order of the work: files 0 to 2 of the first display, then 0 to 2 of the
    // second. The text file gives the same result on both, since it is refused for its kind and
    // not for the link.
    const QList<Expected> expected = {
        {0, true, FailReason::none, "uploadSuccess"},
        {1, false, FailReason::badArgument, "notSupportFile"},
        {2, true, FailReason::none, "uploadSuccess"},
        {0, false, FailReason::noLink, "uploadFail"},
        {1, false, FailReason::badArgument, "notSupportFile"},
        {2, false, FailReason::noLink, "uploadFail"},
    };
    // The sizes are asserted first because the loop indexes rec.files by the positions of
    // `expected`.
    ASSERT_EQ(rec.files.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.files[i].file, expected[i].file);
        EXPECT_EQ(rec.files[i].response.isSuccess(), expected[i].success);
        EXPECT_EQ(rec.files[i].response.reason, expected[i].reason);
        EXPECT_EQ(rec.files[i].messageKey, expected[i].key);
    }
}

// A cancel during the first display's conversion ends the whole run with the one
// message "cancelled": every display answers cancelled, none received anything.
TEST_F(MediaUploadTest, ACancelEndsTheRunForEveryDisplay) {
    FakeUploadServer& a = addDisplay("127.0.0.45");
    FakeUploadServer& b = addDisplay("127.0.0.46");
    MediaUpload::Options options;
    options.cancel = Cancellation::make();
    // `options` is moved into the run below, so the test keeps a copy of the handle; cancelling
    // through the copy reaches the run.
    const Cancellation cancel = options.cancel;
    // The first clip is larger than the default 64x64, which gives its conversion more work and
    // the cancel more time to land inside it.
    run({clip("one.mov", "640x480"), clip("two.mov")},
        {deviceAt("127.0.0.45", "Orvanta_KE51_0005"), deviceAt("127.0.0.46", "Orvanta_KE51_0006")},
        std::move(options));
    // Waiting for a transcoding report puts the cancel after the start of the conversion and
    // before any upload. The connection count of 0 below depends on that.
    ASSERT_TRUE(waitUntil([&] {
        return !rec.progress.isEmpty() && rec.progress.last().stage == MediaUpload::Stage::transcoding;
    }, 30000));
    cancel.cancel();
    ASSERT_TRUE(waitDone());
    drainQueued();

    ASSERT_EQ(rec.done->size(), 2);
    for (const auto& r : *rec.done) {
        EXPECT_FALSE(r.response.isSuccess());
        EXPECT_EQ(r.response.reason, FailReason::cancelled);
    }
    EXPECT_EQ(a.connectionCount() + b.connectionCount(), 0);
    EXPECT_EQ(messages.keysOrTexts(), QStringList{"cancelled"});
    EXPECT_FALSE(QFile::exists(TranscodeManager::outputFolder() + "/one.mp4")) << "the conversion's output is removed";
}

// `done` is read straight after run() without a wait, so this also requires the answer to come
// before run() returns. A display with no files succeeds; no displays at all give an empty list.
TEST_F(MediaUploadTest, NothingToDoAnswersAtOnce) {
    run({}, {deviceAt("127.0.0.47", "Orvanta_KE51_0007")});
    ASSERT_TRUE(rec.done.has_value());
    ASSERT_EQ(rec.done->size(), 1);
    EXPECT_TRUE(rec.done->first().response.isSuccess());
    // Without the reset, the first run's answer would satisfy the check on the second.
    rec = {};
    // With a display, this text file would bring "notSupportFile", as in the test above. With
    // none, no message is told.
    run({bytes("a.txt", "x")}, {});
    ASSERT_TRUE(rec.done.has_value());
    EXPECT_TRUE(rec.done->isEmpty());
    EXPECT_TRUE(messages.keysOrTexts().isEmpty());
}

// WallJob, the command line's way and the union screen's: a stored layout read by its
// name, the file converted once or cut into tiles by the real ffmpeg, and each fake
// display's upload link on loopback receiving its file.
#include "model/device_info.h"
#include "task_support.h"
#include "tasks/union_layout_file.h"
#include "tasks/wall_job.h"
#include "transcode/transcode_manager.h"

using namespace task_test;

namespace {

struct Recorded {
    QList<WallJob::Progress> progress;
    std::optional<QList<WallJob::DisplayResult>> done;
    int doneCalls = 0;

    // Conversion reports carry an empty display name, since one conversion serves the whole wall;
    // that is what the default asks for. Upload reports need the display's name.
    QList<int> percents(WallJob::Stage stage, const QString& display = QString()) const {
        QList<int> out;
        for (const auto& p : progress) {
            if (p.stage == stage && p.display == display) out.append(p.percent);
        }
        return out;
    }
};

class WallJobTest : public TaskFixture {
protected:
    // A stored layout of `rows` x `columns` fake displays on 127.0.0.<first> and up,
    // filled row by row, hosted by its first display.
    void storeLayout(const QString& name, int rows, int columns, int first) {
        UnionDataModel layout;
        layout.name = name;
        layout.rows = rows;
        layout.columns = columns;
        for (int i = 0; i < rows * columns; ++i) {
            const QString address = QStringLiteral("127.0.0.%1").arg(first + i);
            DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(QStringLiteral("Orvanta_KE54_w%1").arg(first + i));
            d.ip = address;
            // Cells count from 1. In a wall of two columns, i = 2 gives row 2, column 1.
            layout.setCell({i / columns + 1, i % columns + 1}, d);
            // wall[i] is the display of cell i, in the same row-by-row order. A second storeLayout
            // in one test appends to the list, so its displays come after those of the first.
            // addDisplay also starts the peer.
            wall.append({d.wifiName, &addDisplay(address)});
        }
        layout.host = layout.cells.first().device;
        // The asserts here leave only this function on failure; the calling test goes on.
        const UnionLayoutFile::Composed composed = UnionLayoutFile::compose(layout);
        ASSERT_TRUE(composed.ok());
        // The job is given the layout's name alone, so the file has to lie in the union data
        // folder under the file name made from that name before the job starts.
        ASSERT_TRUE(UnionLayoutFile::writeText(composed.text,
                                               GlobalConfig::unionDataPath + "/" + UnionLayoutFile::fileNameOf(name))
                        .ok);
    }
    WallJob::OnProgress onProgress() {
        return [this](const WallJob::Progress& p) { rec.progress.append(p); };
    }
    WallJob::OnDone onDone() {
        // The count is kept beside the answer because a second answer would replace the first
        // without a trace.
        return [this](const QList<WallJob::DisplayResult>& r) {
            rec.done = r;
            ++rec.doneCalls;
        };
    }
    bool waitDone(int ms = 120000) { return waitUntil([this] { return rec.done.has_value(); }, ms); }
    // The results by display name, each display once.
    QHash<QString, ResponseModel<QString>> byDisplay() const {
        // Reads *rec.done, so call it only after waitDone succeeded. A display answered twice
        // fails the test, and its later answer is the one kept.
        QHash<QString, ResponseModel<QString>> out;
        for (const auto& r : *rec.done) {
            EXPECT_FALSE(out.contains(r.display)) << r.display.toStdString();
            out.insert(r.display, r.response);
        }
        return out;
    }

    // The peer is owned by the fixture's `servers`; this only points to it.
    struct WallDisplay {
        QString name;
        FakeUploadServer* upload = nullptr;
    };
    QList<WallDisplay> wall;
    Recorded rec;
};

}  // namespace

TEST_F(WallJobTest, ACutOntoFourDisplaysGivesEachDisplayTheTileUnderItsCell) {
    storeLayout("lobby", 2, 2, 51);
    const FileModel source = clip("wide.mp4", "192x108");
    WallJob::cut("lobby", source.path, {}, onProgress(), onDone());
    ASSERT_TRUE(waitDone()) << messages.keysOrTexts().join(", ").toStdString();
    drainQueued();

    EXPECT_EQ(rec.doneCalls, 1);
    ASSERT_EQ(rec.done->size(), 4);
    // Looked up by name, so the test does not depend on the order in which the displays finish.
    const auto results = byDisplay();
    const QString folder = TranscodeManager::unionWorkFolder("lobby", 2, 2);
    for (int i = 0; i < 4; ++i) {
        const WallDisplay& d = wall[i];
        SCOPED_TRACE(d.name.toStdString());
        // For i = 2 this is wide_2_1_result.mp4: the name sent is made from the source's name and
        // the cell. The file it is read from is tile_2_1.mp4 in the work folder, so the two names
        // differ while the bytes agree.
        const QString tileName = QStringLiteral("wide_%1_%2_result.mp4").arg(i / 2 + 1).arg(i % 2 + 1);
        ASSERT_TRUE(results.contains(d.name));
        EXPECT_TRUE(results[d.name].isSuccess());
        EXPECT_EQ(results[d.name].data, tileName);
        ASSERT_EQ(d.upload->uploads().size(), 1);
        const ReceivedUpload& up = d.upload->uploads().first();
        EXPECT_EQ(up.name, tileName);
        EXPECT_TRUE(up.complete()) << up.problem.toStdString();
        // The bytes of that cell's own tile.
        QFile tile(folder + QStringLiteral("/tile_%1_%2.mp4").arg(i / 2 + 1).arg(i % 2 + 1));
        // The tiles have to be still in the work folder after the job has answered, or there is
        // nothing to compare with.
        ASSERT_TRUE(tile.open(QIODevice::ReadOnly));
        EXPECT_EQ(up.data, tile.readAll());
        EXPECT_EQ(rec.percents(WallJob::Stage::uploading, d.name).last(), 100);
    }
    const QList<int> cut = rec.percents(WallJob::Stage::converting);
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_EQ(cut.last(), 100);
    // Reports of the cut are for the wall as a whole, so they must not fall back when one tile
    // ends and another begins.
    EXPECT_TRUE(std::is_sorted(cut.begin(), cut.end()));
    EXPECT_EQ(rec.progress.last().stage, WallJob::Stage::ended);
    EXPECT_EQ(messages.keysOrTexts(), QStringList{}) << "a cut that went up says nothing more";
}

TEST_F(WallJobTest, AnUploadSendsTheOneConvertedFileToEveryDisplay) {
    storeLayout("pair", 1, 2, 55);
    // Refused before the job starts. The other display must still get its file.
    wall[1].upload->refuse();
    WallJob::upload("pair", clip("show.mov").path, {}, onProgress(), onDone());
    ASSERT_TRUE(waitDone());
    drainQueued();

    ASSERT_EQ(rec.done->size(), 2);
    const auto results = byDisplay();
    EXPECT_TRUE(results[wall[0].name].isSuccess());
    EXPECT_EQ(results[wall[0].name].data, "show.mp4");
    EXPECT_EQ(results[wall[1].name].reason, FailReason::noLink) << "a display that fails fails alone";
    ASSERT_EQ(wall[0].upload->uploads().size(), 1);
    EXPECT_EQ(wall[0].upload->uploads().first().name, "show.mp4");
    QFile converted(TranscodeManager::outputFolder() + "/show.mp4");
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    // Compared byte for byte with the file in the output folder: a whole-file upload sends the
    // conversion's result as it is, with no tile step between.
    EXPECT_EQ(wall[0].upload->uploads().first().data, converted.readAll());
    EXPECT_EQ(rec.percents(WallJob::Stage::converting).last(), 100);
}

// Where the job ends before any upload: every display answers why, once, and the
// user is told what the screen would tell.
TEST_F(WallJobTest, AJobThatSendsNothingAnswersEveryDisplay) {
    storeLayout("hall", 1, 2, 57);
    storeLayout("single", 1, 1, 59);
    // One job that ends early. `displays` is the number of answers expected; the unknown layout
    // has none, so its `reason` is never compared.
    struct Case {
        const char* what;
        bool cut;
        QString layout;
        FileModel file;
        int displays;
        FailReason reason;
        QStringList told;
        bool more = false;  // the transcoder's own text of the failure follows
    };
    // The files and clips are made while this list is built, so they all exist before the first
    // job runs.
    const QList<Case> cases = {
        {"a refused file", false, "hall", bytes("notes.txt", "text"), 2, FailReason::badArgument, {"notSupportFile"}},
        {"a file that does not convert", false, "hall", bytes("broken.mp4", "not a video"), 2, FailReason::fileError,
         {"transcodeFail"}, true},
        {"a cut of one display", true, "single", clip("one.mp4"), 1, FailReason::badArgument, {"cutGridTooSmall"}},
        {"an unknown layout", true, "nowhere", clip("two.mp4"), 0, FailReason::none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture. Without this reset, waitDone would return at once on the
        // previous case's answer, and its messages would be counted again.
        rec = {};
        messages.list.clear();
        if (c.cut) WallJob::cut(c.layout, c.file.path, {}, onProgress(), onDone());
        else WallJob::upload(c.layout, c.file.path, {}, onProgress(), onDone());
        ASSERT_TRUE(waitDone(30000));
        drainQueued();
        EXPECT_EQ(rec.doneCalls, 1);
        ASSERT_EQ(rec.done->size(), c.displays);
        for (const auto& r : *rec.done) EXPECT_EQ(r.response.reason, c.reason);
        const QStringList told = messages.keysOrTexts();
        // The first messages have to match exactly, then the size settles the rest. A file that
        // does not convert gives "transcodeFail" plus one text, two in all; the other cases allow
        // nothing beyond `told`.
        EXPECT_EQ(told.mid(0, c.told.size()), c.told);
        EXPECT_EQ(told.size(), c.told.size() + (c.more ? 1 : 0)) << told.join(", ").toStdString();
    }
    // Checked once after all cases, over the two displays of "hall" and the one of "single".
    for (const WallDisplay& d : wall) EXPECT_EQ(d.upload->connectionCount(), 0);
}

TEST_F(WallJobTest, ACancelDuringTheCutEndsItForEveryDisplay) {
    storeLayout("stage", 2, 2, 61);
    WallJob::Options options;
    options.cancel = Cancellation::make();
    // The test cancels through its own copy of the handle, which acts on the same job as the one
    // in `options`.
    const Cancellation cancel = options.cancel;
    WallJob::cut("stage", clip("long.mp4", "640x360").path, options, onProgress(), onDone());
    // The first report of any kind is enough: converting comes before the uploads, so the cancel
    // lands before a link is opened.
    ASSERT_TRUE(waitUntil([&] { return !rec.progress.isEmpty(); }, 30000));
    cancel.cancel();
    ASSERT_TRUE(waitDone());
    drainQueued();
    // All four displays answer although none was contacted; the job answers for the wall, not just
    // for the displays it reached.
    ASSERT_EQ(rec.done->size(), 4);
    for (const auto& r : *rec.done) EXPECT_EQ(r.response.reason, FailReason::cancelled);
    EXPECT_EQ(messages.keysOrTexts(), QStringList{"cancelled"});
    for (const WallDisplay& d : wall) EXPECT_EQ(d.upload->connectionCount(), 0);
}

// A cancel while the displays take their files closes the links still open: a display
// that has its file keeps it, one still taking it answers cancelled.
TEST_F(WallJobTest, ACancelDuringTheUploadsClosesTheLinksStillOpen) {
    storeLayout("booth", 1, 2, 63);
    wall[1].upload->stopReadingAfter(0);  // a display that takes nothing
    WallJob::Options options;
    options.cancel = Cancellation::make();
    const Cancellation cancel = options.cancel;
    WallJob::upload("booth", clip("show.mov").path, options, onProgress(), onDone());
    // Both halves are needed: the first display has its file, and the upload to the second has
    // begun. Cancelling earlier could catch the first display too, or end the job before the
    // second link is in use.
    ASSERT_TRUE(waitUntil([&] {
        return !wall[0].upload->uploads().isEmpty() && !rec.percents(WallJob::Stage::uploading, wall[1].name).isEmpty();
    }, 60000));
    // Shows that the job waits for its slowest display, and that the cancel below is what ends it.
    EXPECT_FALSE(rec.done.has_value()) << "the second display has not answered";
    cancel.cancel();
    ASSERT_TRUE(waitDone(10000));
    drainQueued();

    const auto results = byDisplay();
    // The cancel does not take back a finished upload, so the two displays of one job end with
    // different results.
    EXPECT_TRUE(results[wall[0].name].isSuccess());
    EXPECT_EQ(results[wall[1].name].reason, FailReason::cancelled);
    EXPECT_TRUE(messages.keysOrTexts().isEmpty()) << "as the progress dialog's cancel, no message";
}

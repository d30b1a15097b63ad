// The per-display chains of the union's file actions against fake displays on
// 127.0.0.N: uploading a file to each display, and putting up and taking down the
// screen-correction picture, one failing step at a time while another display
// completes beside it.
#include "pages/union/screen_correction.h"
#include "tasks/union_file_upload.h"
#include "union_actions_support.h"

using namespace union_test;

namespace {

// The two added keys are the texts shown for a picture that is already listed and for the cutting
// progress.
QStringList actionKeys() { return QStringList(unionKeys()) << "fileNameRepeat" << "transcoding1"; }

// Adds to the upload fixture the key table these actions need, in which a text reads as its own
// key. Checks can then compare keys instead of translated words.
class UnionFileActions : public UnionActionFixture {
protected:
    void SetUp() override {
        UnionActionFixture::SetUp();
        loadKeyTable(actionKeys());
    }
    // One model serves every chain of a test, so displays that run side by side share it as they
    // do in a union.
    std::shared_ptr<CommonModel> model = std::make_shared<CommonModel>();
};

// ---- Choosing the file, and which tile goes where.

TEST(UnionFileChoice, RefusedFilesInTheOrderTheyAreTested) {
    // A case without a refusal is a file that must be accepted.
    struct Case {
        QString name;
        qint64 size;
        std::optional<QString> refusal;
    };
    // Besides each rule alone, the cases fix which one wins: notes.txt over the size limit is
    // refused for its type, so the type is tested before the size. The limit is 2^31 = 2147483648
    // bytes, and one byte more is refused. An upper-case extension counts like a lower-case one,
    // and a comma or a line break in the name is illegal while a space or % is not.
    const QList<Case> cases = {
        {"clip.mp4", 1000, std::nullopt},
        {"CLIP.MOV", 1000, std::nullopt},
        {"poster.jpeg", 2147483648LL, std::nullopt},  // exactly 2 GiB passes
        {"poster.jpeg", 2147483649LL, "fileNotThan2G"},
        {"notes.txt", 1000, "notSupportFile"},
        {"notes.txt", 2147483649LL, "notSupportFile"},
        {"a,b.mp4", 1000, "fileNameIllegal"},
        {"a\nb.mp4", 1000, "fileNameIllegal"},
        {"50% off.mp4", 1000, std::nullopt},
    };
    for (const Case& c : cases) {
        const FileModel file{c.name, "/in/" + c.name, c.size, FileModel::extensionOf(c.name)};
        EXPECT_EQ(UnionFileUpload::refusal(file), c.refusal) << c.name.toStdString();
    }
}

TEST(UnionFileChoice, CutProgressText) {
    // This test has no fixture to load the texts, so it loads the one it needs.
    testing_support::loadKeyTable({"transcoding1"});
    EXPECT_EQ(UnionFileUpload::cutProgressText(30), "transcoding1:30%");
    EXPECT_EQ(UnionFileUpload::cutProgressText(100), "transcoding1:100%");
}

TEST(UnionFileChoice, EachCellGetsTheTileAtItsRowAndColumn) {
    const auto cell = [](int row, int column, const QString& name) {
        return UnionCell{{row, column}, DeviceInfo{name, "127.0.0.1", "", "", 0}};
    };
    // The name carries row and column, so the checks below can tell from it which tile a display
    // got.
    const auto tile = [](int row, int column) {
        return FileModel{QStringLiteral("c_%1_%2_result.mp4").arg(row).arg(column), "/t", 0, "mp4"};
    };
    TranscodeManager::UnionTiles tiles;
    // A 2 x 2 cut, so rows above 2 have no tile.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) tiles.insert({r, c}, tile(r, c));

    // Cells in file order, not grid order; one outside the cut; one display twice.
    const QList<UnionCell> cells = {cell(2, 1, "D"), cell(1, 2, "B"), cell(1, 1, "A"), cell(3, 1, "E"),
                                    cell(2, 2, "D")};
    // The table is keyed by display name, so a display can get one file. D stands at (2, 1) and
    // then at (2, 2); the cell that comes first in the list wins and the second is ignored.
    const UnionFileUpload::UploadTable table = UnionFileUpload::tilesByDisplay(cells, tiles);
    EXPECT_EQ(table.value("A").name, "c_1_1_result.mp4");
    EXPECT_EQ(table.value("B").name, "c_1_2_result.mp4");
    EXPECT_EQ(table.value("D").name, "c_2_1_result.mp4") << "the display's first cell";
    EXPECT_FALSE(table.contains("E")) << "a cell without a tile gets none";
    EXPECT_EQ(table.size(), 3);

    // Five cells give four entries because D counts once. E gets the file too, since no tile is
    // looked up here.
    const UnionFileUpload::UploadTable same = UnionFileUpload::sameFileForAll(cells, tile(9, 9));
    EXPECT_EQ(same.keys().size(), 4);
    EXPECT_EQ(same.value("E").name, "c_9_9_result.mp4");
}

// ---- Upload to each display.

TEST_F(UnionFileActions, EachDisplayGetsItsOwnFileAndFailsAlone) {
    // Three ends side by side: a completes, b's server refuses and c has no entry in the table.
    // None may affect another.
    UploadingDisplay& a = addUploadingDisplay("Orvanta_ke51_a", "127.0.0.21");
    UploadingDisplay& b = addUploadingDisplay("Orvanta_ke51_b", "127.0.0.22");
    UploadingDisplay& c = addUploadingDisplay("Orvanta_ke51_c", "127.0.0.23");
    b.upload->refuse();
    auto table = std::make_shared<UnionFileUpload::UploadTable>();
    table->insert(a.name(), fileOf("hall_1_1_result.mp4", 50000));
    table->insert(b.name(), fileOf("hall_1_2_result.mp4"));
    // c has no file.

    RowLog rowA, rowB, rowC;
    UnionFileUpload::sendFile(model, table, deviceOf(a), rowA.report());
    UnionFileUpload::sendFile(model, table, deviceOf(b), rowB.report());
    UnionFileUpload::sendFile(model, table, deviceOf(c), rowC.report());
    // c is left out, because a row with nothing to send never ends and the wait would run into its
    // time limit.
    ASSERT_TRUE(waitForRows({&rowA, &rowB}));
    // Lets queued calls run before the checks, so a late report, above all one for c, would still
    // be caught.
    drainQueued();

    EXPECT_EQ(rowA.results, QList<bool>{true});
    EXPECT_EQ(rowA.progress.first(), 0) << "nothing taken yet once connected";
    EXPECT_EQ(rowA.progress.last(), 100);
    ASSERT_EQ(a.uploads(), 1);
    EXPECT_EQ(a.upload->uploads().first().name, "hall_1_1_result.mp4");
    EXPECT_EQ(a.upload->uploads().first().dataBytes, 50000);
    EXPECT_EQ(rowB.results, QList<bool>{false});
    EXPECT_TRUE(rowC.progress.isEmpty() && rowC.results.isEmpty()) << "nothing to send: the row stays at 0";
    EXPECT_EQ(c.upload->connectionCount(), 0);
    EXPECT_TRUE(a.fake().frames().isEmpty()) << "uploads need no command link";
}

// 1024 * 1024 / 4096 = 256 pieces spread over 100 percent means that two or three pieces usually
// end within the same percent. Without a filter the row would be told the same number again and
// again.
TEST_F(UnionFileActions, EachPercentOfAnUploadReachesTheRowOnce) {
    // 256 pieces of 4096 bytes, many of them within the same percent.
    UploadingDisplay& a = addUploadingDisplay("Orvanta_ke51_p", "127.0.0.27");
    auto table = std::make_shared<UnionFileUpload::UploadTable>();
    table->insert(a.name(), fileOf("hall_1_1_result.mp4", 1024 * 1024));
    RowLog row;
    UnionFileUpload::sendFile(model, table, deviceOf(a), row.report());
    ASSERT_TRUE(waitForRows({&row}));
    drainQueued();

    EXPECT_EQ(row.results, QList<bool>{true});
    EXPECT_EQ(row.progress.last(), 100);
    // One report per piece would give about 256 entries, so the limit fails as soon as the filter
    // is gone.
    EXPECT_LE(row.progress.size(), 102) << "10 once connected, then at most each percent once";
    // Compares neighbours: a value that follows itself is the repeat to be caught.
    for (int i = 1; i < row.progress.size(); ++i) EXPECT_NE(row.progress[i - 1], row.progress[i]) << i;
}

// ---- Putting the correction picture up.

TEST(ScreenCorrectionNumbers, RowPercents) {
    // The video fills the first half of the row: p / 2 rounded up, so 11 gives 5.5 and shows 6,
    // and 99 already shows 50.
    const std::vector<std::pair<int, int>> video = {{0, 0}, {1, 1}, {10, 5}, {11, 6}, {99, 50}, {100, 50}};
    for (const auto& [p, row] : video) EXPECT_EQ(ScreenCorrection::videoUploadProgress(p), row) << p;
    // The play list fills 90 to 95: 90 plus p / 20 rounded up. 20 gives 91 and 21 gives 92, while
    // 0 stays at 90.
    const std::vector<std::pair<int, int>> list = {{0, 90}, {1, 91}, {10, 91}, {20, 91}, {21, 92}, {100, 95}};
    for (const auto& [p, row] : list) EXPECT_EQ(ScreenCorrection::playListUploadProgress(p), row) << p;

    const auto item = [](const QString& name) {
        PlayListItem i;
        i.fileName = name;
        return i;
    };
    // With the picture listed twice the first index counts.
    EXPECT_EQ(ScreenCorrection::indexOfPicture({item("a.mp4"), item("CorrectScreen.mp4"), item("CorrectScreen.mp4")}),
              1);
    // The whole name has to match, with upper and lower case and the extension; otherwise the
    // answer is -1, as it is for an empty list.
    EXPECT_EQ(ScreenCorrection::indexOfPicture({item("correctscreen.mp4"), item("CorrectScreen.jpg")}), -1);
    EXPECT_EQ(ScreenCorrection::indexOfPicture({}), -1);
}

// Gives displays a list that the picture can be added to, and the video that stands for the
// picture.
class ScreenCorrectionPutUp : public UnionFileActions {
protected:
    // A display with a named list in use, so that its current list has a name.
    UploadingDisplay& correctable(const QString& name, const QString& address) {
        UploadingDisplay& d = addUploadingDisplay(name, address);
        // The lines have three fields, five fields, and three followed by a comma. The file sent
        // back must have four in each, so the first gains an empty one and the second loses
        // "more".
        d.playList() = {"demo1.mp4,12M,3", "demo2.mp4,8M,2,extra,more", "demo3.mp4,1M,1,"};
        d.fake().state().namedPlayLists = {{"Main", {}}};
        // Index 0 points to "Main", the name under which the new list is uploaded.
        d.fake().state().usingPlayList = 0;
        return d;
    }
    FileModel video() { return fileOf("CorrectScreen.mp4", 30000); }
};

// Follows the whole chain on two displays at once: read the list, upload the video, pause, read
// the list again, read its name, upload the new list, play the picture.
TEST_F(ScreenCorrectionPutUp, EveryDisplayPlaysThePictureWithItsOwnLineEnds) {
    UploadingDisplay& android = correctable("Orvanta_KB21_a", "127.0.0.31");
    UploadingDisplay& other = correctable("Orvanta_ke51_b", "127.0.0.32");
    const FileModel file = video();
    RowLog rowA, rowB;
    ScreenCorrection::putUp(model, file, deviceOf(android), rowA.report());
    ScreenCorrection::putUp(model, file, deviceOf(other), rowB.report());
    ASSERT_TRUE(waitForRows({&rowA, &rowB}));
    drainQueued();

    for (UploadingDisplay* d : {&android, &other}) {
        const RowLog& row = d == &android ? rowA : rowB;
        SCOPED_TRACE(d->name().toStdString());
        EXPECT_EQ(row.results, QList<bool>{true});
        // 0, the video's share up to 50, 75, 90, the list's share up to 95, 100.
        ASSERT_GE(row.progress.size(), 6);
        EXPECT_EQ(row.progress.first(), 0);
        EXPECT_TRUE(row.progress.contains(50));
        // Exactly 75 and 90 must follow the first 50, so 50 itself may be reported once. They mark
        // the list read again and its name read.
        EXPECT_EQ(row.progress.mid(row.progress.indexOf(50) + 1, 2), QList<int>({75, 90}));
        EXPECT_EQ(row.progress.mid(row.progress.size() - 2), QList<int>({95, 100}));
        for (int p : row.progress.mid(0, row.progress.indexOf(50))) EXPECT_LE(p, 50);

        ASSERT_EQ(d->uploads(), 2);
        EXPECT_EQ(d->upload->uploads().at(0).name, "CorrectScreen.mp4");
        // The second upload has to carry the name of the list in use, because the display replaces
        // its list by that file.
        EXPECT_EQ(d->upload->uploads().at(1).name, "Main");
        ASSERT_EQ(d->frames(0x08), 1);
        // The play command carries an index counted from 0. After the three demo videos the
        // picture has index 3.
        EXPECT_EQ(d->fake().framesWithCode(0x08).first().data, 3) << "the picture, fourth in the list";
        // The list was read again only after the pause.
        EXPECT_EQ(d->frames(0x0B), 2);
    }
    // The fake lists the uploaded video as "CorrectScreen.mp4,30000,1"; the chain must turn the 1
    // into 0 and leave the third field of the other lines as it was.
    const QByteArray lines = "demo1.mp4,12M,3,\ndemo2.mp4,8M,2,extra\ndemo3.mp4,1M,1,\nCorrectScreen.mp4,30000,0,\n";
    ASSERT_EQ(android.playListFiles.size(), 1);
    EXPECT_EQ(android.playListFiles.first(), lines);
    ASSERT_EQ(other.playListFiles.size(), 1);
    // The same text with "\r\n": the line end depends on the display, here on the two different
    // models in the names.
    EXPECT_EQ(other.playListFiles.first(), QByteArray(lines).replace("\n", "\r\n"));
    // Each display's chain asks for its own pause of 2000 ms. ManualDelays moves the time on, so
    // the test doesn't wait for it.
    EXPECT_EQ(delays.asked().size(), 2);
    EXPECT_EQ(delays.asked().first().ms, 2000);
    // A copy of the uploaded list stays in a folder named after the display.
    EXPECT_TRUE(QFile::exists(GlobalConfig::playListPath + "/Orvanta_KB21_a/Main"));
}

// Where one display's chain can end; the other display completes beside it.
struct PutUpFailure {
    const char* label;
    // Prepares the failure on the display before the chain starts; some cases wait for the upload
    // before they set the fault.
    std::function<void(UploadingDisplay&)> arrange;
    // Without a value the exact number isn't fixed, and the test merely requires that the row
    // stayed within the video's share.
    std::optional<int> lastProgress;  // the row keeps the last value it showed
    int uploads;                      // files the display received
    bool toast;                       // "fileNameRepeat"
    bool played;
};

// Cuts the reply to the next frame with this code to 4 bytes. A fault is used up by the frame it
// hits, so a later read gets a full reply.
void failNextRead(UploadingDisplay& d, quint8 code) { d.fake().addFault(fake::FakeFault::shortReply(4), code); }

// The last progress tells how far a chain came: 50 after the video, 75 after the second read, 90
// after the list name was read, 95 after the list was uploaded. An empty name still shows 90, so
// the name is judged after that report, while an unreadable one stays at 75.
const PutUpFailure kPutUpFailures[] = {
    {"first read fails", [](UploadingDisplay& d) { failNextRead(d, 0x0B); }, std::nullopt, 0, false, false},
    {"picture already listed", [](UploadingDisplay& d) { d.playList().append("CorrectScreen.mp4,1M,1"); }, 0, 0, true,
     false},
    {"video upload fails", [](UploadingDisplay& d) { d.upload->refuse(); }, std::nullopt, 0, false, false},
    {"second read fails",
     [](UploadingDisplay& d) {
         // Set once the video has arrived. A fault set at the start would hit the first read and
         // end the chain before the upload.
         d.onUpload = [&d](const ReceivedUpload&) { failNextRead(d, 0x0B); };
     },
     50, 1, false, false},
    {"picture not listed after upload", [](UploadingDisplay& d) { d.listsUploadedVideos = false; }, 75, 1, false,
     false},
    {"list name unreadable",
     [](UploadingDisplay& d) {
         d.onUpload = [&d](const ReceivedUpload&) { failNextRead(d, 0x0C); };
     },
     75, 1, false, false},
    {"list name empty", [](UploadingDisplay& d) { d.fake().state().namedPlayLists.clear(); }, 90, 1, false, false},
    {"list name no file name", [](UploadingDisplay& d) { d.fake().state().namedPlayLists = {{"..", {}}}; }, 90, 1,
     false, false},
    {"play-list upload fails",
     [](UploadingDisplay& d) {
         // The server takes the video and refuses from then on, so the play-list upload is the one
         // that fails and one file was received.
         d.onUpload = [&d](const ReceivedUpload&) { d.upload->refuse(); };
     },
     90, 1, false, false},
    {"play unanswered", [](UploadingDisplay& d) { d.fake().addFault(fake::FakeFault::silence(), 0x08); }, 95, 2,
     false, true},
};

class PutUpFailures : public ScreenCorrectionPutUp, public ::testing::WithParamInterface<PutUpFailure> {};

// Runs each failure beside a display that works, then checks that the bad one got no step beyond
// its failure.
TEST_P(PutUpFailures, OnlyThatDisplayFailsAndNothingMoreIsSentToIt) {
    const PutUpFailure f = GetParam();
    UploadingDisplay& good = correctable("Orvanta_ke51_good", "127.0.0.41");
    UploadingDisplay& bad = correctable("Orvanta_ke51_bad", "127.0.0.42");
    // Must come before the chains start, since the first read goes out at once.
    f.arrange(bad);
    const FileModel file = video();
    RowLog goodRow, badRow;
    ScreenCorrection::putUp(model, file, deviceOf(good), goodRow.report());
    ScreenCorrection::putUp(model, file, deviceOf(bad), badRow.report());
    ASSERT_TRUE(waitForRows({&goodRow, &badRow}));
    drainQueued();

    EXPECT_EQ(goodRow.results, QList<bool>{true});
    EXPECT_EQ(goodRow.progress.last(), 100);
    EXPECT_EQ(badRow.results, QList<bool>{false});
    if (f.lastProgress) {
        EXPECT_EQ(badRow.lastProgress(), f.lastProgress);
    } else {
        EXPECT_LE(badRow.lastProgress().value_or(0), 50);
    }
    // An upload that broke off may be recorded as well, so the complete ones are counted.
    int received = 0;
    for (const ReceivedUpload& up : bad.upload->uploads()) received += up.complete() ? 1 : 0;
    EXPECT_EQ(received, f.uploads);
    // The play command may be seen in the one case where it is sent and stays unanswered.
    EXPECT_EQ(bad.frames(0x08), f.played ? 1 : 0);
    // Compares the whole list of toasts, so neither the good display nor any other kind of failure
    // may add one.
    EXPECT_EQ(toastLog.messages(), f.toast ? QStringList{"fileNameRepeat"} : QStringList{});
}

// GoogleTest finds this by argument lookup and prints the label instead of the bytes of the
// struct.
void PrintTo(const PutUpFailure& f, std::ostream* os) { *os << f.label; }

// Test names may hold letters, digits and underscores: "play-list upload fails" becomes
// "playlist_upload_fails". The labels must stay distinct after that.
INSTANTIATE_TEST_SUITE_P(Steps, PutUpFailures, ::testing::ValuesIn(kPutUpFailures),
                         [](const ::testing::TestParamInfo<PutUpFailure>& info) {
                             return QString(info.param.label).replace(' ', '_').remove('-').toStdString();
                         });

// ---- Taking it down.

struct TakeDownCase {
    const char* label;
    QStringList playList;
    // May be empty, which is tested before the call: the display then answers normally.
    std::function<void(UploadingDisplay&)> arrange;
    bool ok;
    std::optional<int> lastProgress;
    std::optional<int> deletedIndex;  // the index the delete carried, when one was sent
    QStringList after;
};

// With the picture listed twice one delete is sent, for index 1, and the second entry stays. In
// the last case the delete goes out and its answer doesn't come, so the row fails at 75 although a
// command was sent.
const TakeDownCase kTakeDown[] = {
    {"deletes the first of two", {"a.mp4,1M,1", "CorrectScreen.mp4,1M,0", "CorrectScreen.mp4,1M,0"}, {}, true, 100, 1,
     {"a.mp4,1M,1", "CorrectScreen.mp4,1M,0"}},
    {"read fails", {"CorrectScreen.mp4,1M,0"}, [](UploadingDisplay& d) { failNextRead(d, 0x0B); }, false,
     std::nullopt, std::nullopt, {"CorrectScreen.mp4,1M,0"}},
    {"picture not listed", {"a.mp4,1M,1", "correctscreen.mp4,1M,0"}, {}, false, 75, std::nullopt,
     {"a.mp4,1M,1", "correctscreen.mp4,1M,0"}},
    {"delete unanswered", {"CorrectScreen.mp4,1M,0"},
     [](UploadingDisplay& d) { d.fake().addFault(fake::FakeFault::silence(), 0x04); }, false, 75, 0, {}},
};

class TakeDown : public UnionFileActions, public ::testing::WithParamInterface<TakeDownCase> {};

TEST_P(TakeDown, FromEachDisplaysCurrentList) {
    const TakeDownCase c = GetParam();
    UploadingDisplay& good = addUploadingDisplay("Orvanta_ke51_good", "127.0.0.51");
    UploadingDisplay& d = addUploadingDisplay("Orvanta_ke51_x", "127.0.0.52");
    good.playList() = {"CorrectScreen.mp4,1M,0"};
    d.playList() = c.playList;
    if (c.arrange) c.arrange(d);
    RowLog goodRow, row;
    // Both displays share this record, which is kept outside the chains so that a later run can be
    // given the same one.
    const PlayListDelete::Pending pending = PlayListDelete::newPending();
    ScreenCorrection::takeDown(model, deviceOf(good), pending, goodRow.report());
    ScreenCorrection::takeDown(model, deviceOf(d), pending, row.report());
    ASSERT_TRUE(waitForRows({&goodRow, &row}));
    drainQueued();

    // 75 stands for the list read and 100 for the delete answered; there are no steps between
    // them.
    EXPECT_EQ(goodRow.progress, QList<int>({75, 100}));
    EXPECT_EQ(goodRow.results, QList<bool>{true});
    EXPECT_TRUE(good.playList().isEmpty());
    EXPECT_EQ(row.results, QList<bool>{c.ok});
    EXPECT_EQ(row.lastProgress(), c.lastProgress);
    const QList<fake::ReceivedFrame> deletes = d.fake().framesWithCode(0x04);
    if (c.deletedIndex) {
        ASSERT_EQ(deletes.size(), 1);
        EXPECT_EQ(deletes.first().data, *c.deletedIndex);
    } else {
        EXPECT_TRUE(deletes.isEmpty());
    }
    // Skipped when the delete was sent but not answered, because the list may have changed
    // although the row failed.
    if (c.ok || !c.deletedIndex) {
        EXPECT_EQ(d.playList(), c.after);
    }
    EXPECT_EQ(d.uploads(), 0) << "taking down uploads nothing";
    EXPECT_TRUE(toastLog.list.empty());
}

// The display deleted the picture but its reply was lost: the retry reads the list,
// finds another video at the picture's place and deletes nothing. A display that did
// not delete it still lists it there, and the retry deletes it.
TEST_F(UnionFileActions, ARetryOfTheTakeDownDeletesOnlyAPictureStillListed) {
    // b.mp4 stands behind the picture on purpose: after the delete it moves up to index 1, the
    // index the first delete carried.
    const QStringList listed{"a.mp4,1M,1", "CorrectScreen.mp4,1M,0", "b.mp4,1M,1"};
    UploadingDisplay& gone = addUploadingDisplay("Orvanta_ke51_gone", "127.0.0.53");
    UploadingDisplay& kept = addUploadingDisplay("Orvanta_ke51_kept", "127.0.0.54");
    for (UploadingDisplay* d : {&gone, &kept}) {
        d->playList() = listed;
        // The fake still carries out the delete and just keeps its reply back, which is how a lost
        // answer looks to the program.
        d->fake().addFault(fake::FakeFault::silence(), 0x04);
    }
    const PlayListDelete::Pending pending = PlayListDelete::newPending();
    RowLog goneRow, keptRow;
    ScreenCorrection::takeDown(model, deviceOf(gone), pending, goneRow.report());
    ScreenCorrection::takeDown(model, deviceOf(kept), pending, keptRow.report());
    ASSERT_TRUE(waitForRows({&goneRow, &keptRow}));
    EXPECT_EQ(goneRow.results, QList<bool>{false});
    EXPECT_EQ(keptRow.results, QList<bool>{false});
    EXPECT_EQ(gone.playList(), (QStringList{"a.mp4,1M,1", "b.mp4,1M,1"})) << "deleted, only the reply was lost";
    kept.playList() = listed;  // as if this display had not deleted it

    // New logs, but the same pending record as in the first run, as a retry from the same dialog
    // would pass it.
    RowLog goneRetry, keptRetry;
    ScreenCorrection::takeDown(model, deviceOf(gone), pending, goneRetry.report());
    ScreenCorrection::takeDown(model, deviceOf(kept), pending, keptRetry.report());
    ASSERT_TRUE(waitForRows({&goneRetry, &keptRetry}));
    drainQueued();
    // Both retries succeed, also the one that had nothing left to delete, because the picture is
    // gone from the list either way.
    for (RowLog* row : {&goneRetry, &keptRetry}) {
        EXPECT_EQ(row->progress, QList<int>({75, 100}));
        EXPECT_EQ(row->results, QList<bool>{true});
    }
    EXPECT_EQ(gone.frames(0x04), 1) << "no second delete: it would take b.mp4";
    EXPECT_EQ(gone.playList(), (QStringList{"a.mp4,1M,1", "b.mp4,1M,1"}));
    // One from the failed run and one from the retry. The retry found the picture at index 1 again
    // and sent that.
    EXPECT_EQ(kept.frames(0x04), 2);
    EXPECT_EQ(kept.fake().framesWithCode(0x04).last().data, 1);
    EXPECT_EQ(kept.playList(), (QStringList{"a.mp4,1M,1", "b.mp4,1M,1"}));
}

void PrintTo(const TakeDownCase& c, std::ostream* os) { *os << c.label; }

// These labels have no hyphens, so replacing the spaces is enough for a valid test name.
INSTANTIATE_TEST_SUITE_P(Steps, TakeDown, ::testing::ValuesIn(kTakeDown),
                         [](const ::testing::TestParamInfo<TakeDownCase>& info) {
                             return QString(info.param.label).replace(' ', '_').toStdString();
                         });

}  // namespace

// The union's upload and screen-correction entries as the view model runs them over
// fake displays on 127.0.0.N, with the real ffmpeg: the picked file, the busy overlay,
// the progress dialog's rows and their retry, and the menu entries that start them.
#include "common/mvvm/listen_widget.h"
#include "common/view/widget/busy_overlay.h"
#include "pages/union/screen_correction.h"
#include "pages/union/union_menus.h"
#include "transcode/transcode_fixture.h"
#include "union_actions_support.h"
#include "union_page_support.h"

#include <QLabel>
#include <QStandardPaths>

using namespace union_test;

namespace {

// Added to the union's own keys by both fixtures below. Status texts such as "transcoding1:30%"
// are built on a key, so tests can match them exactly.
const QStringList kKeys{"plzSelectFile", "notSupportFile", "fileNotThan2G", "fileNameIllegal", "transcoding",
                        "transcoding1",  "transcodeFail",  "fileUpload",    "ucp",             "dcp",
                        "fileNameRepeat", "fileMissing", "cutGridTooSmall"};

// Drives the view model without a page. A test adds displays, opens a layout, queues a picker
// answer and starts an action, then follows the progress dialog's rows while the fake delays are
// moved on by hand.
class UnionUpload : public UnionActionFixture {
protected:
    void SetUp() override {
        UnionActionFixture::SetUp();
        loadKeyTable(unionKeys() + kKeys);
        ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        // Without an ffmpeg on the PATH the fixture fails here, and gtest then skips the test
        // body.
        ASSERT_FALSE(ffmpeg.isEmpty());
        // ffmpeg behind a script that notes every run's arguments.
        runLog = files.filePath("runs.log");
        const QString script = files.filePath("ffmpeg-logged");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "$*" joins the arguments into one log line per run, while "$@" hands them on unchanged,
        // spaces included. exec replaces the shell, so the caller gets ffmpeg's own exit code. The
        // two-argument arg() fills both places in one pass, so a percent sign in a path is not
        // taken for a placeholder.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nexec '%2' \"$@\"\n").arg(runLog, ffmpeg).toUtf8());
        // Flushes the script and ends the write access, since Linux refuses to execute a file that
        // is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GlobalConfig::ffmpegPath = script;
    }
    // The overlay and the ffmpeg path are global. They are reset first, so that no later test sees
    // a leftover ring or starts this test's script.
    void TearDown() override {
        BusyOverlay::dismiss();
        GlobalConfig::ffmpegPath.clear();
        UnionActionFixture::TearDown();
    }

    // The ffmpeg runs so far, one argument line each.
    QStringList runs() const {
        // No log file yet means that nothing has run, which gives an empty list rather than an
        // error.
        QFile f(runLog);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // A small clip made by ffmpeg, at `path`.
    void makeClip(const QString& path, const QString& size = "192x108") {
        // Starts at -1 so that a process that sets no exit code fails the check. The real ffmpeg
        // is called here, not the logging script, so test clips do not show up in runs().
        int code = -1;
        transcode_testing::runToEnd(ffmpeg,
                                    {"-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=" + size + ":rate=10:duration=1", "-c:v", "mpeg4", path},
                                    nullptr, &code);
        ASSERT_EQ(code, 0);
    }
    // Also bypasses the logging script. A test that calls this can therefore still expect exactly
    // one logged run for the conversion itself.
    void makeCorrectionPicture() {
        ASSERT_TRUE(QDir().mkpath(GlobalConfig::screenCorrectPath));
        int code = -1;
        transcode_testing::runToEnd(ffmpeg,
                                    {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x64", "-frames:v", "1",
                                     ScreenCorrection::picturePath()},
                                    nullptr, &code);
        ASSERT_EQ(code, 0);
    }
    // The picker's next answer: the file at `path` under `name`.
    void pick(const QString& name, const QString& path, std::optional<qint64> size = std::nullopt) {
        // A given size is passed on as claimed, which lets a test offer a file of 2 GiB that does
        // not exist. Otherwise the size is read from disk.
        platform.filePicker->answers.push_back({PickedFile{name, path, size.value_or(QFileInfo(path).size())}});
    }

    // The view model with `layout` open, hosted by its first cell.
    std::shared_ptr<UnionViewModel> openLayout(UnionDataModel layout) {
        auto vm = makeViewModel();
        // A layout that names its own host keeps it. One without cells stays without a host, and
        // masterDevice is then empty as well.
        if (!layout.host && !layout.cells.isEmpty()) layout.host = layout.cells.first().device;
        vm->currentUnionDataModel = layout;
        vm->masterDevice = layout.host;
        return vm;
    }
    // Fills the cells row by row from 1-based positions. With two columns, index 3 lands in row 3
    // / 2 + 1 = 2 and column 3 % 2 + 1 = 2. `columns` must not be zero, and fewer displays than
    // places leave the last places empty.
    static UnionDataModel grid(const QString& name, int rows, int columns, const QList<UploadingDisplay*>& cells) {
        UnionDataModel layout;
        layout.name = name;
        layout.rows = rows;
        layout.columns = columns;
        for (int i = 0; i < cells.size(); ++i)
            layout.setCell({i / columns + 1, i % columns + 1}, display(cells[i]->name(), cells[i]->fake().host()));
        return layout;
    }

    // Waits for the progress dialog, moving the deliberate delays on meanwhile.
    QWidget* dialogOpened(int ms = 60000) {
        // Stays null when the wait runs out, so a caller must test the result before using it.
        QWidget* box = nullptr;
        waitUntil([&] {
            box = openDialog("deviceProgressBox");
            return box != nullptr;
        }, ms);
        return box;
    }
    // Waits until the row of `name` has `percent` and, as asked, its retry icon.
    bool rowEnds(QWidget* box, const QString& name, int percent, bool retry, int ms = 20000) {
        // Each poll moves the fake clock on by the first pending delay, without which a row
        // waiting on such a delay would stand still. Percent and icon must match in the same poll;
        // a row not found yet counts as not ready.
        return waitUntil([&] {
            if (!delays.pending().isEmpty()) delays.advance(delays.pending().first());
            const std::optional<ShownRow> r = shownRow(box, name);
            return r && r->percent == percent && r->retryShown == retry;
        }, ms);
    }
    // After a retry: waits until the row has hidden its icon, then shows it again at `percent`.
    bool rowFailsAgain(QWidget* box, const QString& name, int percent, int ms = 20000) {
        // Remembers that the icon has been gone once. A second failure can end at the same percent
        // as the first, so without this the old state would pass for the new one before the retry
        // has begun.
        bool hidden = false;
        return waitUntil([&] {
            if (!delays.pending().isEmpty()) delays.advance(delays.pending().first());
            const std::optional<ShownRow> r = shownRow(box, name);
            if (!r) return false;
            hidden = hidden || !r->retryShown;
            return hidden && r->percent == percent && r->retryShown;
        }, ms);
    }
    // Finds the title by its key among all labels of the box; an empty result means that none of
    // the three titles is shown.
    static QString titleOf(QWidget* box) {
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l->text() == "fileUpload" || l->text() == "ucp" || l->text() == "dcp") return l->text();
        return {};
    }

    // Path of the real program, as opposed to the script in GlobalConfig::ffmpegPath.
    QString ffmpeg;
    QString runLog;
};

// ---- Upload to every display.

TEST_F(UnionUpload, OneConversionForTheHostGoesToEveryDisplayAndAFailedOneIsSentAgain) {
    UploadingDisplay& a = addUploadingDisplay("Orvanta_KE54_ua", "127.0.0.61");
    UploadingDisplay& b = addUploadingDisplay("Orvanta_KE54_ub", "127.0.0.62");
    UploadingDisplay& c = addUploadingDisplay("Orvanta_KE54_uc", "127.0.0.63");
    // Noted before the server stops listening. The view model goes on using this port, so the
    // retry can succeed only if the server comes back on the same one.
    const quint16 bPort = b.upload->port();
    b.upload->refuse();
    auto vm = openLayout(grid("hall", 1, 3, {&a, &b, &c}));
    // The percent sign and the space must survive path building, the ffmpeg call and the upload;
    // the received name is checked for both further down.
    const QString source = files.filePath("50% clip.avi");
    makeClip(source);
    pick("50% clip.avi", source);

    vm->_uploadVideo();
    bool ringShown = false;
    QWidget* box = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Latched over the polls, because the ring is gone again by the time the dialog opens. It
        // must be the plain ring, not the progress form that a cut upload uses.
        ringShown = ringShown || (BusyOverlay::isShowing() && !BusyOverlay::isProgress() &&
                                  BusyOverlay::status() == "transcoding");
        box = openDialog("deviceProgressBox");
        return box != nullptr;
    }, 60000));
    EXPECT_TRUE(ringShown) << "the ring while converting";
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_EQ(platform.filePicker->lastTitle, "plzSelectFile");
    EXPECT_EQ(titleOf(box), "fileUpload");

    ASSERT_TRUE(rowEnds(box, a.name(), 100, false));
    ASSERT_TRUE(rowEnds(box, c.name(), 100, false));
    // Only the icon is awaited for the refused display; the percent at which it stopped is left
    // open.
    ASSERT_TRUE(waitUntil([&] { return shownRow(box, b.name())->retryShown; }, 20000));
    // Converted once, for the host's 512 x 512 picture.
    const QStringList converted = runs().filter("-vprofile");
    ASSERT_EQ(converted.size(), 1) << runs().join('\n').toStdString();
    EXPECT_TRUE(converted.first().contains("-s 512x512"));
    const QString output = TranscodeManager::outputFolder() + "/50% clip.mp4";
    const qint64 bytes = QFileInfo(output).size();
    // Guards the size comparisons below, which would also hold for an empty output and empty
    // uploads.
    ASSERT_GT(bytes, 0);
    for (UploadingDisplay* d : {&a, &c}) {
        // The display notes the file once its link has closed.
        ASSERT_TRUE(waitUntil([&] { return d->uploads() == 1; })) << d->name().toStdString();
        EXPECT_EQ(d->upload->uploads().first().name, "50% clip.mp4");
        EXPECT_EQ(d->upload->uploads().first().dataBytes, bytes);
    }

    // The retry starts the row at 0 % and sends the same file again.
    ASSERT_TRUE(b.upload->listen(QHostAddress(b.fake().host()), bPort));
    shownRow(box, b.name())->retry->tap();
    ASSERT_TRUE(rowEnds(box, b.name(), 100, false));
    ASSERT_TRUE(waitUntil([&] { return b.uploads() == 1; }));
    const ReceivedUpload& resent = b.upload->uploads().last();
    EXPECT_TRUE(resent.complete());
    EXPECT_EQ(resent.name, "50% clip.mp4");
    EXPECT_EQ(resent.dataBytes, bytes);
    EXPECT_EQ(runs().filter("-vprofile").size(), 1) << "a retry converts nothing";
    EXPECT_EQ(a.uploads(), 1) << "a retry touches its own display only";
}

TEST_F(UnionUpload, SixteenMegabytesToTenDisplaysMoveEachRowInPlaceAFewTimes) {
    // 16,777,216 bytes, which the 4096 pieces named below divide into 4096 bytes each.
    constexpr int kBytes = 16 * 1024 * 1024;
    constexpr int kDisplays = 10;
    QList<UploadingDisplay*> wall;
    for (int i = 0; i < kDisplays; ++i) {
        wall << &addUploadingDisplay(QStringLiteral("Orvanta_KE54_w%1").arg(i), QStringLiteral("127.0.0.%1").arg(111 + i));
        // Only the count and completeness are checked here, so the servers need not hold 10 x 16
        // MiB in memory.
        wall.last()->upload->keepData(false);
    }
    auto vm = openLayout(grid("wall", 2, 5, wall));
    const FileModel file = fileOf("big.mp4", kBytes);
    // The counter is static and runs on across dialogs and tests, so only the difference from this
    // value says anything.
    const int drawsBefore = DeviceProgressDialog::rowDraws();

    // Enters behind the picker and the conversion, which leaves the sending and the row updates as
    // the work being measured.
    vm->uploadToEachDisplay(UnionFileUpload::sameFileForAll(vm->currentUnionDataModel.value().cells, file));
    QWidget* box = dialogOpened();
    ASSERT_NE(box, nullptr);
    // The display rows; the cancel button at the foot has a ListenWidget of its own.
    QList<ListenWidget*> rows = box->findChildren<ListenWidget*>();
    // Without this the list would hold eleven widgets, and the cancel button would be held to the
    // build limit meant for rows.
    rows.removeIf([](const ListenWidget* w) { return w->listenedId() == DeviceProgressRun::cancelledId(); });
    ASSERT_EQ(rows.size(), kDisplays);
    for (UploadingDisplay* d : wall) {
        SCOPED_TRACE(d->name().toStdString());
        ASSERT_TRUE(rowEnds(box, d->name(), 100, false, 120000));
        ASSERT_TRUE(waitUntil([&] { return d->uploads() == 1; }, 20000));
        EXPECT_TRUE(d->upload->uploads().first().complete());
        EXPECT_EQ(d->upload->uploads().first().dataBytes, kBytes);
    }
    // Lets redraws still waiting in the queue happen first, so that the counts below include them.
    drainQueued();

    // 4096 pieces a display: each row is built when the dialog opens and when its
    // display's result comes; the percents in between only move its bar.
    for (ListenWidget* row : rows) EXPECT_LE(row->buildCount(), 2) << row->listenedId().toStdString();
    // For ten displays the bounds are 20 and 1020 draws. One redraw per piece would come to 40,960
    // and fail by far.
    const int draws = DeviceProgressDialog::rowDraws() - drawsBefore;
    EXPECT_GE(draws, 2 * kDisplays);
    EXPECT_LE(draws, kDisplays * (2 + 100)) << "at most one redraw per percent and state";
}

TEST_F(UnionUpload, AFailedConversionOpensNoDialog) {
    UploadingDisplay& a = addUploadingDisplay("Orvanta_KE54_fa", "127.0.0.64");
    auto vm = openLayout(grid("hall", 1, 1, {&a}));
    const QString source = files.filePath("broken.mp4");
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name and the size pass the checks on the picked file, but the content is no video, so
    // the failure comes from the conversion itself.
    f.write(QByteArray(4000, 'x'));
    f.close();
    pick("broken.mp4", source);

    vm->_uploadVideo();
    ASSERT_TRUE(waitUntil([&] { return toasted("transcodeFail"); }, 60000));
    // A dialog queued behind the toast would open now, which makes the zero below mean more than
    // "not yet".
    drainQueued();
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    // Counts connections and not finished uploads, so even an attempt that was broken off would
    // show.
    EXPECT_EQ(a.upload->connectionCount(), 0);
}

// ---- Cut upload.

TEST_F(UnionUpload, EachDisplayOfTheWallGetsTheTileUnderItsCell) {
    QList<UploadingDisplay*> wall;
    for (int i = 0; i < 4; ++i)
        wall << &addUploadingDisplay(QStringLiteral("Orvanta_KE54_c%1").arg(i), QStringLiteral("127.0.0.%1").arg(65 + i));
    auto vm = openLayout(grid("lobby", 2, 2, wall));
    const QString source = files.filePath("wide.mp4");
    makeClip(source);
    pick("wide.mp4", source);

    vm->_cutAddVideo();
    QStringList seen;
    QList<double> fractions;
    QWidget* box = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Notes each status once, in the order met. Polling can miss a value that is replaced
        // quickly, so the checks below demand 30 % alone and accept the others if they appear.
        if (BusyOverlay::isShowing() && BusyOverlay::isProgress() && !seen.contains(BusyOverlay::status())) {
            seen << BusyOverlay::status();
            fractions << BusyOverlay::progress();
        }
        box = openDialog("deviceProgressBox");
        return box != nullptr;
    }, 120000));
    EXPECT_FALSE(BusyOverlay::isShowing()) << "the overlay goes before the dialog comes";
    // The four tiles come from one ffmpeg run: the value before it stays up while it runs,
    // the tiles' values follow together once it has ended.
    const QStringList all{"transcoding1:15%", "transcoding1:30%", "transcoding1:55%", "transcoding1:80%",
                          "transcoding1:100%"};
    EXPECT_TRUE(seen.contains("transcoding1:30%")) << seen.join(' ').toStdString();
    for (int i = 0; i < seen.size(); ++i) {
        ASSERT_TRUE(all.contains(seen[i])) << seen[i].toStdString();
        if (i > 0) {
            // Positions in `all` must rise, so a value may be skipped but progress may not run
            // backwards.
            EXPECT_LT(all.indexOf(seen[i - 1]), all.indexOf(seen[i]));
        }
        // "transcoding1:" has 13 characters, so "transcoding1:30%" leaves "30%", then "30", and
        // the bar must stand at 0.30.
        EXPECT_DOUBLE_EQ(fractions[i], seen[i].mid(13).chopped(1).toInt() / 100.0);
    }
    EXPECT_EQ(titleOf(box), "fileUpload");

    // The folder follows from the layout's name and grid, so these arguments must match those
    // given to grid() above.
    const QString folder = TranscodeManager::unionWorkFolder("lobby", 2, 2);
    for (int i = 0; i < 4; ++i) {
        UploadingDisplay& d = *wall[i];
        SCOPED_TRACE(d.name().toStdString());
        ASSERT_TRUE(rowEnds(box, d.name(), 100, false));
        ASSERT_TRUE(waitUntil([&] { return d.uploads() == 1; }));
        const ReceivedUpload& up = d.upload->uploads().first();
        // The place is encoded in the name by row and column: index 2 is the display in row 2,
        // column 1, and gets wide_2_1_result.mp4.
        EXPECT_EQ(up.name, QStringLiteral("wide_%1_%2_result.mp4").arg(i / 2 + 1).arg(i % 2 + 1));
        // The bytes of that cell's own tile.
        QFile tile(folder + QStringLiteral("/tile_%1_%2.mp4").arg(i / 2 + 1).arg(i % 2 + 1));
        ASSERT_TRUE(tile.open(QIODevice::ReadOnly));
        // Comparing the bytes catches swapped tiles, which the names and the upload counts alone
        // would let through.
        EXPECT_EQ(up.data, tile.readAll());
    }
}

TEST_F(UnionUpload, ACutOfOneDisplayOnlySaysSo) {
    UploadingDisplay& a = addUploadingDisplay("Orvanta_KE54_oa", "127.0.0.69");
    auto vm = openLayout(grid("single", 1, 1, {&a}));
    const QString source = files.filePath("one.mp4");
    makeClip(source);
    pick("one.mp4", source);

    vm->_cutAddVideo();
    ASSERT_TRUE(waitUntil([&] { return !toastLog.list.isEmpty(); }));
    // Gives a second toast the chance to arrive, so that the exact list below proves there was
    // just one.
    drainQueued();
    EXPECT_EQ(toastLog.messages(), QStringList{"cutGridTooSmall"});
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    EXPECT_TRUE(runs().isEmpty()) << "not even a probe";
}

// ---- The picked file, for both entries.

TEST_F(UnionUpload, ThePickedFileIsTestedBeforeAnythingRuns) {
    UploadingDisplay& a = addUploadingDisplay("Orvanta_KE54_pa", "127.0.0.70");
    UploadingDisplay& b = addUploadingDisplay("Orvanta_KE54_pb", "127.0.0.71");
    auto vm = openLayout(grid("pair", 1, 2, {&a, &b}));
    // No file is ever created here. The sizes in the cases are claims, which is enough for checks
    // made on the picker's answer.
    const QString missing = files.filePath("gone.mp4");
    struct Case {
        const char* label;
        std::optional<PickedFile> file;  // nothing: the picker is cancelled
        QStringList toasts;  // for the upload
        QStringList cutToasts;
    };
    // The limit lies between the last two sizes: 2 x 1024 x 1024 x 1024 = 2147483648 bytes still
    // passes, one byte more is refused.
    const QList<Case> cases{
        {"cancelled", std::nullopt, {}, {}},
        {"unsupported", PickedFile{"notes.txt", missing, 10}, {"notSupportFile"}, {"notSupportFile"}},
        {"above 2 GiB", PickedFile{"big.mp4", missing, 2147483649LL}, {"fileNotThan2G"}, {"fileNotThan2G"}},
        {"a comma in the name", PickedFile{"a,b.mp4", missing, 10}, {"fileNameIllegal"}, {"fileNameIllegal"}},
        // Exactly 2 GiB passes the test; the file is gone by then.
        {"exactly 2 GiB", PickedFile{"gone.mp4", missing, 2147483648LL}, {"fileMissing", "transcodeFail"}, {"fileMissing"}},
    };
    for (const Case& c : cases) {
        // Both entries get the same answer. They differ in the last case alone, where the plain
        // upload adds "transcodeFail" to the missing file's toast.
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (cut ? ", cut" : ", upload"));
            toastLog.list.clear();
            platform.filePicker->answers.push_back(c.file ? QList<PickedFile>{*c.file} : QList<PickedFile>{});
            // Read before the action starts, so the wait notices the answer whether it comes at
            // once or later.
            const int answered = platform.filePicker->answered;
            cut ? vm->_cutAddVideo() : vm->_uploadVideo();
            ASSERT_TRUE(waitUntil([&] { return platform.filePicker->answered > answered; }));
            const QStringList expected = cut ? c.cutToasts : c.toasts;
            // A cancelled pick has no toast to wait for; there the picker's answer and the drained
            // queue must do.
            if (!expected.isEmpty()) {
                ASSERT_TRUE(waitUntil([&] { return toastLog.list.size() >= expected.size(); }, 30000));
            }
            drainQueued();
            const QStringList shown = toastLog.messages();
            // Compared as sets, since the order of the two toasts is not fixed here. A repeated
            // toast would not be noticed either.
            EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(expected.begin(), expected.end()));
            EXPECT_FALSE(BusyOverlay::isShowing());
            EXPECT_EQ(Navigator::instance().dialogCount(), 0);
        }
    }
    // Checked once after all ten runs, five cases for two entries: none of them may have reached a
    // display.
    EXPECT_EQ(a.upload->connectionCount() + b.upload->connectionCount(), 0);
}

// ---- The correction picture.

TEST_F(UnionUpload, TheCorrectionPictureGoesUpOnEveryDisplayAndARepeatIsRefused) {
    UploadingDisplay& a = addUploadingDisplay("Orvanta_KE54_sa", "127.0.0.72");
    UploadingDisplay& listed = addUploadingDisplay("Orvanta_KE54_sb", "127.0.0.73");
    UploadingDisplay& silent = addUploadingDisplay("Orvanta_KE54_sc", "127.0.0.74");
    for (UploadingDisplay* d : {&a, &listed, &silent}) {
        // All three start from the same list of one entry, so what differs in their results comes
        // from the two changes made below.
        d->playList() = {"demo1.mp4,12M,3"};
        d->fake().state().namedPlayLists = {{"Main", {}}};
        d->fake().state().usingPlayList = 0;
    }
    // This display already lists the picture, so its run must stop at 0 % without an upload.
    listed.playList().append("CorrectScreen.mp4,1M,1");
    // This display takes the upload but does not answer frame 0x08, which leaves its row at 95 %
    // with the retry icon.
    silent.fake().addFault(fake::FakeFault::silence(), 0x08);
    ASSERT_NO_FATAL_FAILURE(makeCorrectionPicture());
    auto vm = openLayout(grid("hall", 1, 3, {&a, &listed, &silent}));
    vm->showScreenCorrectMenu(10, 10, 50);

    // Entry 1, counted from zero, is "ucp"; the dialog title below confirms it.
    vm->runMenuItem(UnionMenu::screenCorrect, 1);
    EXPECT_TRUE(vm->menuEntries.isEmpty());
    // Holds without a turn of the event loop: the overlay has to be up by the time the call
    // returns.
    EXPECT_TRUE(BusyOverlay::isShowing());
    EXPECT_EQ(BusyOverlay::status(), "transcoding");
    QWidget* box = dialogOpened();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_EQ(titleOf(box), "ucp");

    ASSERT_TRUE(rowEnds(box, a.name(), 100, false));
    ASSERT_TRUE(rowEnds(box, listed.name(), 0, true));
    ASSERT_TRUE(rowEnds(box, silent.name(), 95, true));
    EXPECT_EQ(toastLog.messages(), QStringList{"fileNameRepeat"}) << "once, for the display that listed it";
    // The entry is added at the end, with the number of bytes received as its size.
    EXPECT_EQ(a.playList(), (QStringList{"demo1.mp4,12M,3,", "CorrectScreen.mp4," +
                                         QString::number(a.upload->uploads().first().dataBytes) + ",0,"}));
    ASSERT_EQ(a.frames(0x08), 1);
    EXPECT_EQ(a.fake().framesWithCode(0x08).first().data, 1);
    // The repeat is found by reading the list, before anything is sent.
    EXPECT_EQ(listed.uploads(), 0);
    EXPECT_EQ(runs().size(), 1) << "converted once for all";

    // A retry starts over from reading the list, which now holds the picture.
    toastLog.list.clear();
    shownRow(box, silent.name())->retry->tap();
    // The failed attempt left the picture in this display's list, so the retry ends at 0 % like
    // the display that listed it from the start, and no longer at 95 %.
    ASSERT_TRUE(rowFailsAgain(box, silent.name(), 0));
    EXPECT_EQ(toastLog.messages(), QStringList{"fileNameRepeat"});
    EXPECT_EQ(silent.uploads(), 2) << "nothing sent again";
    EXPECT_EQ(runs().size(), 1) << "the same video";
}

TEST_F(UnionUpload, WithoutTheCorrectionPictureNoDialogOpens) {
    UploadingDisplay& a = addUploadingDisplay("Orvanta_KE54_na", "127.0.0.75");
    auto vm = openLayout(grid("hall", 1, 1, {&a}));
    // Another test may have made the picture, so its absence is forced rather than assumed.
    QFile::remove(ScreenCorrection::picturePath());

    vm->uploadCorrectPicture();
    ASSERT_TRUE(waitUntil([&] { return toasted("transcodeFail"); }, 30000));
    drainQueued();
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    // Not a single command may have gone out: the conversion fails before the display is spoken
    // to.
    EXPECT_TRUE(a.fake().frames().isEmpty());
}

TEST_F(UnionUpload, TakingThePictureDownDeletesTheFirstOneAndFailsWhereThereIsNone) {
    UploadingDisplay& twice = addUploadingDisplay("Orvanta_KE54_da", "127.0.0.76");
    UploadingDisplay& none = addUploadingDisplay("Orvanta_KE54_db", "127.0.0.77");
    // The picture is listed twice to show that one run removes one entry; the second must still be
    // there at the end.
    twice.playList() = {"a.mp4,1M,1", "CorrectScreen.mp4,1M,0", "CorrectScreen.mp4,1M,0"};
    none.playList() = {"a.mp4,1M,1"};
    auto vm = openLayout(grid("hall", 1, 2, {&twice, &none}));
    vm->showScreenCorrectMenu(10, 10, 50);

    vm->runMenuItem(UnionMenu::screenCorrect, 2);
    // Looked up without waiting, because nothing has to be converted before the dialog can open.
    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_NE(box, nullptr) << "no conversion: the dialog opens at once";
    EXPECT_EQ(titleOf(box), "dcp");
    ASSERT_TRUE(rowEnds(box, twice.name(), 100, false));
    // Ends at 75 %: the list was read, but holds no picture to delete. The 0x04 frame checked
    // below is therefore not sent.
    ASSERT_TRUE(rowEnds(box, none.name(), 75, true));
    EXPECT_EQ(twice.playList(), (QStringList{"a.mp4,1M,1", "CorrectScreen.mp4,1M,0"}));
    EXPECT_TRUE(none.fake().framesWithCode(0x04).isEmpty());

    // The retry reads again and fails again.
    shownRow(box, none.name())->retry->tap();
    ASSERT_TRUE(rowFailsAgain(box, none.name(), 75));
    // One read for the first attempt and one for the retry, so the retry does not rely on the list
    // it got before.
    EXPECT_EQ(none.frames(0x0B), 2);
    EXPECT_TRUE(none.fake().framesWithCode(0x04).isEmpty());
    // This failure shows in the row alone, unlike the repeated picture, which also raises a toast.
    EXPECT_TRUE(toastLog.list.isEmpty());
}

// ---- The menu entries that start them.

class UnionUploadPage : public UnionPageFixture {
protected:
    void SetUp() override {
        UnionPageFixture::SetUp();
        loadKeyTable(unionKeys() + kKeys + QStringList{"uploadVideo", "cutUpload", "screenCorrect"});
    }
    // Skips hidden areas of the same name, which findChildren returns as well. Null when none is
    // visible.
    TapArea* shownTap(const QString& name) const {
        for (TapArea* t : host->findChildren<TapArea*>(name))
            if (t->isVisible()) return t;
        return nullptr;
    }
};

TEST_F(UnionUploadPage, EachEntryClosesTheMenusAndStartsItsAction) {
    LoopDisplay& a = addDisplay("Orvanta_KE54_ma", "127.0.0.81");
    LoopDisplay& b = addDisplay("Orvanta_KE54_mb", "127.0.0.82");
    showPage();
    ASSERT_TRUE(vm->setCurrentUnionDataModel(rowLayout({&a, &b})));
    vm->setUnionPageType(UnionPageType::main);
    turn();
    struct Case {
        const char* button;
        const char* entry;
        std::function<bool()> started;
    };
    // Base for the first two cases, which expect one and then two answers more. They therefore
    // depend on running in this order.
    const int picked = platform.filePicker->answered;
    // "dcp" has to stay last: its dialog is not closed afterwards and would lie over the buttons
    // that a further case has to click.
    const QList<Case> cases{
        {"uploadVideo", "cutUpload",
         [&] { return platform.filePicker->answered == picked + 1 && platform.filePicker->lastTitle == "plzSelectFile"; }},
        {"uploadVideo", "uploadVideo", [&] { return platform.filePicker->answered == picked + 2; }},
        // Without the correction picture its conversion fails.
        {"screenCorrect", "ucp", [&] { return toasted("transcodeFail"); }},
        {"screenCorrect", "dcp", [&] { return openDialog("deviceProgressBox") != nullptr; }},
    };
    // Makes sure that "ucp" fails in its conversion, so that it opens no dialog that the "dcp"
    // case could mistake for its own.
    QFile::remove(ScreenCorrection::picturePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        click(shownTap(QStringLiteral("unionMain_") + c.button));
        turn();
        TapArea* entry = shownTap(QStringLiteral("unionMenuEntry_") + c.entry);
        ASSERT_NE(entry, nullptr);
        click(entry);
        // Checked right after the click, before any wait, so the menus must close at once and not
        // when the action ends.
        EXPECT_TRUE(vm->menuEntries.isEmpty());
        ASSERT_TRUE(waitUntil(c.started, 10000));
    }
    // The open dialog alone does not prove that work began; exactly one 0x0B frame per display
    // does.
    ASSERT_TRUE(waitUntil([&] { return a.display->framesWithCode(0x0B).size() == 1 && b.display->framesWithCode(0x0B).size() == 1; }))
        << "dcp reads each display's list";
}

}  // namespace

// Cutting one picture into a tile per display of a union wall, with Debian's ffmpeg
// on small generated sources, and the ways a cut ends early (with stand-ins for ffmpeg).
#include "common/translation/translation_manager.h"
#include "config/global_config.h"
#include "support/shipped_table.h"
#include "transcode/transcode_manager.h"
#include "transcode/union_cut_geometry.h"
#include "transcode_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace transcode_testing;

namespace {

using Tiles = TranscodeManager::UnionTiles;

// What one cut reported. The callbacks are counted rather than just noted, so a second answer or
// progress after the end can be seen.
struct CutOutcome {
    int calls = 0;
    bool ok = false;
    QString message;
    Tiles tiles;
    QList<int> progress;
    // Progress calls that came when an answer had already been given; a correct cut leaves it at
    // 0.
    int progressAfterResult = 0;
};

using testing_support::loadShippedTable;

class UnionCut : public TranscodeFixture {
protected:

    // Starts a cut and waits for its answer, or for a toast when `expectToast` says
    // the cut ends with one; either way the event loop is drained before returning.
    CutOutcome cut(const QString& path, int rows, int columns, const DeviceInfo& host,
                   const QString& layout = QStringLiteral("hall"), bool expectToast = false) {
        // Shared with both callbacks, which copy the pointer. If the wait below runs out, a late
        // answer still writes into a living object and not into a dead stack frame.
        auto o = std::make_shared<CutOutcome>();
        // Rows and columns are far apart in this call and in the opposite order to cut()'s own
        // parameters. Swapping them would still compile.
        TranscodeManager::unionCutTransCode(
            path, host.bitRate, columns, host.pixelSize,
            [o](int p) {
                o->progress.append(p);
                if (o->calls > 0) ++o->progressAfterResult;
            },
            host.resolution,
            [o](bool ok, const QString& message, const Tiles& tiles) {
                ++o->calls;
                o->ok = ok;
                o->message = message;
                o->tiles = tiles;
            },
            rows, layout);
        // The answer must come from the event loop and not from inside the call, so a caller can
        // finish its own set-up first.
        EXPECT_EQ(o->calls, 0) << "answered inside the call";
        // A cut that ends with a toast gives no answer, so waiting for one would use up the whole
        // limit of four minutes.
        EXPECT_TRUE(testing_support::waitUntil(
            [&] { return expectToast ? !toasts.empty() : o->calls > 0; }, 240000));
        testing_support::drainQueued();
        return *o;
    }

    static DeviceInfo host(const QString& name) {
        DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(name);
        d.ip = QStringLiteral("127.0.0.1");
        return d;
    }
    // Builds the path by hand instead of asking unionWorkFolder(), so a change there shows up
    // here. arg() applies only to the last literal and not to the joined string, so a "%1" in the
    // layout name would stay as it is.
    QString workFolder(const QString& layout, int rows, int columns) const {
        return GlobalConfig::transcodePath + "/union/" + layout + QStringLiteral("_%1x%2").arg(rows).arg(columns);
    }

    // Mean luma of the seven pixels of row y around x in the first frame.
    int lumaAt(const QString& path, int width, int height, int x, int y) {
        // One byte per pixel of the requested row.
        const QByteArray row = lumaRow(path, width, height, y);
        // The last index read is x + 3, so the row must hold at least x + 4 bytes. -1 lies outside
        // the range of a real luma value.
        if (row.size() < x + 4) return -1;
        int sum = 0;
        // Plain char can be signed, which would turn a bright 200 into -56; the cast keeps the sum
        // in 0 to 255 per pixel.
        for (int i = -3; i <= 3; ++i) sum += quint8(row.at(x + i));
        return sum / 7;
    }
};

// A source whose left half is white and right half black, so that the pad and every
// crop offset show in the tiles.
QStringList halfWhite(const QString& size, double seconds) {
    // The black box starts at half the width: for "192x108" columns 0 to 95 are white and 96 to
    // 191 black. For a picture the caller takes a single frame, and the seconds hardly matter.
    return {QStringLiteral("color=c=white:size=%1:rate=10:duration=%2,drawbox=x=iw/2:y=0:w=iw/2:h=ih:color=black:t=fill")
                .arg(size)
                .arg(seconds)};
}

// Six tiles fit into one ffmpeg run. Checked are the answer, the names, the emptied folder and, by
// luma samples, that every crop starts at the right place.
TEST_F(UnionCut, TwoByThreeWallOfAVideo) {
    // A name ffmpeg would read as a pattern, and a file an earlier cut left.
    const QString source = make("50% off.mp4", halfWhite("192x108", 0.5), {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    ASSERT_TRUE(QDir().mkpath(workFolder("hall", 2, 3)));
    const QString stale = workFolder("hall", 2, 3) + "/earlier_1_1_result.mp4";
    QFile earlier(stale);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("left over");
    // Closed before the cut starts, so the old file is complete on disk when the folder is
    // emptied.
    earlier.close();

    const CutOutcome o = cut(source, 2, 3, host("Orvanta_ke54_a"));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.message, "Cut and converted");
    // After 15 and 30 the numbers match 30 + 100 * k / 6, rounded up and held at 100. For k = 1 to
    // 4 that is 47, 64, 80 and 97; k = 5 would give 114 and shows as 100, and k = 6 adds no second
    // 100.
    EXPECT_EQ(o.progress, QList<int>({15, 30, 47, 64, 80, 97, 100}));
    EXPECT_EQ(o.progressAfterResult, 0);
    EXPECT_TRUE(toasts.empty());
    EXPECT_FALSE(QFileInfo::exists(stale)) << "the folder is emptied first";

    QList<TranscodeManager::TilePosition> keys;
    // Row by row with the columns inside, the order in which the map has to return its keys, since
    // the two lists are compared element by element.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) keys.append({r, c});
    EXPECT_EQ(o.tiles.keys(), keys);
    for (auto it = o.tiles.cbegin(); it != o.tiles.cend(); ++it) {
        const FileModel& f = it.value();
        // The name carries the source's name with its "%", while the path checked below must not
        // contain one. Name and file on disk are therefore two different things, and neither may
        // be derived from the other.
        EXPECT_EQ(f.name, QStringLiteral("50% off_%1_%2_result.mp4").arg(it.key().first).arg(it.key().second));
        EXPECT_EQ(QFileInfo(f.path).absolutePath(), workFolder("hall", 2, 3));
        EXPECT_FALSE(QFileInfo(f.path).fileName().contains('%')) << f.path.toStdString();
        EXPECT_EQ(f.extension, "mp4");
        const Probe p = probe(f.path);
        EXPECT_EQ(p.videoCodec, "h264") << f.path.toStdString();
        EXPECT_EQ(QSize(p.width, p.height), QSize(512, 512)) << f.path.toStdString();
    }

    // Canvas 1236 x 874 for a 192 x 108 source: 13 black rows above it, tiles of 79
    // source pixels, 56 apart. White is x < 96 of the source.
    const auto tile = [&](int r, int c) { return o.tiles.value({r, c}).path; };
    // Output row 20 is source row 20 * 79 / 512, about 3, which lies inside the 13 black rows. Row
    // 300 is about 46 and falls into the picture.
    EXPECT_LT(lumaAt(tile(1, 1), 512, 512, 256, 20), 60) << "the pad above the picture";
    EXPECT_GT(lumaAt(tile(1, 1), 512, 512, 256, 300), 200);
    // Column 100 of the second tile is source column 56 + 100 * 79 / 512, about 71, still white.
    // Column 450 is about 125 and past the edge at 96. The limits 60 and 200 leave room for what
    // encoding changes.
    EXPECT_GT(lumaAt(tile(1, 2), 512, 512, 100, 300), 200) << "x 56 to 95 of the source is white";
    EXPECT_LT(lumaAt(tile(1, 2), 512, 512, 450, 300), 60);
    EXPECT_LT(lumaAt(tile(1, 3), 512, 512, 256, 300), 60) << "from x 112 on the source is black";
    // The second row starts 56 source rows down. Output row 300 is about 56 + 46 = 102, inside the
    // picture, which ends at 13 + 108 = 121; row 495 is about 132 and lies in the lower pad.
    EXPECT_GT(lumaAt(tile(2, 1), 512, 512, 256, 300), 200);
    EXPECT_LT(lumaAt(tile(2, 1), 512, 512, 256, 495), 60) << "the pad below the picture";
}

// A picture has no length of its own, so the conversion loops it and cuts at 5 seconds.
TEST_F(UnionCut, PictureTilesBecomeFiveSecondVideos) {
    // One row of two: the tiles lie side by side.
    // ffmpeg would write (and read) "poster_%d.png" as a numbered sequence.
    const QString source = inputPath("poster_%d.png");
    // Generated under a plain name first and renamed afterwards, because ffmpeg would take the
    // "%d" in an output name for a frame number.
    ASSERT_TRUE(QFile::rename(make("poster.png", halfWhite("160x90", 1), {"-frames:v", "1"}), source));
    const CutOutcome o = cut(source, 1, 2, host("Orvanta_ke54_a"), "row");
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    // With two tiles each is worth 50: 30 + 50 = 80, and the next step would be 130 and is held at
    // 100.
    EXPECT_EQ(o.progress, QList<int>({15, 30, 80, 100}));
    ASSERT_EQ(o.tiles.size(), 2);
    for (const FileModel& f : o.tiles) {
        const Probe p = probe(f.path);
        EXPECT_EQ(p.videoCodec, "h264");
        EXPECT_EQ(QSize(p.width, p.height), QSize(512, 512));
        // Half a second of play, because a video's length is a whole number of frames and
        // containers round it.
        EXPECT_NEAR(p.duration, 5.0, 0.5);
    }
    EXPECT_EQ(o.tiles.value({1, 1}).name, "poster_%d_1_1_result.mp4");
    EXPECT_GT(lumaAt(o.tiles.value({1, 1}).path, 512, 512, 256, 256), 200);
    EXPECT_LT(lumaAt(o.tiles.value({1, 2}).path, 512, 512, 400, 256), 60);
}

// This host has the 1300x512 display. Its tiles are square after the crop, so they take the filter
// graph that puts the same picture side by side, and each file comes out 1300 wide instead of 512.
TEST_F(UnionCut, WideHostShowsEachSquareTileTwice) {
    const QString source = makeVideo("square.mov", "96x96");
    const CutOutcome o = cut(source, 2, 1, host("Orvanta_kj4_a"), "column");
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    ASSERT_EQ(o.tiles.size(), 2);
    for (const FileModel& f : o.tiles) {
        const Probe p = probe(f.path);
        EXPECT_EQ(p.videoCodec, "h264");
        EXPECT_EQ(QSize(p.width, p.height), QSize(1300, 512));
    }
}

// One run makes several tiles; each must come out as a run of its own made it (the pad
// and the crop in front of that tile's conversion, the same geometry).
struct SameTiles {
    const char* label;
    int rows, columns;
    const char* host;
    const char* kind;  // "video", "gif" or "image"
};

// GoogleTest finds this by its name and argument types and prints the label; otherwise it would
// show the bytes of the struct.
void PrintTo(const SameTiles& t, std::ostream* os) { *os << t.label; }

// UnionCut is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second copy of the Test base class.
class UnionCutSameTiles : public UnionCut, public ::testing::WithParamInterface<SameTiles> {
protected:
    // The sources are 160x90, and the test body passes the same numbers to the geometry; changing
    // one means changing both.
    QString source(const QString& kind) {
        const QStringList picture = halfWhite("160x90", 1);
        if (kind == "gif") return make("wall.gif", picture, {});
        if (kind == "image") return make("wall.png", picture, {"-frames:v", "1"});
        // The second input is a tone, so the comparison of audio codecs has something to compare.
        // "-shortest" ends the file with the shorter of the two streams.
        return make("wall.mp4", picture + QStringList{"sine=frequency=440:duration=1"},
                    {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    }
    // The tile of (row, column) made alone, as the cut made every tile before.
    QString aloneTile(const QString& path, const QString& kind, const DeviceInfo& d, const UnionCutGeometry& g, int row,
                      int column) {
        const QString out = inputPath(QStringLiteral("alone_%1_%2.mp4").arg(row).arg(column));
        const QString filter = g.tileFilter(row, column);
        QStringList args;
        // The wide display has lists of its own, tried first. The size passed is that of the tile
        // after the crop, not of the source, because the shape of the tile decides which filter is
        // used.
        if (d.resolution == TranscodeManager::wideResolution) {
            const QSize tile(int(g.tileSide), int(g.tileSide));
            args = TranscodeManager::jyFfmpegCommandListForSize(path, out, kind, d.bitRate, tile, filter);
        }
        // An empty list means the wide display has nothing special for this shape, or the display
        // isn't wide; both fall back to the general list with the same filter in front.
        if (args.isEmpty())
            args = TranscodeManager::getGeneralFfmpegCommandList(path, out, kind, d.bitRate, d.resolution, filter);
        int code = -1;
        // "-v error" goes before the list, ahead of the inputs, and keeps the log short. The list
        // already starts with "-y", so an older file is replaced.
        runToEnd(ffmpeg, QStringList{"-v", "error"} << args, nullptr, &code);
        EXPECT_EQ(code, 0) << "tile " << row << "," << column;
        return out;
    }
    // Has ffprobe decode the stream and count, instead of trusting a number stored in the file.
    // Text that is no number gives 0, which the check on the frame count of the lone tile catches.
    int frameCount(const QString& path) {
        QByteArray out;
        runToEnd(ffprobe,
                 {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries", "stream=nb_read_frames",
                  "-of", "csv=p=0", path},
                 &out);
        return out.trimmed().toInt();
    }
};

// Makes the wall in one go, then each tile again in a run of its own with the filter from
// tileFilter(), and compares the two. Bytes are not compared, only what a viewer would notice:
// size, codecs, number of frames and brightness.
TEST_P(UnionCutSameTiles, EachTileAsARunOfItsOwnMadeIt) {
    const SameTiles t = GetParam();
    const QString path = source(QString::fromUtf8(t.kind));
    const DeviceInfo d = host(QString::fromUtf8(t.host));
    const CutOutcome o = cut(path, t.rows, t.columns, d, "same");
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    // The percents depend only on the number of tiles, not on how they are spread over the runs.
    EXPECT_EQ(o.progress, UnionCutProgress::sequence(t.rows * t.columns));
    ASSERT_EQ(o.tiles.size(), t.rows * t.columns);

    const UnionCutGeometry g = *UnionCutGeometry::compute(d.pixelSize, t.rows, t.columns, 160, 90);
    for (auto it = o.tiles.cbegin(); it != o.tiles.cend(); ++it) {
        const auto [row, column] = it.key();
        SCOPED_TRACE(testing::Message() << "tile " << row << "," << column);
        const QString alone = aloneTile(path, QString::fromUtf8(t.kind), d, g, row, column);
        const Probe together = probe(it.value().path);
        const Probe apart = probe(alone);
        EXPECT_EQ(QSize(together.width, together.height), QSize(apart.width, apart.height));
        EXPECT_EQ(together.videoCodec, apart.videoCodec);
        EXPECT_EQ(together.audioCodec, apart.audioCodec);
        EXPECT_EQ(frameCount(it.value().path), frameCount(alone));
        // Two unreadable files would agree on 0 frames, so a real count is asked for as well.
        EXPECT_GT(frameCount(alone), 0);
        // The same part of the source: the middle rows of the first pictures agree.
        const QByteArray a = lumaRow(it.value().path, together.width, together.height, together.height / 2);
        const QByteArray b = lumaRow(alone, apart.width, apart.height, apart.height / 2);
        // ASSERT, because the loop below uses the length of the first row to index both.
        ASSERT_EQ(a.size(), b.size());
        qint64 difference = 0;
        for (qsizetype i = 0; i < a.size(); ++i) difference += qAbs(int(quint8(a[i])) - int(quint8(b[i])));
        // Mean difference per pixel, at most 4 of 255. The two encodes may differ a little, but a
        // crop off by several pixels would shift the edge between white and black and raise the
        // mean. qMax keeps an empty row from dividing by zero.
        EXPECT_LE(difference / qMax<qsizetype>(1, a.size()), 4);
    }
    // Only the finished tiles may remain, with no helper file from the runs beside them.
    EXPECT_EQ(QDir(workFolder("same", t.rows, t.columns)).entryList(QDir::Files).size(), t.rows * t.columns);
}

// The walls cover one run and two, both kinds of display and the three kinds of source. Nine tiles
// are more than one run takes, which is why the 3 x 3 wall needs a second.
const SameTiles kSameTiles[] = {
    {"2 x 2 wall of a video", 2, 2, "Orvanta_ke54_a", "video"},
    {"3 x 3 wall of a video in two runs", 3, 3, "Orvanta_ke54_a", "video"},
    {"1 x 3 wall of a video on a wide host", 1, 3, "Orvanta_kj4_a", "video"},
    {"1 x 3 wall of a picture", 1, 3, "Orvanta_ke54_a", "image"},
    {"2 x 2 wall of a gif", 2, 2, "Orvanta_ke51_a", "gif"},
};

INSTANTIATE_TEST_SUITE_P(Walls, UnionCutSameTiles, ::testing::ValuesIn(kSameTiles),
                         [](const ::testing::TestParamInfo<SameTiles>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must be unique within the suite. A new label
                             // therefore has to differ from the others and hold no other
                             // punctuation.
                             QString name = QString::fromUtf8(info.param.label);
                             name.replace(' ', '_');
                             return name.toStdString();
                         });

// The real ffmpeg with one output sent to a full disk: the run fails after it began the
// other tiles, which no longer stay; the tiles of an earlier run do.
TEST_F(UnionCut, AnOutputThatCannotBeWrittenFailsTheCut) {
    // A real clip, since the real ffmpeg has to open and convert it before the write fails.
    const QString source = make("clip.mp4", halfWhite("160x90", 1), {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
    struct Case {
        int rows, columns;
        const char* full;  // the tile written to /dev/full
        const char* message;
        QList<int> progress;
        QStringList left;
    };
    // In the 3 x 3 wall the first run makes four tiles and succeeds, which gives 42, 53, 64 and 75
    // and leaves four files. The second run fails on row 2, column 3 and leaves none of its five,
    // not even those it had begun.
    const Case cases[] = {
        {2, 2, "tile_1_2", "ffmpeg failed on the tile of row 1, column 2 (exit code 1)", {15, 30}, {}},
        {3, 3, "tile_2_3", "ffmpeg failed on the tile of row 2, column 3 (exit code 1)", {15, 30, 42, 53, 64, 75},
         {"tile_1_1.mp4", "tile_1_2.mp4", "tile_1_3.mp4", "tile_2_1.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        // The script passes every argument on to the real ffmpeg except one output path. Each turn
        // takes the first argument off the front and adds it, or its replacement, at the back, so
        // after a full round the order is as before. "-f mp4" is needed because /dev/full has no
        // extension to tell the format. exec makes ffmpeg's exit code that of the script.
        GlobalConfig::ffmpegPath = makeScript(
            "ffmpeg-full", QStringLiteral("for a in \"$@\"; do\n"
                                          "  shift\n"
                                          "  case \"$a\" in *%1.mp4) set -- \"$@\" -f mp4 file:/dev/full;; "
                                          "*) set -- \"$@\" \"$a\";; esac\n"
                                          "done\n"
                                          "exec '%2' \"$@\"")
                               .arg(QString::fromUtf8(c.full), ffmpeg));
        const CutOutcome o = cut(source, c.rows, c.columns, host("Orvanta_ke54_a"));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
        // The answer carries no tiles even when files of an earlier run are still in the folder.
        EXPECT_TRUE(o.tiles.isEmpty());
        EXPECT_EQ(o.progress, c.progress);
        const QDir folder(workFolder("hall", c.rows, c.columns));
        EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), c.left);
        // The files that stay must be whole: ffprobe can still read a width from them.
        for (const QString& name : c.left) EXPECT_EQ(probe(folder.filePath(name)).width, 512) << name.toStdString();
    }
}

// The folder name joins layout, rows and columns, in that order, so 2x3 and 3x2 of the same layout
// don't empty each other's files.
TEST(UnionCutFolder, OneFolderPerLayoutAndSizeInsideTheUnionFolder) {
    testing_support::FakePlatform platform;
    const QString root = GlobalConfig::transcodePath + "/union/";
    EXPECT_EQ(TranscodeManager::unionWorkFolder("hall", 2, 3), root + "hall_2x3");
    EXPECT_EQ(TranscodeManager::unionWorkFolder("hall", 3, 2), root + "hall_3x2");
    // Percent signs in a layout name must survive as typed, even where they look like a place
    // holder for QString::arg or a frame number for ffmpeg.
    EXPECT_EQ(TranscodeManager::unionWorkFolder("50% .x", 1, 2), root + "50% .x_1x2");
    EXPECT_EQ(TranscodeManager::unionWorkFolder("%1", 2, 3), root + "%1_2x3");
    EXPECT_EQ(TranscodeManager::unionWorkFolder("%03d", 2, 3), root + "%03d_2x3");
    // A name that is empty, is ".." or holds a slash gives an empty path instead of a folder.
    EXPECT_EQ(TranscodeManager::unionWorkFolder("..", 2, 3), "");
    EXPECT_EQ(TranscodeManager::unionWorkFolder("a/b", 2, 3), "");
    EXPECT_EQ(TranscodeManager::unionWorkFolder("", 2, 3), "");
}

// Stand-ins for ffmpeg: the probe ("-i" and a path) describes a 1920x1080 video;
// a conversion runs `convert` for each of its outputs in turn, with $out set to it.
QString standIn(const QString& convert, const QString& probeLine = "  Stream #0:0: Video: h264, yuv420p, 1920x1080") {
    // Each call first adds its arguments to a log next to the script. Two arguments mean the
    // probe, which prints the stream line on stderr and exits with 1, as ffmpeg does when no
    // output is named. Otherwise an argument that starts with "file:" and doesn't follow "-i" is
    // an output. Both texts go into one arg() call, so a "%" in the first is not filled by the
    // second.
    return QStringLiteral(
               "echo \"$@\" >> \"$0.calls\"\n"
               "if [ \"$#\" -eq 2 ]; then echo '%1' >&2; exit 1; fi\n"
               "previous=\n"
               "for a in \"$@\"; do\n"
               "  out=\"${a#file:}\"\n"
               "  if [ \"$previous\" != -i ] && [ \"$out\" != \"$a\" ]; then %2\n  fi\n"
               "  previous=\"$a\"\n"
               "done")
        .arg(probeLine, convert);
}

struct EarlyEnd {
    const char* label;
    const char* convert;     // what a conversion does
    const char* sourceName;  // made as a small file
    int rows, columns;
    bool toast;               // ends with a toast and no answer
    const char* expected;     // the toast, or a part of the answer's message
    QList<int> progress;
    int conversions;          // how many ffmpeg conversion runs there were
    QStringList left;         // what stays in the work folder
};

void PrintTo(const EarlyEnd& e, std::ostream* os) { *os << e.label; }

class UnionCutEnds : public UnionCut, public ::testing::WithParamInterface<EarlyEnd> {};

// Follows one cut that fails at a given step and checks what it leaves: the runs made, the
// percents sent, the files kept, and either one answer or one toast.
TEST_P(UnionCutEnds, NothingIsSentAfterAFailedStep) {
    const EarlyEnd e = GetParam();
    const QString script = makeScript("ffmpeg", standIn(e.convert));
    GlobalConfig::ffmpegPath = script;
    const QString source = makeFile(e.sourceName, "x");
    const CutOutcome o = cut(source, e.rows, e.columns, host("Orvanta_ke51_a"), "hall", e.toast);

    // The log exists only if the script ran at least once. Without it the list stays empty, which
    // fits the rows that expect no conversion.
    QFile log(script + ".calls");
    const QStringList calls =
        log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
    // Every conversion list starts with "-y" and the probe with "-i", so this counts the
    // conversions alone. It counts runs, not tiles: six tiles in one run are one line.
    EXPECT_EQ(calls.filter(QRegularExpression("^-y ")).size(), e.conversions) << calls.join("\n").toStdString();
    // Percents for tiles come only from runs that succeeded. In the first row tile 1 is written
    // before tile 2 fails, and still nothing follows 30; in the second the four tiles of the first
    // run bring it to 75.
    EXPECT_EQ(o.progress, e.progress);
    // Tiles of the runs before the failed one stay; nothing of the failed run does.
    EXPECT_EQ(QDir(workFolder("hall", e.rows, e.columns)).entryList(QDir::Files, QDir::Name), e.left);
    // A grid that is too small is refused with a toast before any work and gives no answer, so the
    // checks on the answer don't apply.
    if (e.toast) {
        EXPECT_EQ(o.calls, 0);
        EXPECT_EQ(toastTexts(), QStringList{QString::fromUtf8(e.expected)});
        return;
    }
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.tiles.isEmpty());
    // Where ffmpeg's error names no tile, the message points at the first tile of the run: the row
    // that exits with 3 after writing tile 1_3 expects row 1, column 1.
    EXPECT_TRUE(o.message.contains(QString::fromUtf8(e.expected))) << o.message.toStdString();
    EXPECT_TRUE(toasts.empty()) << "the caller shows the message";
}

// Up to six tiles go to one run: a 3 x 3 wall takes a run of four, then one of five.
const EarlyEnd kEnds[] = {
    {"second tile fails", "case \"$out\" in *tile_1_2*) exit 1;; esac; echo data > \"$out\"", "clip.mp4", 2, 3,
     false, "row 1, column 2 (exit code 1)", {15, 30}, 1, {}},
    {"a tile of the second run fails", "case \"$out\" in *tile_3_1*) exit 1;; esac; echo data > \"$out\"",
     "clip.mp4", 3, 3, false, "row 3, column 1 (exit code 1)", {15, 30, 42, 53, 64, 75}, 2,
     {"tile_1_1.mp4", "tile_1_2.mp4", "tile_1_3.mp4", "tile_2_1.mp4"}},
    {"a run that fails after writing every tile", "echo data > \"$out\"; case \"$out\" in *tile_1_3*) exit 3;; esac",
     "clip.mp4", 1, 3, false, "row 1, column 1 (exit code 3)", {15, 30}, 1, {}},
    {"a tile that is written empty", "case \"$out\" in *tile_2_1*) : > \"$out\"; exit 0;; esac; echo data > \"$out\"",
     "clip.mp4", 2, 2, false, "no tile for row 2, column 1", {15, 30}, 1, {}},
    {"a tile that is not written", "exit 0", "clip.mp4", 1, 2, false, "no tile for row 1, column 1", {15, 30}, 1, {}},
    {"ffmpeg crashes", "echo data > \"$out\"; kill -SEGV $$", "clip.mp4", 1, 2, false, "stopped unexpectedly",
     {15, 30}, 1, {}},
    {"no argument list for the kind", "echo data > \"$out\"", "notes.txt", 2, 3, false, "Invalid file type", {15, 30}, 0, {}},
    {"one display", "echo data > \"$out\"", "clip.mp4", 1, 1, true, "cutGridTooSmall", {}, 0, {}},
    {"no rows", "echo data > \"$out\"", "clip.mp4", 0, 3, true, "cutGridTooSmall", {}, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Steps, UnionCutEnds, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EarlyEnd>& info) {
                             QString name = QString::fromUtf8(info.param.label);
                             // Both calls change the string in place, so they can be chained.
                             name.replace(' ', '_').remove('-');
                             return name.toStdString();
                         });

// A "%" in the source's name, read as a place holder or not, stays in every tile's name.
TEST_F(UnionCut, TileNamesKeepTheSourceNameAsItStands) {
    GlobalConfig::ffmpegPath = makeScript("ffmpeg", standIn("echo data > \"$out\""));
    // Most of these hold something QString::arg would fill in: "%1", the swapped pair "%2%1" and
    // the localised "%L1". Adding row and column to a string that already contains the name would
    // replace them; "%1" must give "%1_1_1_result.mp4".
    for (const char* base : {"%03d", "%1", "%2%1", "a%%b", "%L1x", "100%"}) {
        const QString name = QString::fromUtf8(base);
        const CutOutcome o = cut(makeFile(name + ".mp4", "x"), 1, 2, host("Orvanta_ke51_a"));
        ASSERT_TRUE(o.ok) << base << ": " << o.message.toStdString();
        EXPECT_EQ(o.tiles.value({1, 1}).name, name + "_1_1_result.mp4") << base;
        EXPECT_EQ(o.tiles.value({1, 2}).name, name + "_1_2_result.mp4") << base;
    }
}

TEST_F(UnionCut, ASourceWithoutASizeShowsItsToastAndAnswersNothing) {
    // The probe answers, but without a video stream line, so no size can be read.
    GlobalConfig::ffmpegPath = makeScript("ffmpeg", standIn("echo data > \"$out\"", "no video here"));
    // The last argument makes the helper wait for the toast, as no answer will come.
    const CutOutcome o = cut(makeFile("clip.mp4", "x"), 2, 3, host("Orvanta_ke51_a"), "hall", true);
    EXPECT_EQ(toastTexts(), QStringList{"videoDataFailed"});
    EXPECT_EQ(o.calls, 0);
    EXPECT_TRUE(o.progress.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(workFolder("hall", 2, 3))) << "nothing is prepared before the size is known";
}

// The cut's own failures come in the user's language.
TEST_F(UnionCut, ItsFailuresAreInTheUsersLanguage) {
    const struct {
        const char* language;
        const char* expected;
    } cases[] = {
        {"English", "ffmpeg wrote no tile for row 1, column 1"},
        {"简体中文", "ffmpeg 未写出第 1 行第 1 列的分块"},
        {"Deutsch", "ffmpeg hat keine Kachel für Zeile 1, Spalte 1 geschrieben"},
    };
    // Exits with success and writes nothing, so the cut has to notice the missing file by itself.
    GlobalConfig::ffmpegPath = makeScript("ffmpeg", standIn("exit 0"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Loaded before the cut, because the message is put together while it runs.
        loadShippedTable(QString::fromUtf8(c.language));
        const CutOutcome o = cut(makeFile("clip.mp4", "x"), 1, 2, host("Orvanta_ke51_a"));
        EXPECT_FALSE(o.ok);
        // Whole sentences are compared, so the row and column must land in the right places in
        // each language.
        EXPECT_EQ(o.message, QString::fromUtf8(c.expected));
    }
}

// These three end with an answer that carries the message and show no toast, unlike a single
// conversion, where a missing file gives the toast "fileMissing". No percent is sent either, not
// even the first 15.
TEST_F(UnionCut, AMissingSourceOrProgramIsAnswered) {
    {
        const CutOutcome o = cut(inputPath("gone.mp4"), 2, 3, host("Orvanta_ke51_a"));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, "The file does not exist");
        EXPECT_TRUE(o.progress.isEmpty());
    }
    {
        // A path is set but no program is there, so the failure shows only when the start is
        // tried.
        GlobalConfig::ffmpegPath = inputPath("no-such-ffmpeg");
        const CutOutcome o = cut(makeFile("clip.mp4", "x"), 2, 3, host("Orvanta_ke51_a"));
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.message.contains("could not be started")) << o.message.toStdString();
        EXPECT_TRUE(o.progress.isEmpty());
    }
    {
        // An empty path has a message of its own, apart from a program that could not be started.
        GlobalConfig::ffmpegPath.clear();
        const CutOutcome o = cut(makeFile("clip.mp4", "x"), 2, 3, host("Orvanta_ke51_a"));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, "No ffmpeg program is set");
        EXPECT_TRUE(o.progress.isEmpty());
    }
    // Checked once at the end for the three cases together.
    EXPECT_TRUE(toasts.empty());
}

}  // namespace

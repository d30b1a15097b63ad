// Real conversions with Debian's ffmpeg on tiny generated inputs, and the ways a
// run can fail (wrong program, crash, corrupt input).
#include "transcode/ffmpeg_program.h"
#include "transcode/transcode_manager.h"
#include "transcode_fixture.h"

#include <gtest/gtest.h>

using namespace transcode_testing;

namespace {

// Filter for a square source on the 1300x512 canvas: two 512x512 copies side by side. The first is
// padded in at column 69 and fills columns 69 to 580, the second is laid over at 719 and fills 719
// to 1230, so columns 0 to 68, 581 to 718 and 1231 to 1299 stay black. The tests compare this text
// as a whole argument, so a single changed character fails them.
const QString G = QStringLiteral("[0:v]scale=512:512,pad=1300:512:69:0[a];[1:v]scale=512:512[b];[a][b]overlay=719");
// Filter for a source that is narrower than the canvas but not square. The height becomes 512, the
// width follows the source's shape, and the rest is padded at the right: 96x64 becomes 768x512,
// which leaves columns 768 to 1299 black.
const QString V = QStringLiteral("scale=-1:512,pad=1300:512:0:0");

// The display models of the hot-spot table, by a name of each model.
struct Model {
    // Serves as the display's wifiName, and without its underscores as the name of the test
    // instance, so two rows must not share it.
    const char* name;
    // Either WIDTHxHEIGHT or one number for a square: the last row's "512" is expected to give
    // 512x512.
    const char* resolution;
    // Value for "-b:v". It may be empty, as in the last row, and then the option is left out of
    // the command.
    const char* bitRate;
    // Size expected of the finished video, written out by hand so that the test does not depend on
    // how the code under test parses the resolution.
    int width;
    int height;
};

const Model kModels[] = {
    {"Orvanta_ke54", "512x512", "1M", 512, 512},      {"Orvanta_ke51_a", "720x720", "1M", 720, 720},
    {"Orvanta_kh82", "768x768", "1M", 768, 768},      {"Orvanta_kh81", "1024x1024", "1M", 1024, 1024},
    {"Orvanta_kh80", "1024x1024", "1M", 1024, 1024},  {"Orvanta_kc30", "720x720", "1M", 720, 720},
    {"Orvanta_kf60", "960x960", "1M", 960, 960},      {"Orvanta_kw9", "800x800", "2M", 800, 800},
    {"Orvanta_kj4", "1300x512", "2M", 1300, 512},     {"Orvanta_kj1", "1024x1024", "5M", 1024, 1024},
    {"Orvanta_zz99", "512x512", "1M", 512, 512},      {"Orvanta_km7", "768x768", "1M", 768, 768},
    {"Orvanta_km8", "1024x1024", "1M", 1024, 1024},   {"Orvanta", "512", "", 512, 512},
};

// The fixture supplies the temp folders and helpers, the interface supplies one row of the table.
// Each row runs as a test of its own with fresh folders, so the rows can all write CLIP.mp4.
class TranscodeEveryModel : public TranscodeFixture, public ::testing::WithParamInterface<Model> {};

// Runs one video through the whole conversion for each model, then compares the reported file with
// the one on disk and reads its streams with ffprobe. The 1300x512 row goes by way of the size
// probe and the padding filter, yet must still end at the size of the model.
TEST_P(TranscodeEveryModel, VideoBecomesH264Mp3OfTheModelSize) {
    const Model m = GetParam();
    // The capital extension has to be recognised as a video too, while the output's extension
    // comes out in small letters.
    const QString input = makeVideo("CLIP.MOV");
    const Outcome o = transcode(input, display(m.name, m.resolution, m.bitRate));
    ASSERT_TRUE(o.ok) << toastTexts().join(" | ").toStdString();
    // Stops here when no file was reported, because the lines below dereference it.
    ASSERT_TRUE(o.file.has_value());
    EXPECT_EQ(o.file->name, "CLIP.mp4");
    EXPECT_EQ(o.file->path, outputPath("CLIP.mp4"));
    EXPECT_EQ(o.file->extension, "mp4");
    EXPECT_GT(o.file->size, 0);
    // The size handed to the caller must be that of the finished file, not one taken while ffmpeg
    // was still writing.
    EXPECT_EQ(o.file->size, QFileInfo(o.file->path).size());
    EXPECT_TRUE(toasts.empty()) << toastTexts().join(" | ").toStdString();

    const Probe p = probe(o.file->path);
    EXPECT_EQ(p.videoCodec, "h264");
    EXPECT_EQ(p.audioCodec, "mp3");
    EXPECT_EQ(p.width, m.width);
    EXPECT_EQ(p.height, m.height);
    // The source lasts 1 s. The margin allows for frame rate conversion and for audio frames that
    // do not end exactly there.
    EXPECT_NEAR(p.duration, 1.0, 0.3);
    EXPECT_TRUE(QFileInfo::exists(input)) << "the input is read where it lies";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Model.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const Model& m, std::ostream* os) { *os << m.name; }

INSTANTIATE_TEST_SUITE_P(HotSpotTable, TranscodeEveryModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<Model>& info) {
                             // GoogleTest wants test names of letters and digits, so the
                             // underscores go: Orvanta_ke51_a becomes Orvantake51a.
                             return QString(info.param.name).replace('_', "").toStdString();
                         });

class TranscodeFfmpeg : public TranscodeFixture {};

// Both kinds of source without sound on a model that needs no size probe. The blocks keep the two
// outcomes apart, and the toasts are looked at once for both, since the fixture collects them over
// the whole test.
TEST_F(TranscodeFfmpeg, GifAndPictureForASquareModel) {
    const DeviceInfo d = display("Orvanta_ke54", "512x512", "1M");
    {
        const Outcome o = transcode(makeGif("ANIM.GIF"), d);
        ASSERT_TRUE(o.ok);
        const Probe p = probe(o.file->path);
        EXPECT_EQ(o.file->name, "ANIM.mp4");
        EXPECT_EQ(p.videoCodec, "h264");
        EXPECT_EQ(QSize(p.width, p.height), QSize(512, 512));
        // The GIF is made of 10 frames at 10 per second, so it keeps its own length of 1 s.
        EXPECT_NEAR(p.duration, 1.0, 0.3);
    }
    {
        const Outcome o = transcode(makePicture("IMG.JPG", "96x64"), d);
        ASSERT_TRUE(o.ok);
        const Probe p = probe(o.file->path);
        EXPECT_EQ(o.file->name, "IMG.mp4");
        EXPECT_EQ(p.videoCodec, "h264");
        EXPECT_EQ(QSize(p.width, p.height), QSize(512, 512));
        // A still has no length of its own; the conversion loops it and cuts it at 5 s.
        EXPECT_NEAR(p.duration, 5.0, 0.2);
    }
    EXPECT_TRUE(toasts.empty()) << toastTexts().join(" | ").toStdString();
}

// Where the source lands on the 1300 x 512 canvas, seen on the middle row of the
// first frame of a plain white source: black padding, white picture.
struct Placement {
    const char* label;
    const char* name;
    // Size of the source, whose shape decides the layout: square, narrower than 1300:512, or that
    // shape and wider.
    const char* size;
    // Picks how the test makes the source: "image" gives one frame, "gif" a second of frames,
    // anything else a video with sound.
    const char* kind;
    std::vector<std::pair<int, bool>> whiteAt;  // column, white?
    // Expected length of the output in seconds: 5 for a still, 1 for a source that moves.
    double duration;
};

// Sample columns for the doubled layout: 30, 650 and 1270 lie in the three black gaps, 300 and
// 1000 inside the two copies.
const std::vector<std::pair<int, bool>> kTwice = {{30, false}, {300, true}, {650, false}, {1000, true}, {1270, false}};
// Sample columns for a 96x64 source, which scales to 768x512: 30 and 600 fall on the picture, 1000
// and 1270 on the padding.
const std::vector<std::pair<int, bool>> kPadded = {{30, true}, {600, true}, {1000, false}, {1270, false}};
// Columns close to both edges and in the middle. All are white only when the picture covers the
// full width, which neither of the other layouts does.
const std::vector<std::pair<int, bool>> kStretched = {{5, true}, {650, true}, {1294, true}};

// The rows surround the border between padding and stretching. At 1299x512 the source is just
// narrower than 1300:512 and is padded, so column 1290 is still picture; at exactly 1300x512
// stretching begins, and 200x50, with a ratio of 4 against about 2.54, is stretched as well. The
// 64x96 portrait scales to about 341 columns, hence white at 100 and black at 600.
const Placement kPlacements[] = {
    {"SquarePictureTwice", "square.png", "64x64", "image", kTwice, 5.0},
    {"SquareGifTwice", "square.gif", "64x64", "gif", kTwice, 1.0},
    {"SquareVideoTwice", "square.mp4", "64x64", "video", kTwice, 1.0},
    {"WideVideoPadded", "wide.mp4", "96x64", "video", kPadded, 1.0},
    {"WideGifPadded", "wide.gif", "96x64", "gif", kPadded, 1.0},
    {"PortraitPicturePadded", "tall.png", "64x96", "image", {{100, true}, {600, false}}, 5.0},
    {"JustNarrowerThanTheDisplayPadded", "narrow.png", "1299x512", "image", {{1290, true}}, 5.0},
    {"TheDisplaysShapeStretched", "exact.png", "1300x512", "image", kStretched, 5.0},
    {"WiderThanTheDisplayStretched", "wider.png", "200x50", "image", kStretched, 5.0},
};

// Shows the label in failure messages in place of the struct's bytes.
void PrintTo(const Placement& p, std::ostream* os) { *os << p.label; }

class TranscodeWideModel : public TranscodeFixture, public ::testing::WithParamInterface<Placement> {};

// Makes a white source of the given shape, converts it for the 1300x512 model and samples one row
// of pixels. The size of the output alone could not tell the layouts apart, because all of them
// fill the same canvas.
TEST_P(TranscodeWideModel, PlacesTheSourceOnTheCanvas) {
    const Placement c = GetParam();
    const QString size = c.size;
    // One second of plain white at 10 frames per second. Any black in the output must then come
    // from the padding and not from the picture.
    const QString white = "color=c=white:size=" + size + ":rate=10:duration=1";
    QString input;
    // The still goes through makePicture, which takes one frame. The other two kinds use make
    // directly, because makeGif and makeVideo draw a test pattern whose dark parts could pass for
    // padding.
    if (QString(c.kind) == "image") input = makePicture(c.name, size, "white");
    else if (QString(c.kind) == "gif") input = make(c.name, {white}, {});
    else input = make(c.name, {white, "sine=frequency=440:duration=1"}, {"-c:v", "mpeg4", "-c:a", "aac", "-shortest"});

    const Outcome o = transcode(input, display("Orvanta_kj4", "1300x512", "2M"));
    ASSERT_TRUE(o.ok) << toastTexts().join(" | ").toStdString();
    EXPECT_TRUE(toasts.empty()) << toastTexts().join(" | ").toStdString();
    const Probe p = probe(o.file->path);
    EXPECT_EQ(p.videoCodec, "h264");
    EXPECT_EQ(QSize(p.width, p.height), QSize(1300, 512));
    EXPECT_NEAR(p.duration, c.duration, 0.3);
    // Row 256 is the middle of 512, well away from the top and bottom edges.
    const QByteArray row = lumaRow(o.file->path, 1300, 512, 256);
    // lumaRow gives an empty array when the frame is too short, and reading a column of that would
    // be out of range.
    ASSERT_EQ(row.size(), 1300);
    for (const auto& [column, isWhite] : c.whiteAt) {
        // QByteArray holds plain char, which may be signed: white, 255, would read as -1 without
        // the cast.
        const int luma = static_cast<unsigned char>(row.at(column));
        // The limits 200 and 40 leave room for the small changes that scaling and lossy coding
        // make to pure white and black.
        if (isWhite) EXPECT_GT(luma, 200) << "column " << column;
        else EXPECT_LT(luma, 40) << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, TranscodeWideModel, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.label); });

// Asks for the size of real, damaged and absent files. Several names carry a size that is not that
// of the content, so a parser that picked up "1920x1080" from the path ffmpeg prints would be
// caught. A file without a readable video stream must answer 0x0 and not stay silent.
TEST_F(TranscodeFfmpeg, ProbeReadsTheVideoStreamOfRealFiles) {
    struct Case {
        QString path;
        QSize size;
    };
    // The list makes its files while it is built, so all the inputs exist before the first probe
    // and before ffmpegPath is changed below.
    const std::vector<Case> cases = {
        {makeVideo("clip.mov", "96x64"), {96, 64}},
        {makeGif("anim.gif", "64x48"), {64, 48}},
        {makePicture("shot_1920x1080.png", "64x48"), {64, 48}},
        {makePicture("视频 照片.png", "80x60"), {80, 60}},
        {inputPath("missing_640x480.png"), {0, 0}},
        {makeFile("broken_320x240.mp4", QByteArray(4096, '\x5a')), {0, 0}},
    };
    for (const auto& c : cases) {
        // An empty optional means no answer yet, which keeps that state apart from the valid
        // answer 0x0.
        std::optional<QSize> got;
        TranscodeManager::getVideoWidthHeight(c.path, [&](QSize s) { got = s; });
        ASSERT_TRUE(testing_support::waitUntil([&] { return got.has_value(); }, 30000));
        EXPECT_EQ(*got, c.size) << c.path.toStdString();
    }
    // Without a program to run there is no size either.
    GlobalConfig::ffmpegPath = inputPath("no-such-ffmpeg");
    // A good file is probed here, so the 0x0 can only come from the program that does not start.
    std::optional<QSize> got;
    TranscodeManager::getVideoWidthHeight(cases.front().path, [&](QSize s) { got = s; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return got.has_value(); }, 30000));
    EXPECT_EQ(*got, QSize(0, 0));
}

// Looks at the argument list for the 1300x512 canvas without converting anything. An empty list
// has two meanings here: without a toast the wide layouts do not apply to this shape or kind, with
// "resolutionFailed" the size could not be read.
TEST_F(TranscodeFfmpeg, WideListFollowsTheProbedSize) {
    const QString out = outputPath("x.mp4");
    struct Case {
        QString path;
        QString kind;
        QStringList expected;
    };
    // Named outside the table because their paths are also needed inside the expected lists.
    const QString square = makePicture("square.png", "64x64");
    const QString wide = makeVideo("wide.mov", "96x64");
    // The square still is opened twice, once for each input of the doubling filter, and has no
    // audio options; the 5 s limit ends its loop. The 96x64 video is opened once, gets the padding
    // filter and MP3 sound, and keeps its length. The exact shape and the empty kind both give an
    // empty list.
    const std::vector<Case> cases = {
        {square, "image",
         {"-y", "-loop", "1", "-i", "file:" + square, "-i", "file:" + square, "-filter_complex", G, "-c:v", "libx264",
          "-vprofile", "baseline", "-level", "30", "-r", "30", "-refs", "1", "-b:v", "2M", "-pix_fmt", "yuvj420p", "-t",
          "5", "file:" + out}},
        {wide, "video",
         {"-y", "-i", "file:" + wide, "-vf", V, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r", "30",
          "-refs", "1", "-b:v", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050", "-pix_fmt", "yuvj420p",
          "file:" + out}},
        {makePicture("exact.png", "1300x512"), "image", {}},
        {square, "", {}},
    };
    for (const auto& c : cases) {
        std::optional<QStringList> got;
        TranscodeManager::getJYFfmpegCommandList(c.path, out, c.kind, "2M", [&](QStringList l) { got = l; });
        ASSERT_TRUE(testing_support::waitUntil([&] { return got.has_value(); }, 30000));
        EXPECT_EQ(*got, c.expected) << c.path.toStdString() << " " << c.kind.toStdString();
    }
    // None of the cases above may raise a message, not even those with an empty list.
    EXPECT_TRUE(toasts.empty());

    std::optional<QStringList> got;
    TranscodeManager::getJYFfmpegCommandList(inputPath("missing.png"), out, "image", "2M",
                                             [&](QStringList l) { got = l; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return got.has_value(); }, 30000));
    EXPECT_TRUE(got->isEmpty());
    // This toast is what tells the unreadable file from a shape that needs no special list.
    EXPECT_EQ(toastTexts(), QStringList{"resolutionFailed"});
}

// A stand-in that writes each argument it gets on a line of `log`, then runs ffmpeg.
QString recordingBody(const QString& log, const QString& ffmpeg, const QString& before = QString()) {
    // The marker line separates the runs that share a log. printf writes an argument as it stands,
    // where echo might treat a backslash or a leading dash specially. exec puts ffmpeg in the
    // place of the shell, so its exit code, its output and a signal to it work as if it had been
    // started directly. Both paths stand in single quotes and must not contain one.
    return "echo '--run--' >> '" + log + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\n" +
           before + "exec '" + ffmpeg + "' \"$@\"";
}
// Turns the log back into one argument list for each run. A log that cannot be opened, as when the
// program never ran, gives no runs.
std::vector<QStringList> recordedRuns(const QString& log) {
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return {};
    std::vector<QStringList> runs;
    // The split leaves an empty string after the last newline, and skipping empty lines drops it.
    // An empty argument would be dropped the same way.
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line == "--run--") runs.emplace_back();
        else if (!runs.empty() && !line.isEmpty()) runs.back() << line;
    }
    return runs;
}

// Puts a recorder in front of ffmpeg and compares the arguments it receives. They must arrive one
// by one, as from a program started without a shell.
TEST_F(TranscodeFfmpeg, FfmpegGetsEachArgumentWholeAndInOrder) {
    const QString log = inputPath("args.log");
    GlobalConfig::ffmpegPath = makeScript("ffmpeg-recorder", recordingBody(log, ffmpeg));

    // A shell would split this name at the spaces, expand the variable, take the quotes away and
    // end the command at the semicolon.
    const QString input = makeVideo("my clip 视频 'quoted' $HOME;.mov");
    const Outcome o = transcode(input, display("Orvanta", "512", ""));
    ASSERT_TRUE(o.ok) << toastTexts().join(" | ").toStdString();
    const QString out = outputPath("my clip 视频 'quoted' $HOME;.mp4");
    EXPECT_EQ(o.file->path, out);
    const auto runs = recordedRuns(log);
    // A single run: a square model needs no size probe before it converts.
    ASSERT_EQ(runs.size(), 1u);
    // The resolution "512" has become 512x512, and "-b:v" is absent because the bit rate is empty.
    EXPECT_EQ(runs[0], (QStringList{"-progress", "pipe:1", "-y", "-i", "file:" + input, "-c:v", "libx264", "-vprofile",
                                    "baseline", "-level", "30", "-s", "512x512", "-r", "30", "-refs", "1", "-c:a", "libmp3lame", "-ac", "2",
                                    "-ar", "22050", "-pix_fmt", "yuvj420p", "file:" + out}));
    EXPECT_EQ(QSize(probe(out).width, probe(out).height), QSize(512, 512));
}

// Names ffmpeg reads as something other than the file when handed over as they stand: a
// numbered sequence, a protocol. Relative ones are given from the inputs' folder.
struct OddName {
    const char* label;
    const char* name;
    const char* kind;  // "video", "gif" or "image"
    // Protocol names need this: an absolute path begins with a slash, so "concat:" or "pipe:"
    // would no longer stand at its start.
    bool relative;
    bool wideModel;    // the 1300x512 model, which probes the size first
};
void PrintTo(const OddName& c, std::ostream* os) { *os << c.label; }

// With "%d" ffmpeg's image reader would look for numbered files. The "file:y.mov" row is a file
// whose real name begins with "file:"; passed without another prefix it would be taken for y.mov,
// which does not exist.
const OddName kOddNames[] = {
    {"NumberedPicture", "a_%d.jpg", "image", false, false},
    {"NumberedPictureWithWidth", "%03d.png", "image", false, false},
    {"NumberedPictureOnTheWideModel", "wide_%d.png", "image", false, true},
    {"PercentInAGif", "anim_%d.gif", "gif", false, false},
    {"PercentInAVideo", "clip_%d.mov", "video", false, false},
    {"ConcatProtocol", "concat:x.mp4", "video", true, false},
    {"PipeProtocol", "pipe:1.jpg", "image", true, false},
    {"FileProtocolTwice", "file:y.mov", "video", true, true},
};

class TranscodeOddNames : public TranscodeFixture, public ::testing::WithParamInterface<OddName> {
protected:
    // The working folder belongs to the whole process and the inputs folder is deleted with the
    // fixture, so without this step later tests would start in a folder that is gone. It also runs
    // after a failed assertion.
    void TearDown() override {
        QDir::setCurrent(previousFolder);
        TranscodeFixture::TearDown();
    }
    // Filled when the test object is built, before the test body can change the folder.
    const QString previousFolder = QDir::currentPath();
};

// Gives a file an awkward name, converts it and expects what a plain name would give: the same
// size and codec, an output named after the whole odd name, and an input that is still in its
// place.
TEST_P(TranscodeOddNames, AreReadAsThePlainFile) {
    const OddName c = GetParam();
    const QString kind = c.kind;
    // Made under a plain name first: ffmpeg would write a sequence for "%d" too.
    const QString made = kind == "image" ? makePicture("made.png", "96x64", "white")
                         : kind == "gif" ? makeGif("made.gif", "96x64")
                                         : makeVideo("made.mov", "96x64");
    // Only the name changes, the content stays: "a_%d.jpg" holds the bytes of a PNG.
    ASSERT_TRUE(QFile::rename(made, inputPath(c.name)));
    QString path = inputPath(c.name);
    if (c.relative) {
        ASSERT_TRUE(QDir::setCurrent(inputs.path()));
        path = c.name;
    }
    const DeviceInfo d = c.wideModel ? display("Orvanta_kj4", "1300x512", "2M") : display("Orvanta_ke54", "512x512", "1M");

    const Outcome o = transcode(path, d);
    ASSERT_TRUE(o.ok) << toastTexts().join(" | ").toStdString();
    EXPECT_TRUE(toasts.empty()) << toastTexts().join(" | ").toStdString();
    const QString name = QString(c.name);
    // Cuts at the last dot only, so "concat:x.mp4" must keep its prefix and "a_%d.jpg" becomes
    // "a_%d.mp4".
    EXPECT_EQ(o.file->path, outputPath(name.left(name.lastIndexOf('.')) + ".mp4"));
    const Probe p = probe(o.file->path);
    EXPECT_EQ(p.videoCodec, "h264");
    EXPECT_EQ(QSize(p.width, p.height), c.wideModel ? QSize(1300, 512) : QSize(512, 512));
    // Only the still is plain white; the video for the wide model is a test pattern, whose
    // brightness proves nothing.
    if (c.wideModel && kind == "image") {
        // The probe found the size: padded at the right, not stretched.
        const QByteArray row = lumaRow(o.file->path, 1300, 512, 256);
        ASSERT_EQ(row.size(), 1300);
        // 96x64 scales to 768 columns, so 300 is picture and 1200 padding. Had the probe failed,
        // the picture would be stretched and column 1200 would be white.
        EXPECT_GT(static_cast<unsigned char>(row.at(300)), 200);
        EXPECT_LT(static_cast<unsigned char>(row.at(1200)), 40);
    }
    EXPECT_TRUE(QFileInfo(inputPath(c.name)).isFile()) << "the input stays where it lies";
    EXPECT_TRUE(QDir(GlobalConfig::transcodePath).entryList({"ffmpeg-input-*"}, QDir::AllEntries | QDir::Hidden).isEmpty())
        << "no link is left behind";
}

INSTANTIATE_TEST_SUITE_P(Names, TranscodeOddNames, ::testing::ValuesIn(kOddNames),
                         [](const ::testing::TestParamInfo<OddName>& info) { return std::string(info.param.label); });

// Shows the order of work for the wide model: first a run that only reads the size, then the
// conversion chosen by it. The order of the log is the order of the runs.
TEST_F(TranscodeFfmpeg, WideModelProbesFirstThenConverts) {
    const QString log = inputPath("args.log");
    GlobalConfig::ffmpegPath = makeScript("ffmpeg-recorder", recordingBody(log, ffmpeg));
    const QString input = makeGif("anim.gif", "64x64");
    const Outcome o = transcode(input, display("Orvanta_kj4", "1300x512", "2M"));
    ASSERT_TRUE(o.ok);
    const QString out = outputPath("anim.mp4");
    const auto runs = recordedRuns(log);
    ASSERT_EQ(runs.size(), 2u);
    // With an input and no output ffmpeg only describes the file, which is enough for the size.
    EXPECT_EQ(runs[0], (QStringList{"-i", "file:" + input}));
    // The square GIF gets the doubling filter and is opened twice. "-f gif" stands before the
    // first input only, since an input option applies to the next "-i".
    EXPECT_EQ(runs[1], (QStringList{"-progress", "pipe:1", "-y", "-f", "gif", "-i", "file:" + input, "-i",
                                    "file:" + input, "-filter_complex", G, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30",
                                    "-r", "30", "-refs", "1", "-b:v", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar",
                                    "22050", "-pix_fmt", "yuvj420p", "file:" + out}));
}

// A size that cannot be read must not stop the conversion: the user is told, and the picture is
// stretched to the canvas.
TEST_F(TranscodeFfmpeg, WideModelWithoutAProbedSizeStillConvertsStretched) {
    // The probe ("-i" and a path alone) prints nothing; conversions run for real.
    GlobalConfig::ffmpegPath = makeScript(
        "ffmpeg-mute-probe", "if [ \"$#\" -eq 2 ]; then echo 'nothing to see' >&2; exit 1; fi\nexec '" + ffmpeg +
                                 "' \"$@\"");
    const Outcome o = transcode(makePicture("square.png", "64x64", "white"), display("Orvanta_kj4", "1300x512", "2M"));
    ASSERT_TRUE(o.ok);
    // The message appears although the conversion succeeds, so a toast does not always mean
    // failure.
    EXPECT_EQ(toastTexts(), QStringList{"resolutionFailed"});
    const Probe p = probe(o.file->path);
    EXPECT_EQ(QSize(p.width, p.height), QSize(1300, 512));
    EXPECT_NEAR(p.duration, 5.0, 0.2);
    // The general list stretches the square over the whole canvas.
    const QByteArray row = lumaRow(o.file->path, 1300, 512, 256);
    ASSERT_EQ(row.size(), 1300);
    // These two columns rule out the other layouts: the doubled one is black at 30 and at 650, and
    // a padded square ends at column 511, which leaves 650 black.
    EXPECT_GT(static_cast<unsigned char>(row.at(30)), 200);
    EXPECT_GT(static_cast<unsigned char>(row.at(650)), 200);
}

// The size is asked for before the kind is judged, so a text file gives two messages, in this
// order. The failed probe alone does not end the work; the unknown kind does.
TEST_F(TranscodeFfmpeg, UnknownKindOnTheWideModelAfterTheProbe) {
    const Outcome o = transcode(makeFile("notes.txt", "hello"), display("Orvanta_kj4", "1300x512", "2M"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(toastTexts(), (QStringList{"resolutionFailed", "invalidFileType"}));
}

// Starts a second conversion while the first is running and expects each callback to get its own
// file, once.
TEST_F(TranscodeFfmpeg, ConversionsAtTheSameTimeDoNotMix) {
    const DeviceInfo d = display("Orvanta_ke51", "720x720", "1M");
    const QString video = makeVideo("one.mov");
    const QString gif = makeGif("two.gif");
    Outcome a, b;
    // Calls the manager directly, because the fixture's transcode waits for its answer and the two
    // runs would follow one another.
    TranscodeManager::transcode(video, [&](bool ok, std::optional<FileModel> f) { ++a.calls; a.ok = ok; a.file = f; }, d);
    TranscodeManager::transcode(gif, [&](bool ok, std::optional<FileModel> f) { ++b.calls; b.ok = ok; b.file = f; }, d);
    ASSERT_TRUE(testing_support::waitUntil([&] { return a.calls && b.calls; }, 90000));
    // Lets anything still queued arrive before the calls are counted, so a second answer would
    // show as 2.
    testing_support::drainQueued();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.file->path, outputPath("one.mp4"));
    EXPECT_EQ(b.file->path, outputPath("two.mp4"));
    // The video has sound and the GIF has none, so the audio streams would reveal exchanged
    // arguments. probe leaves the codec empty when there is no audio stream.
    EXPECT_EQ(probe(a.file->path).audioCodec, "mp3");
    EXPECT_EQ(probe(b.file->path).audioCodec, "");
}

// Uses the overload that takes a display name and looks up the entry itself. The expected size
// comes from the same lookup, so the test follows the table when it changes.
TEST_F(TranscodeFfmpeg, ByDisplayNameUsesItsHotSpotEntry) {
    const QString name = QStringLiteral("Orvanta_ke54_01");
    const DeviceInfo entry = DeviceInfo::getDeviceInfoByWifiName(name);
    bool done = false, ok = false;
    std::optional<FileModel> file;
    TranscodeManager::transcode(makeVideo("clip.mov", "96x64"),
                                [&](bool k, std::optional<FileModel> f) { done = true; ok = k; file = f; }, name);
    ASSERT_TRUE(testing_support::waitUntil([&] { return done; }, 90000));
    ASSERT_TRUE(ok);
    const Probe p = probe(file->path);
    EXPECT_EQ(p.videoCodec, "h264");
    // An entry without a resolution means no scaling, and the video keeps its own 96x64.
    const QString size = entry.resolution.isEmpty() ? QStringLiteral("96x64") : TranscodeManager::ffmpegSize(entry.resolution);
    EXPECT_EQ(QString("%1x%2").arg(p.width).arg(p.height), size);
}

// Both clip.mov and clip.gif map to clip.mp4. The second run uses a model of another size, so the
// dimensions show which run wrote the file.
TEST_F(TranscodeFfmpeg, AnEarlierOutputIsReplaced) {
    const DeviceInfo d = display("Orvanta_ke54", "512x512", "1M");
    const Outcome first = transcode(makeVideo("clip.mov", "96x64"), d);
    ASSERT_TRUE(first.ok);
    const Outcome second = transcode(makeGif("clip.gif", "64x64"), display("Orvanta_kh82", "768x768", "1M"));
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.file->path, first.file->path);
    const Probe p = probe(second.file->path);
    EXPECT_EQ(QSize(p.width, p.height), QSize(768, 768));
    // Guards against a size remembered from the first output.
    EXPECT_EQ(second.file->size, QFileInfo(second.file->path).size());
}

// Runs that do not give a usable file.
class TranscodeFailures : public TranscodeFixture {};

// Shell lines that set $out to the output path (the last argument, without "file:").
const QString kLastArgument = QStringLiteral("for last in \"$@\"; do :; done\nout=\"${last#file:}\"\n");

// Feeds the manager one bad program or input after another. Each must end in a failed answer
// without a file, and in exactly one message with the given words, or none where toastContains is
// null.
TEST_F(TranscodeFailures, EveryBadRunIsAFailureWithItsMessage) {
    struct Case {
        const char* label;
        // A function, so that a script or file is made only when its case comes up.
        std::function<QString()> program;  // the ffmpegPath to use
        QString input;                     // "": a good 1 s video
        const char* toastContains;         // nullptr: no toast
    };
    const std::vector<Case> cases = {
        {"no program set", [] { return QString(); }, "", "ffmpegNotSet"},
        {"program missing", [this] { return inputPath("nope/ffmpeg"); }, "", "could not be started"},
        {"a folder, not a program", [this] { return inputs.path(); }, "", "could not be started"},
        {"not executable", [this] { return makeFile("plain-file", "data"); }, "", "could not be started"},
        {"exits 0 and writes nothing", [] { return QString("/bin/true"); }, "", "no output"},
        {"exits 1 and writes nothing", [] { return QString("/bin/false"); }, "", "no output"},
        {"crashes", [this] { return makeScript("ffmpeg-crash", "kill -9 $$"); }, "", "stopped"},
        {"exits 0 with an empty file",
         [this] { return makeScript("ffmpeg-empty", kLastArgument + ": > \"$out\"\nexit 0"); }, "",
         "empty"},
        {"exits 3 after writing a file",
         [this] {
             // The file is there and not empty, but exit code 3 still makes the run a failure.
             // This is the one case without a toast.
             return makeScript("ffmpeg-partial", kLastArgument + "echo partial > \"$out\"\nexit 3");
         },
         "", nullptr},
        {"corrupt video", [this] { return ffmpeg; }, "corrupt.mp4", "no output"},
    };
    // One good input serves all the cases that name none, so their failures come from the program
    // and not from the file.
    const QString good = makeVideo("clip.mov");
    makeFile("corrupt.mp4", QByteArray(8192, '\x17'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Messages pile up over the whole test; without this the count of one would fail from the
        // second case on.
        toasts.clear();
        GlobalConfig::ffmpegPath = c.program();
        const Outcome o = transcode(c.input.isEmpty() ? good : inputPath(c.input), display("Orvanta_ke54", "512x512", "1M"));
        EXPECT_FALSE(o.ok);
        EXPECT_FALSE(o.file.has_value());
        if (c.toastContains) {
            // Must stop the test on a mismatch, because front() on an empty list is undefined.
            ASSERT_EQ(toasts.size(), 1u);
            EXPECT_FALSE(toasts.front().success);
            EXPECT_TRUE(toasts.front().message.contains(c.toastContains)) << toasts.front().message.toStdString();
        } else {
            EXPECT_TRUE(toasts.empty()) << toastTexts().join(" | ").toStdString();
        }
    }
}

// PATH for as long as the object lives.
class ScopedPath {
public:
    // Reads the old value before it sets the new one, since members are initialised ahead of the
    // constructor body.
    explicit ScopedPath(const QString& path) : _saved(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    // Runs at the end of each loop pass and also when a failed assertion leaves the test early, so
    // later tests find the old PATH.
    ~ScopedPath() { qputenv("PATH", _saved); }

private:
    QByteArray _saved;
};

// A stored preference wins even when it points to nothing; PATH is searched only when none is
// stored. Each case then converts with the chosen program, to show that the choice really works or
// fails as expected.
TEST_F(TranscodeFailures, TheSetProgramComesFirstThenTheOneOnPath) {
    // makeScript does not create folders, so "bin" must exist before the script is written into
    // it.
    QDir(inputs.path()).mkpath("bin");
    QDir(inputs.path()).mkpath("empty");
    // The script calls ffmpeg by its full path, so it still works when PATH holds nothing but the
    // test's folders.
    const QString onPath = makeScript("bin/ffmpeg", "exec \"" + ffmpeg + "\" \"$@\"");
    struct Case {
        const char* label;
        QString stored;  // the "ffmpegPath" preference; "": never set
        QString path;    // PATH
        QString chosen;
        const char* toastContains;  // of a transcode with the chosen program; nullptr: it works
    };
    // The first row has a working ffmpeg on PATH and must not fall back to it. The second puts an
    // empty folder in front, so the search has to go on to the next entry.
    const std::vector<Case> cases = {
        {"set, with ffmpeg on PATH", inputPath("nope/ffmpeg"), inputPath("bin"), inputPath("nope/ffmpeg"),
         "could not be started"},
        {"unset, ffmpeg on PATH", "", inputs.path() + "/empty:" + inputPath("bin"), onPath, nullptr},
        {"unset, no ffmpeg on PATH", "", inputPath("empty"), "", "ffmpegNotSet"},
    };
    const QString good = makeVideo("clip.mov");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ScopedPath path(c.path);
        // Removes the key altogether, because never set is a different state from stored as an
        // empty string.
        platform.preferences->strings.remove("ffmpegPath");
        if (!c.stored.isEmpty()) platform.preferences->strings["ffmpegPath"] = c.stored;
        toasts.clear();
        GlobalConfig::ffmpegPath = FfmpegProgram::chosen();
        EXPECT_EQ(GlobalConfig::ffmpegPath, c.chosen);
        const Outcome o = transcode(good, display("Orvanta_ke54", "512x512", "1M"));
        EXPECT_EQ(o.ok, c.toastContains == nullptr) << toastTexts().join(" | ").toStdString();
        if (c.toastContains) {
            ASSERT_EQ(toasts.size(), 1u);
            EXPECT_TRUE(toasts.front().message.contains(c.toastContains)) << toasts.front().message.toStdString();
        }
        // A missing key reads as an empty string, which equals the empty `stored`. The check comes
        // after the conversion, so neither choosing nor converting may write the preference.
        EXPECT_EQ(platform.preferences->strings.value("ffmpegPath"), c.stored) << "the preference is left as it was";
    }
}

TEST_F(TranscodeFailures, AStuckFfmpegIsEndedAndReported) {
    // A looped picture that cannot be decoded keeps ffmpeg busy without end and silent.
    TranscodeManager::stallTimeoutMs = 2000;
    // The beginning is that of a PNG, so ffmpeg takes the file for one, and the bytes after it
    // cannot be decoded.
    const QString corrupt = makeFile("corrupt.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(100, '\x01'));
    // Waits 30 s against a limit of 2 s, which leaves ample time for the program to be ended and
    // reported.
    const Outcome o = transcode(corrupt, display("Orvanta_ke54", "512x512", "1M"), 30000);
    EXPECT_FALSE(o.ok);
    ASSERT_EQ(toasts.size(), 1u);
    // Ended by the watchdog, not by ffmpeg.
    EXPECT_TRUE(toasts.front().message.contains("stopped responding")) << toasts.front().message.toStdString();

    // The size probe of a silent program ends the same way, with no size.
    toasts.clear();
    // exec replaces the shell, so ending the process ends the sleep too. Its 60 s are longer than
    // the wait below, so an answer in time can only come from the limit.
    GlobalConfig::ffmpegPath = makeScript("ffmpeg-silent", "exec sleep 60");
    std::optional<QSize> got;
    TranscodeManager::getVideoWidthHeight(corrupt, [&](QSize s) { got = s; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return got.has_value(); }, 30000));
    EXPECT_EQ(*got, QSize(0, 0));
}

// The limit counts silence, not running time: each sign of life has to start it again.
TEST_F(TranscodeFailures, ASlowRunThatKeepsTalkingIsLeftToFinish) {
    // Talks every 0.3 s for longer than the limit, then converts for real.
    TranscodeManager::stallTimeoutMs = 2500;
    // Twelve pauses of 0.3 s make about 3.6 s, more than the limit of 2.5 s, while no single
    // silence comes near it. The lines go to stderr, so output there has to count as activity.
    GlobalConfig::ffmpegPath = makeScript(
        "ffmpeg-slow", "for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo \"frame=$i\" >&2; sleep 0.3; done\nexec '" + ffmpeg +
                           "' \"$@\"");
    const Outcome o = transcode(makeVideo("clip.mov"), display("Orvanta_ke54", "512x512", "1M"));
    EXPECT_TRUE(o.ok) << toastTexts().join(" | ").toStdString();
}

// The old output must be gone before a new run starts. Otherwise a program that exits with 0 and
// writes nothing would seem to have made the file left by the first run.
TEST_F(TranscodeFailures, AStaleOutputDoesNotPassForANewOne) {
    const QString input = makeVideo("clip.mov");
    const DeviceInfo d = display("Orvanta_ke54", "512x512", "1M");
    ASSERT_TRUE(transcode(input, d).ok);
    // Makes sure there is an old file to be mistaken for a new one; without it the test would
    // prove nothing.
    ASSERT_TRUE(QFileInfo(outputPath("clip.mp4")).size() > 0);

    GlobalConfig::ffmpegPath = "/bin/true";
    const Outcome o = transcode(input, d);
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(QFileInfo::exists(outputPath("clip.mp4")));
}

// The opposite of clearing a stale output: here the output path is the input itself, and deleting
// it first would destroy the user's file.
TEST_F(TranscodeFailures, AnInputInTheOutputFolderIsNeverDeleted) {
    const DeviceInfo d = display("Orvanta_ke54", "512x512", "1M");
    const Outcome first = transcode(makeVideo("clip.mov"), d);
    ASSERT_TRUE(first.ok);
    const qint64 size = first.file->size;

    // Converting the output itself: ffmpeg refuses to overwrite its input.
    const Outcome again = transcode(first.file->path, d);
    EXPECT_FALSE(again.ok);
    // The same size and a readable stream show that the file was neither removed nor cut short.
    EXPECT_EQ(QFileInfo(first.file->path).size(), size);
    EXPECT_EQ(probe(first.file->path).videoCodec, "h264");
}

}  // namespace

// Pure parts of the transcoder (argument lists, names, size parsing) and the
// failures found before ffmpeg would run.
#include "transcode/transcode_manager.h"
#include "transcode/video_size_parser.h"
#include "transcode_fixture.h"

#include <gtest/gtest.h>

using namespace transcode_testing;

namespace {

// The space in both names shows that a path travels as one list element, with no quoting added.
// Neither file has to exist, because these tests compare lists and run nothing.
const QString IN_PATH = QStringLiteral("/in/my clip.mov");
const QString OUT_PATH = QStringLiteral("/out/my clip.mp4");
// Every path goes to ffmpeg as a plain file.
const QString IN = "file:" + IN_PATH;
// Built at start-up from the constants above. Initialisers within one source file run from top to
// bottom, so IN_PATH and OUT_PATH must stay above IN and OUT, or these would be joined from
// strings not yet constructed.
const QString OUT = "file:" + OUT_PATH;
// Filter graph for a square source on the 1300x512 display. Each half is 650 wide, so a 512
// picture has (650 - 512) / 2 = 69 free columns on either side. The first copy is padded out to
// the full display at x = 69, and the second is laid over it at 650 + 69 = 719, which ends at 1231
// and leaves 69 columns again. The graph reads [0:v] and [1:v], so the same file must be given
// twice as input.
const QString G = QStringLiteral("[0:v]scale=512:512,pad=1300:512:69:0[a];[1:v]scale=512:512[b];[a][b]overlay=719");
// Filter for a source that is not square but narrower than the display. The -1 lets the width
// follow the height of 512, and the pad puts the picture at the left edge and fills the rest on
// the right. For 1920x1080 the width is about 910, leaving about 390 columns of padding. The pad
// filter can't shrink a picture, so the scaled width must not exceed 1300.
const QString V = QStringLiteral("scale=-1:512,pad=1300:512:0:0");

// One row of the table: a call and the exact list it has to return. An empty expected list means
// that there is no list for that input, which is how the functions report a kind or size they
// don't serve.
struct ListCase {
    const char* label;
    // Held as a function so that the list is built when the loop reaches the row. A label is then
    // at hand for whatever goes wrong in it.
    std::function<QStringList()> build;
    QStringList expected;
};

// Leaves out the sixth argument, the filter that the crop rows near the end of the table pass, so
// these rows also cover the call without one. An empty bit rate or resolution means "not given"
// and drops its options from the list.
QStringList general(const char* kind, const char* bitRate, const char* resolution) {
    return TranscodeManager::getGeneralFfmpegCommandList(IN_PATH, OUT_PATH, kind, bitRate, resolution);
}
// Takes the source size as a value instead of reading it from a file, which keeps these rows free
// of ffmpeg. The size alone decides between the doubled picture, the padded one and an empty list.
QStringList jy(const char* kind, const char* bitRate, QSize source) {
    return TranscodeManager::jyFfmpegCommandListForSize(IN_PATH, OUT_PATH, kind, bitRate, source);
}

// Whole lists are compared, order included, because ffmpeg applies an option to the next input or
// output named after it. "-f gif" and "-loop 1" must therefore stand before "-i", and "-t 5" after
// it, where it limits the output rather than the reading of the picture.
TEST(TranscodeArgumentLists, EveryKindForEveryKindOfDisplay) {
    // The two families differ in small ways that are easy to level out by mistake. General lists
    // add "-maxrate" and "-bufsize" to the bit rate, with the buffer at 2M whether the rate is 1M,
    // 2M or 5M; the 1300x512 lists give "-b:v" alone. A general gif has no "-ac" and "-ar" pairs,
    // while a 1300x512 gif has them. A general image uses level "3" and names an audio codec; a
    // 1300x512 image uses "30" and names none.
    const std::vector<ListCase> cases = {
        // General lists, with a resolution.
        {"general video 720x720 1M", [] { return general("video", "1M", "720x720"); },
         {"-y", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-s", "720x720", "-r", "30",
          "-refs", "1", "-b:v", "1M", "-maxrate", "1M", "-bufsize", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar",
          "22050", "-pix_fmt", "yuvj420p", OUT}},
        {"general gif 720x720 1M", [] { return general("gif", "1M", "720x720"); },
         {"-y", "-f", "gif", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-s", "720x720",
          "-r", "30", "-refs", "1", "-b:v", "1M", "-maxrate", "1M", "-bufsize", "2M", "-c:a", "libmp3lame",
          "-pix_fmt", "yuvj420p", OUT}},
        {"general image 720x720 1M", [] { return general("image", "1M", "720x720"); },
         {"-y", "-loop", "1", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "3", "-s", "720x720",
          "-r", "30", "-refs", "1", "-b:v", "1M", "-maxrate", "1M", "-bufsize", "2M", "-c:a", "libmp3lame",
          "-pix_fmt", "yuvj420p", "-t", "5", OUT}},
        // The 1300x512 display falls back to the general list, stretched.
        {"general video 1300x512 2M", [] { return general("video", "2M", "1300x512"); },
         {"-y", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-s", "1300x512", "-r", "30",
          "-refs", "1", "-b:v", "2M", "-maxrate", "2M", "-bufsize", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar",
          "22050", "-pix_fmt", "yuvj420p", OUT}},
        // General lists without a resolution: no "-s" pair.
        {"general video, no resolution", [] { return general("video", "5M", ""); },
         {"-y", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r", "30", "-refs", "1",
          "-b:v", "5M", "-maxrate", "5M", "-bufsize", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050",
          "-pix_fmt", "yuvj420p", OUT}},
        {"general gif, no resolution", [] { return general("gif", "5M", ""); },
         {"-y", "-f", "gif", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r", "30",
          "-refs", "1", "-b:v", "5M", "-maxrate", "5M", "-bufsize", "2M", "-c:a", "libmp3lame", "-pix_fmt",
          "yuvj420p", OUT}},
        {"general image, no resolution", [] { return general("image", "5M", ""); },
         {"-y", "-loop", "1", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "3", "-r", "30",
          "-refs", "1", "-b:v", "5M", "-maxrate", "5M", "-bufsize", "2M", "-c:a", "libmp3lame", "-pix_fmt",
          "yuvj420p", "-t", "5", OUT}},
        // A display name without a model code: "512" and no bit rate.
        {"general video 512, no bit rate", [] { return general("video", "", "512"); },
         {"-y", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-s", "512x512", "-r", "30",
          "-refs", "1", "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050", "-pix_fmt", "yuvj420p", OUT}},
        {"general gif 512, no bit rate", [] { return general("gif", "", "512"); },
         {"-y", "-f", "gif", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-s", "512x512",
          "-r", "30", "-refs", "1", "-c:a", "libmp3lame", "-pix_fmt", "yuvj420p", OUT}},
        {"general image 512, no bit rate", [] { return general("image", "", "512"); },
         {"-y", "-loop", "1", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "3", "-s", "512x512",
          "-r", "30", "-refs", "1", "-c:a", "libmp3lame", "-pix_fmt", "yuvj420p", "-t", "5", OUT}},
        {"general video, neither", [] { return general("video", "", ""); },
         {"-y", "-i", IN, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r", "30", "-refs", "1",
          "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050", "-pix_fmt", "yuvj420p", OUT}},
        {"general unknown kind", [] { return general("", "1M", "512x512"); }, {}},
        {"general kind is exact text", [] { return general("Video", "1M", "512x512"); }, {}},

        // 1300x512, square source: the picture twice.
        {"1300x512 square video", [] { return jy("video", "2M", {512, 512}); },
         {"-y", "-i", IN, "-i", IN, "-filter_complex", G, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30",
          "-r", "30", "-refs", "1", "-b:v", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050", "-pix_fmt",
          "yuvj420p", OUT}},
        {"1300x512 square gif", [] { return jy("gif", "2M", {64, 64}); },
         {"-y", "-f", "gif", "-i", IN, "-i", IN, "-filter_complex", G, "-c:v", "libx264", "-vprofile", "baseline",
          "-level", "30", "-r", "30", "-refs", "1", "-b:v", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050",
          "-pix_fmt", "yuvj420p", OUT}},
        {"1300x512 square image", [] { return jy("image", "2M", {1080, 1080}); },
         {"-y", "-loop", "1", "-i", IN, "-i", IN, "-filter_complex", G, "-c:v", "libx264", "-vprofile", "baseline",
          "-level", "30", "-r", "30", "-refs", "1", "-b:v", "2M", "-pix_fmt", "yuvj420p", "-t", "5", OUT}},
        {"1300x512 square image, no bit rate", [] { return jy("image", "", {64, 64}); },
         {"-y", "-loop", "1", "-i", IN, "-i", IN, "-filter_complex", G, "-c:v", "libx264", "-vprofile", "baseline",
          "-level", "30", "-r", "30", "-refs", "1", "-pix_fmt", "yuvj420p", "-t", "5", OUT}},
        // 1300x512, narrower than the display: scaled to 512 high and padded.
        {"1300x512 wide video", [] { return jy("video", "2M", {1920, 1080}); },
         {"-y", "-i", IN, "-vf", V, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r", "30", "-refs",
          "1", "-b:v", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050", "-pix_fmt", "yuvj420p", OUT}},
        {"1300x512 wide gif", [] { return jy("gif", "2M", {96, 64}); },
         {"-y", "-f", "gif", "-i", IN, "-vf", V, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r",
          "30", "-refs", "1", "-b:v", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050", "-pix_fmt", "yuvj420p",
          OUT}},
        {"1300x512 wide image", [] { return jy("image", "2M", {96, 64}); },
         {"-y", "-loop", "1", "-i", IN, "-vf", V, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r",
          "30", "-refs", "1", "-b:v", "2M", "-pix_fmt", "yuvj420p", "-t", "5", OUT}},
        {"1300x512 portrait image", [] { return jy("image", "2M", {512, 1024}); },
         {"-y", "-loop", "1", "-i", IN, "-vf", V, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r",
          "30", "-refs", "1", "-b:v", "2M", "-pix_fmt", "yuvj420p", "-t", "5", OUT}},
        {"1300x512 just below the ratio", [] { return jy("video", "2M", {1299, 512}); },
         {"-y", "-i", IN, "-vf", V, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r", "30", "-refs",
          "1", "-b:v", "2M", "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050", "-pix_fmt", "yuvj420p", OUT}},
        // At the ratio 1300/512 or wider: none (the general list serves).
        {"1300x512 exactly the ratio", [] { return jy("video", "2M", {1300, 512}); }, {}},
        {"1300x512 exactly the ratio, doubled", [] { return jy("image", "2M", {2600, 1024}); }, {}},
        {"1300x512 wider than the ratio", [] { return jy("image", "2M", {2000, 500}); }, {}},
        {"1300x512 no size", [] { return jy("video", "2M", {0, 0}); }, {}},
        {"1300x512 no height", [] { return jy("video", "2M", {640, 0}); }, {}},
        {"1300x512 unknown kind", [] { return jy("", "2M", {512, 512}); }, {}},

        // A filter in front of the display's own: first in the chain of every picture.
        {"general video with a crop first", [] { return TranscodeManager::getGeneralFfmpegCommandList(
                                                     IN_PATH, OUT_PATH, "video", "1M", "720x720", "crop=9:9:1:2"); },
         {"-y", "-i", IN, "-vf", "crop=9:9:1:2", "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-s",
          "720x720", "-r", "30", "-refs", "1", "-b:v", "1M", "-maxrate", "1M", "-bufsize", "2M", "-c:a", "libmp3lame",
          "-ac", "2", "-ar", "22050", "-pix_fmt", "yuvj420p", OUT}},
        {"general gif with a crop first", [] { return TranscodeManager::getGeneralFfmpegCommandList(
                                                   IN_PATH, OUT_PATH, "gif", "", "", "crop=9:9:1:2"); },
         {"-y", "-f", "gif", "-i", IN, "-vf", "crop=9:9:1:2", "-c:v", "libx264", "-vprofile", "baseline", "-level",
          "30", "-r", "30", "-refs", "1", "-c:a", "libmp3lame", "-pix_fmt", "yuvj420p", OUT}},
        {"1300x512 square tile", [] { return TranscodeManager::jyFfmpegCommandListForSize(
                                          IN_PATH, OUT_PATH, "image", "2M", {9, 9}, "pad=9:20:0:5:black,crop=9:9:0:0"); },
         {"-y", "-loop", "1", "-i", IN, "-i", IN, "-filter_complex",
          "[0:v]pad=9:20:0:5:black,crop=9:9:0:0,scale=512:512,pad=1300:512:69:0[a];"
          "[1:v]pad=9:20:0:5:black,crop=9:9:0:0,scale=512:512[b];[a][b]overlay=719",
          "-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r", "30", "-refs", "1", "-b:v", "2M",
          "-pix_fmt", "yuvj420p", "-t", "5", OUT}},
        {"1300x512 narrow picture after a crop", [] { return TranscodeManager::jyFfmpegCommandListForSize(
                                                          IN_PATH, OUT_PATH, "video", "", {9, 12}, "crop=9:12:0:0"); },
         {"-y", "-i", IN, "-vf", "crop=9:12:0:0," + V, "-c:v", "libx264", "-vprofile", "baseline", "-level", "30",
          "-r", "30", "-refs", "1", "-c:a", "libmp3lame", "-ac", "2", "-ar", "22050", "-pix_fmt", "yuvj420p", OUT}},
    };
    // EXPECT lets the loop go on after a mismatch, so one run shows every row that differs, each
    // with its label.
    for (const auto& c : cases) EXPECT_EQ(c.build(), c.expected) << c.label;
}

// A known extension counts wherever it stands in the name, and video is tried before gif, gif
// before image. "a.mp4.png" is therefore a video and "a.gif.png" a gif, although both end in
// ".png". The dot belongs to the match: "mp4" and "png" on their own have no kind, and neither
// does "clip.mp3".
TEST(TranscodeNames, FileKindIsDecidedOnTheWholeNameInOrderIgnoringCase) {
    // An empty second value means "no known kind". The general and 1300x512 lists above answer
    // such a kind with an empty argument list.
    const std::vector<std::pair<QString, QString>> cases = {
        {"clip.mp4", "video"},   {"clip.avi", "video"},      {"clip.mov", "video"},   {"clip.wmv", "video"},
        {"clip.mkv", "video"},   {"clip.rmvb", "video"},     {"clip.flv", "video"},   {"clip.webm", "video"},
        {"CLIP.MOV", "video"},   {"Clip.Mp4", "video"},      {"anim.gif", "gif"},     {"ANIM.GIF", "gif"},
        {"a.jpg", "image"},      {"a.jpeg", "image"},        {"a.bmp", "image"},      {"a.png", "image"},
        {"IMG.JPG", "image"},    {"photo.JPEG", "image"},    {"a.mp4.png", "video"},  {"a.gif.png", "gif"},
        {"movie.final.mov", "video"}, {"notes.txt", ""},     {"mp4", ""},             {"", ""},
        {"clip.mp3", ""},        {"png", ""},
    };
    // The file name serves as the message, since the rows have no label of their own.
    for (const auto& [name, kind] : cases) EXPECT_EQ(TranscodeManager::getFileType(name), kind) << name.toStdString();
}

// The file name is what follows the last slash, so a path that ends in a slash gives an empty one.
// The base name then drops the last dot and what follows it: "movie.final.mov" keeps
// "movie.final".
TEST(TranscodeNames, FileNameAndBaseName) {
    struct Case {
        QString path;
        QString fileName;
        // Two results must stay apart here. ".hidden" has a dot with nothing before it and gives
        // an empty base name, while "README" has no dot and gives no base name at all.
        std::optional<QString> baseName;
    };
    // "/a/b.dir/README" has a dot only in its folder. It must count as a name without an
    // extension, which holds as long as the base name is taken from the file name and not from the
    // path.
    const std::vector<Case> cases = {
        {"/a/b/movie.final.mov", "movie.final.mov", QString("movie.final")},
        {"clip.mp4", "clip.mp4", QString("clip")},
        {"/a/b/my clip 视频.MOV", "my clip 视频.MOV", QString("my clip 视频")},
        {"/a/.hidden", ".hidden", QString("")},
        {"/a/b/README", "README", std::nullopt},
        {"/a/b.dir/README", "README", std::nullopt},
        {"/a/b/", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranscodeManager::fileNameOf(c.path), c.fileName) << c.path.toStdString();
        // Fed with the expected file name rather than the result of the call above, so a mistake
        // in fileNameOf doesn't show up as a second one here.
        EXPECT_EQ(TranscodeManager::baseNameOf(c.fileName), c.baseName) << c.path.toStdString();
    }
}

// A single number stands for a square, so "512" becomes "512x512". Text that already holds both
// sides passes through unchanged.
TEST(TranscodeNames, SizeTextForFfmpeg) {
    EXPECT_EQ(TranscodeManager::ffmpegSize("512"), "512x512");
    EXPECT_EQ(TranscodeManager::ffmpegSize("720x720"), "720x720");
    EXPECT_EQ(TranscodeManager::ffmpegSize("1300x512"), "1300x512");
    // Empty stays empty instead of turning into "x"; the general lists without a resolution have
    // no "-s" pair at all.
    EXPECT_EQ(TranscodeManager::ffmpegSize(""), "");
}

// What "ffmpeg -i" prints for an MP4 whose name and metadata hold other sizes.
const QByteArray kDescription =
    "ffmpeg version 5.1 Copyright (c) 2000-2022 the FFmpeg developers\n"
    "  configuration: --enable-libx264 --extra-cflags=-DSIZE=11x22\n"
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/home/u/视频 1920x1080 拍摄.mp4':\n"
    "  Metadata:\n"
    "    comment         : shot at 640x480, 视频\n"
    "  Duration: 00:00:01.00, start: 0.000000, bitrate: 134 kb/s\n"
    "  Stream #0:0[0x1](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s (default)\n"
    "  Stream #0:1[0x2](und): Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, 96x64 [SAR 1:1 DAR 3:2], "
    "62 kb/s, 10 fps, 10 tbr, 10240 tbn (default)\r\n"
    "  Stream #0:2[0x3](und): Video: mjpeg (Baseline), yuvj420p(pc), 300x300 [SAR 1:1 DAR 1:1], 90k tbn "
    "(attached pic)\n"
    "At least one output file must be specified\n";

// The description is full of sizes that must not be taken: 11x22 in the configuration, 1920x1080
// in the file name, 640x480 in a comment, hex tags such as 0x6134706D, and 300x300 in a second
// video stream. Only 96x64 on the first video stream line is right. That line ends in "\r\n" while
// the others end in "\n", so both line ends are covered.
TEST(TranscodeSizeProbe, ReadsTheFirstVideoStreamLineWhateverTheChunking) {
    // The whole text in one call comes first, as the plain case that the chunked passes below have
    // to match.
    EXPECT_EQ(VideoSizeParser::parse(QString::fromUtf8(kDescription)), QSize(96, 64));

    // Two chunks, cut at every byte (inside words, numbers and UTF-8 characters).
    for (qsizetype cut = 0; cut <= kDescription.size(); ++cut) {
        // A new parser for each cut, because it carries unfinished text and the size found from
        // one feed to the next.
        VideoSizeParser p;
        // At cut 0 this chunk is empty, and at the last cut the other one is, so feeding nothing
        // must change nothing.
        p.feed(kDescription.left(cut));
        p.feed(kDescription.mid(cut));
        // Tells the parser that no more text will come, so a last line without a line break can
        // still be read. It belongs before size().
        p.finish();
        // ASSERT stops at the first bad cut; a mistake here would probably repeat at hundreds of
        // others and bury the position that matters.
        ASSERT_EQ(p.size(), QSize(96, 64)) << "cut at " << cut;
    }
    // One byte at a time.
    VideoSizeParser bytes;
    // QByteArray(1, c) is an array of one byte with the value c. Each multi-byte character of the
    // file name therefore arrives in pieces, and a line is complete only once its break has come.
    for (char c : kDescription) bytes.feed(QByteArray(1, c));
    bytes.finish();
    EXPECT_EQ(bytes.size(), QSize(96, 64));
}

// A size counts only on the line of a video stream. The file name in an error message, an audio
// stream and a title that merely contains "Video: 100x100" all leave the result empty.
TEST(TranscodeSizeProbe, OutputsWithoutAVideoSize) {
    // "Nothing found" is QSize(0, 0). A default QSize() is -1 by -1 in Qt and would not compare
    // equal, so the parser has to report zeros.
    const std::vector<std::pair<const char*, QSize>> cases = {
        {"", QSize(0, 0)},
        {"/x/missing_640x480.png: No such file or directory\n", QSize(0, 0)},
        {"Input #0, wav, from 'a_1280x720.wav':\n  Stream #0:0: Audio: pcm_s16le, 44100 Hz, 2 channels\n",
         QSize(0, 0)},
        {"    title           : Video: 100x100\n", QSize(0, 0)},
        // A size of one digit does not count; the next video stream then does.
        {"  Stream #0:0: Video: rawvideo, gray, 8x8\n  Stream #0:1: Video: png, rgb24, 64x48\n", QSize(64, 48)},
        // Codec tags and stream ids in hex are not sizes.
        {"  Stream #0:0[0x100]: Video: h264 (Main) ([27][0][0][0] / 0x001B), yuv420p(tv), 1280x720, 25 fps\n",
         QSize(1280, 720)},
        // The last line may come without a line break.
        {"  Stream #0:0: Video: gif, bgra, 64x64, 10 fps", QSize(64, 64)},
    };
    // The text itself is the message, so a failing row shows what was parsed.
    for (const auto& [text, size] : cases) EXPECT_EQ(VideoSizeParser::parse(QString::fromUtf8(text)), size) << text;
}

// Failures found before ffmpeg would be started.
class TranscodeEarlyFailures : public TranscodeFixture {};

// Three ways of having no file to convert: a name that isn't there, a path that is a folder, and
// an empty path. All three must end in the same single toast, with no file handed back.
TEST_F(TranscodeEarlyFailures, MissingInputOrAFolderIsReportedAsAMissingFile) {
    const DeviceInfo d = display("Orvanta_ke54", "512x512", "1M");
    for (const QString& path : {inputPath("nothing.mp4"), inputs.path(), QString()}) {
        // The fixture's list outlives one pass of the loop, and the checks below expect exactly
        // the toast of this path.
        toasts.clear();
        const Outcome o = transcode(path, d);
        EXPECT_FALSE(o.ok) << path.toStdString();
        EXPECT_FALSE(o.file.has_value());
        EXPECT_EQ(toastTexts(), QStringList{"fileMissing"}) << path.toStdString();
        EXPECT_FALSE(toasts.front().success);
    }
}

// The file exists, so the check for a missing file lets it through and the ending ".txt" is what
// stops the conversion.
TEST_F(TranscodeEarlyFailures, UnknownKindGivesTheInvalidTypeToast) {
    const QString path = makeFile("notes.txt", "hello");
    const Outcome o = transcode(path, display("Orvanta_ke54", "512x512", "1M"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(toastTexts(), QStringList{"invalidFileType"});
    // The name an output would have had. Its absence shows that the refusal came before anything
    // was written.
    EXPECT_FALSE(QFileInfo::exists(outputPath("notes.mp4")));
}

// "README" has no base name to build an output from; the other two hold a backslash and a tab.
// "README" has no known kind either, yet its toast must contain the file's name, so the name has
// to be judged before the kind or the toast would be "invalidFileType".
TEST_F(TranscodeEarlyFailures, NamesThatCannotGiveAnOutputPathFailWithAMessage) {
    for (const QString& name : {QString("README"), QString("a\\b.png"), QString("tab\there.png")}) {
        toasts.clear();
        const Outcome o = transcode(makeFile(name, "x"), display("Orvanta_ke54", "512x512", "1M"));
        EXPECT_FALSE(o.ok) << name.toStdString();
        // ASSERT, because front() is read next and needs an element.
        ASSERT_EQ(toasts.size(), 1u) << name.toStdString();
        EXPECT_FALSE(toasts.front().success);
        EXPECT_TRUE(toasts.front().message.contains(name)) << toasts.front().message.toStdString();
    }
    // Looked at once after the loop, so it covers the three names together.
    EXPECT_TRUE(QDir(TranscodeManager::outputFolder()).isEmpty());
}

// An empty transcode folder joined with "/" and a name would give an absolute path directly under
// the root of the file system. The conversion has to stop before such a path is used.
TEST_F(TranscodeEarlyFailures, NoTranscodeFolderIsAFailureNotAFolderAtTheRoot) {
    const QString path = makeFile("a.png", "x");
    // Cleared only after the source is made and before the conversion starts, so the missing
    // folder is the one thing wrong.
    GlobalConfig::transcodePath.clear();
    const Outcome o = transcode(path, display("Orvanta_ke54", "512x512", "1M"));
    EXPECT_FALSE(o.ok);
    ASSERT_EQ(toasts.size(), 1u);
    // The wording is left open; only an empty toast would be wrong.
    EXPECT_FALSE(toasts.front().message.isEmpty());
}

// A folder can't be created below a plain file, whoever runs the test. Taking away write
// permission would not do as well, because root ignores it.
TEST_F(TranscodeEarlyFailures, OutputFolderThatCannotBeMadeIsAFailure) {
    const QString path = makeFile("a.png", "x");
    // A plain file where the transcode folder should be.
    makeFile("Transcode", "not a folder");
    // Set before the call, and outputFolder() is read again afterwards, so the folder expected in
    // the message is the one that could not be made.
    GlobalConfig::transcodePath = inputPath("Transcode");
    const Outcome o = transcode(path, display("Orvanta_ke54", "512x512", "1M"));
    EXPECT_FALSE(o.ok);
    ASSERT_EQ(toasts.size(), 1u);
    // The toast has to name the folder, since the source file itself is in order.
    EXPECT_TRUE(toasts.front().message.contains(TranscodeManager::outputFolder()));
}

}  // namespace

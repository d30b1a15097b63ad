#pragma once
#include "common/utils/cancellation.h"
#include "model/device_info.h"
#include "model/file_model.h"

#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class HoloDevice;
struct FfmpegOutcome;

// Turns a video, an animated GIF or a still picture into the H.264 MP4 a display
// model plays, with the ffmpeg program at GlobalConfig::ffmpegPath. Outputs go to
// GlobalConfig::transcodePath + "/output" as <base name>.mp4. No state is kept
// between calls; every call runs ffmpeg as its own child process on the event loop.
// A source whose name ffmpeg would read as a pattern ("a_%d.jpg") is handed to it
// through a link under a plain name (FfmpegInput) for the length of the call.
class TranscodeManager {
public:
    TranscodeManager() = delete;

    // ok with the written file, or (false, nothing). Called exactly once, always on
    // a later turn of the event loop; the error toast (if any) follows it.
    using Callback = std::function<void(bool ok, std::optional<FileModel> file)>;
    // The conversion's percent (0 to 100), each value once, rising; never after the callback.
    using Progress = std::function<void(int percent)>;

    // A run of ffmpeg that prints nothing for this long is stuck (a corrupt picture
    // can make it loop without end) and is ended as a failure.
    static inline int stallTimeoutMs = 60000;

    // Displays of this resolution get padded or doubled pictures of their own.
    static inline const QString wideResolution = QStringLiteral("1300x512");

    // For the display of this name: resolution and bit rate from its hot-spot entry.
    // `progress` follows the conversion. Cancelling `cancel` stops ffmpeg, removes what
    // it had written and answers (false, nothing) without a toast.
    static void transcode(const QString& path, Callback callback, const QString& deviceName, Progress progress = {},
                          const Cancellation& cancel = {});
    // For the display of that connection object (by its name).
    static void transcode(const QString& path, Callback callback, const std::shared_ptr<HoloDevice>& device,
                          Progress progress = {}, const Cancellation& cancel = {});
    // For a display whose resolution and bit rate are already known.
    static void transcode(const QString& path, Callback callback, const DeviceInfo& display, Progress progress = {},
                          const Cancellation& cancel = {});

    // "video", "gif", "image" or "" from the whole file name, case-insensitively.
    static QString getFileType(const QString& fileName);

    // ffmpeg arguments for any display: scaled with "-s" to the resolution (when
    // given), at the bit rate (when given). Empty for an unknown kind. In these lists and
    // in the probe every path goes in as a plain file ("file:" + path). A `prefilter`
    // (a filter chain such as "crop=...") is applied to the picture before all else.
    static QStringList getGeneralFfmpegCommandList(const QString& input, const QString& output, const QString& kind,
                                                   const QString& bitRate, const QString& resolution,
                                                   const QString& prefilter = QString());

    // ffmpeg arguments for a 1300x512 display after probing the source's size: a
    // square source is shown twice side by side, a narrower one is scaled to a
    // height of 512 and padded. Empty (use the general list) when the probe finds
    // no size (with the toast "获取分辨率失败"), the source is 1300/512 wide or
    // wider, or the kind is unknown.
    static void getJYFfmpegCommandList(const QString& input, const QString& output, const QString& kind,
                                       const QString& bitRate, std::function<void(QStringList)> done);
    // The same for a source size already known, without probe or toast. With a
    // `prefilter`, `source` is the size of the picture that the prefilter gives.
    static QStringList jyFfmpegCommandListForSize(const QString& input, const QString& output, const QString& kind,
                                                  const QString& bitRate, QSize source,
                                                  const QString& prefilter = QString());

    // One picture's conversion for a display in the parts that a run writing several
    // outputs from one source is built from, the same as getGeneralFfmpegCommandList or,
    // for the wide resolution, jyFfmpegCommandListForSize would make for a picture of
    // `picture` size. Nothing for an unknown kind.
    struct ConversionParts {
        QStringList inputOptions;   // in front of "-i <input>"
        QStringList outputOptions;  // of each output, in front of its path
        QString chain;              // filters after the picture's own ("" when none)
        // Shown twice side by side, the second picture from a second input of the same
        // file ("-i <input>" with no options), as jyFfmpegCommandListForSize does.
        bool twice = false;
        // The -filter_complex part from `source` (a filter chain after an input label,
        // "[s1]crop=...") and, when twice, the same from the second input, `second`, to
        // the label [`out`]; its inner labels start with `out`.
        QString graph(const QString& source, const QString& second, const QString& out) const;
    };
    static std::optional<ConversionParts> conversionParts(const QString& kind, const QString& bitRate,
                                                          const QString& resolution, QSize picture);

    // Width and height of the source's video stream as "ffmpeg -i" describes it;
    // 0 x 0 when none was found or ffmpeg could not run.
    static void getVideoWidthHeight(const QString& path, std::function<void(QSize)> done);
    // The same, with how the probe's run ended (ffmpeg without an output always
    // exits with an error; only a run that did not start or crashed tells something).
    static void probeVideoSize(const QString& path, std::function<void(QSize, const FfmpegOutcome&)> done);

    // The tiles of a union cut by (row, column), both from 1.
    using TilePosition = QPair<int, int>;
    using UnionTiles = QMap<TilePosition, FileModel>;
    using UnionCutResult = std::function<void(bool ok, const QString& message, const UnionTiles& tiles)>;

    // Cuts the picture at `path` into one square tile per display of a union of `rows`
    // by `columns` displays whose host shows pictures of `side` pixels, and converts
    // every tile for the host (its bit rate and resolution). Tiles go to the layout's
    // work folder under internal names; tile (r, c) is sent as "<base>_r_c_result.mp4".
    // Several tiles come from one ffmpeg run that decodes the source once; a run that
    // fails leaves none of its tiles.
    // Either `result` is called once, on a later turn of the event loop (tiles only on
    // success), or a grid of one display or a source whose size cannot be read shows
    // its fixed toast and nothing is called (but `unanswered`, after the toast, for
    // whoever waits for an end). `progress` never follows `result`.
    // Cancelling `cancel` ends the running ffmpeg, empties the work folder and answers
    // (false, "", nothing) without a toast.
    static void unionCutTransCode(const QString& path, const QString& bitRate, int columns, int side,
                                  std::function<void(int percent)> progress, const QString& resolution,
                                  UnionCutResult result, int rows, const QString& layoutName,
                                  const Cancellation& cancel = {}, std::function<void()> unanswered = {});
    // GlobalConfig::transcodePath + "/union/<layout>_<rows>x<columns>"; "" when the
    // layout name cannot be one folder name.
    static QString unionWorkFolder(const QString& layoutName, int rows, int columns);

    // The text after the last "/" (the whole path when it holds none).
    static QString fileNameOf(const QString& path);
    // The file name up to its last "."; nothing when it holds no ".".
    static std::optional<QString> baseNameOf(const QString& fileName);
    // GlobalConfig::transcodePath + "/output".
    static QString outputFolder();
    // The "-s" value for a resolution text: a single number N means N x N.
    static QString ffmpegSize(const QString& resolution);

private:
    static void runConversion(const QString& input, const QString& output, const QString& baseName,
                              const QStringList& arguments, Callback callback, Progress progress,
                              const Cancellation& cancel);
};

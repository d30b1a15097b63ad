#pragma once
#include "common/utils/cancellation.h"
#include "model/file_model.h"
#include "model/play_list_item.h"
#include "mvvm/response_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class HoloDevice;

// Brings media files onto displays, the one way the play-list screen, the video
// library and the command line do it. For each display in turn, each file in turn:
// a display program or update goes up as it is; any other file is tested (a media
// kind, at most 2 GiB, a name that can be a play-list field, not already on the
// display nor sent in this run), converted by ffmpeg for that display (its hot-spot
// entry's resolution and bit rate, TranscodeManager's argument lists) and uploaded
// as a media file. The display lists an uploaded video itself; whoever shows its
// list reads it again afterwards.
//
// Every user-facing outcome goes through the user-message seam as a translation key,
// in the order of the files: "transcodeSuccessUploadFile", "uploadSuccess",
// "uploadFail", "transcodeFail", the refusals ("notSupportFile", "fileNotThan2G",
// "fileNameIllegal", "fileNameRepeat"), and for a cancelled run only the one success
// "cancelled" at its end.
//
//     MediaUpload::Options options;
//     options.cancel = Cancellation::make();          // optional
//     MediaUpload::run(files, {displayA, displayB}, options,
//         [](const MediaUpload::Progress& p) { /* p.display, p.file, p.stage, p.percent */ },
//         [](const QList<MediaUpload::DisplayResult>& results) { /* one per display, in order */ });
//
// Runs on the event loop; `onDone` is called exactly once, after the last file's
// message (at once when no file needs the network). Nothing runs in parallel: one
// ffmpeg or one upload at a time.
namespace MediaUpload {
// Files larger than this are not converted (2 GiB; exactly 2 GiB passes).
inline constexpr qint64 maxMediaFileSize = 2147483648LL;

// The name a media file gets on the display once converted ("<base>.mp4").
QString convertedName(const QString& fileName);

enum class Stage {
    transcoding,  // ffmpeg converts the file for the display
    uploading,    // the upload link sends it (also before a file's tests)
    ended,        // the run is over; its last message and onDone follow
};

// Where a run is. `percent` rises 0 to 100 within one stage of one file.
struct Progress {
    QString display;  // the display's name
    int file = -1;    // index into the files; -1 with `ended`
    Stage stage = Stage::uploading;
    int percent = 0;  // -1: the stage begins (no percent yet)
};

// One file on one display: success with the name it has on the display, or a
// failure with its reason and the message key told for it ("" when cancelled).
struct FileResult {
    QString display;
    int file = -1;
    ResponseModel<QString> response;
    QString messageKey;
};

// One display's outcome: success with the names it received when every file went
// up; otherwise a failure with the reason of its first failed file (cancelled when
// the run was cancelled) and the names it did receive as data.
struct DisplayResult {
    QString display;
    ResponseModel<QStringList> response;
};

struct Options {
    // The names already on a display; a converted file landing on one is refused.
    std::function<QList<PlayListItem>(const std::shared_ptr<HoloDevice>& display)> referenceList;
    // Stops the run: the running ffmpeg ends and its output is removed, or the
    // running upload closes its link; no later file is taken.
    Cancellation cancel;
    // Each file's outcome, as it is known (after its message).
    std::function<void(const FileResult& result)> onFile;
};

using OnProgress = std::function<void(const Progress& progress)>;
using OnDone = std::function<void(const QList<DisplayResult>& results)>;

void run(const QList<FileModel>& files, const QList<std::shared_ptr<HoloDevice>>& displays, Options options,
         OnProgress onProgress, OnDone onDone);
}  // namespace MediaUpload

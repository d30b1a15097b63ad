#pragma once
#include "common/utils/cancellation.h"
#include "common/utils/user_messages.h"
#include "model/file_model.h"
#include "mvvm/response_model.h"
#include "tasks/union_data_model.h"
#include "tasks/union_file_upload.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CommonModel;

// A union wall's two uploads, the one way the union screen and the command line do
// them: one file converted once for the layout's host display and sent to every
// display ("upload"), or cut into one tile per display, each tile converted for the
// host and sent to the display under its cell ("cut").
//
// The screen runs the conversion (convertForAll, cutForEach) behind its busy
// overlay and then its per-display progress dialog, whose step for each display is
// UnionFileUpload::sendFile. Without a window the whole job is one call:
//
//     WallJob::Options options;
//     options.cancel = Cancellation::make();         // optional
//     WallJob::cut(QStringLiteral("hall"), QStringLiteral("/videos/show.mp4"), options,
//         [](const WallJob::Progress& p) { /* p.stage, p.display, p.percent */ },
//         [](const QList<WallJob::DisplayResult>& results) { /* one per display */ });
//
// What the user is to be told goes through the user-message seam, as the screen
// tells it: a refused file's key, "transcodeFail", the cut's own texts, "cancelled".
// Uploads to the displays run side by side; `onDone` is called exactly once, when
// every display has answered.
namespace WallJob {

// How a conversion ended: the file of each display, or why not and what to tell.
struct Conversion {
    std::optional<UnionFileUpload::UploadTable> table;  // on success
    FailReason reason = FailReason::none;               // fileError, cancelled, badArgument
    std::optional<UserMessage> message;                 // to tell once it has ended; none on success
};
using Converted = std::function<void(const Conversion& conversion)>;

// Tells `message` through the user-message seam.
void tell(const UserMessage& message);

// The file converted once for `layout`'s host (its model's resolution and bit rate),
// the same file for every cell's display. `progress` gets the conversion's percent.
void convertForAll(const UnionDataModel& layout, const FileModel& file, std::function<void(int percent)> progress,
                   Converted done, const Cancellation& cancel = {});
// The file cut into a tile per cell of `layout` (TranscodeManager::unionCutTransCode,
// with the host's bit rate, pixel size and resolution), each display getting the tile
// of its first cell. A grid of one display or a source without a size has already
// told its fixed text when `done` hears badArgument (with no message).
void cutForEach(const UnionDataModel& layout, const FileModel& file, std::function<void(int percent)> progress,
                Converted done, const Cancellation& cancel = {});

enum class Stage {
    converting,  // the conversion or the cut (no display named)
    uploading,   // one display's upload
    ended,       // every display has answered; messages and onDone follow
};
struct Progress {
    Stage stage = Stage::converting;
    QString display;  // the display's name while uploading
    int percent = 0;  // 0 to 100 within the stage (of that display)
};

// One display's answer: success with the name of the file it received, or a failure
// with its reason (badArgument: the job never reached the upload, or the display had
// no file; fileError: the conversion failed; cancelled; noLink: the upload failed).
struct DisplayResult {
    QString display;
    ResponseModel<QString> response;
};

struct Options {
    Cancellation cancel;                 // stops the conversion or the uploads
    std::shared_ptr<CommonModel> model;  // the uploads' model; unset: one of the job's own
};

using OnProgress = std::function<void(const Progress& progress)>;
using OnDone = std::function<void(const QList<DisplayResult>& results)>;

// The stored layout called `name` (a file of GlobalConfig::unionDataPath), or nothing.
std::optional<UnionDataModel> storedLayout(const QString& name);
// The picked file at `path`, as the file dialog gives it.
FileModel fileAt(const QString& path);

// The whole job on the stored layout `layoutName`; an unknown name answers an empty list.
void upload(const QString& layoutName, const QString& filePath, Options options, OnProgress onProgress,
            OnDone onDone);
void cut(const QString& layoutName, const QString& filePath, Options options, OnProgress onProgress, OnDone onDone);
// The same on a layout at hand. The file is tested first (UnionFileUpload::refusal);
// a layout without a host sends nothing, as the screen does.
void upload(const UnionDataModel& layout, const FileModel& file, Options options, OnProgress onProgress,
            OnDone onDone);
void cut(const UnionDataModel& layout, const FileModel& file, Options options, OnProgress onProgress, OnDone onDone);

// Sends each display of `cells` (once, at its first cell) its file of `table`, all
// at once, and answers when every display has.
void sendToEachDisplay(const QList<UnionCell>& cells, const UnionFileUpload::UploadTable& table, Options options,
                       OnProgress onProgress, OnDone onDone);
}  // namespace WallJob

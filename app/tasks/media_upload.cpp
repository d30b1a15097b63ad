/*
 * Works through every file for one display, then moves to the next display, as a chain of
 * callbacks instead of a loop. next() picks and tests a file, the conversion and upload callbacks
 * report to finishFile(), and that calls next() again, so a step starts only when the one before
 * has ended. All state sits in one shared Run, kept alive by the callbacks that capture it.
 * endDisplay() turns the state gathered for a display into its result, and end() closes the run.
 */
#include "tasks/media_upload.h"

#include "common/utils/safe_path.h"
#include "common/utils/user_messages.h"
#include "device/holo_device.h"
#include "mvvm/common_model.h"
#include "transcode/transcode_manager.h"
#include "utils/zyr_file_util.h"

#include <QSet>
#include <optional>

namespace MediaUpload {

namespace {
// One run: the files, the displays, where it is and what each display received.
struct Run {
    QList<FileModel> files;
    QList<std::shared_ptr<HoloDevice>> displays;
    Options options;
    OnProgress onProgress;
    OnDone onDone;
    CommonModel model;
    // Index into displays. It equals displays.size() once the last display has ended normally.
    int display = 0;
    QSet<QString> sentNames;  // on the current display, in this run
    QStringList received;     // the current display's names
    // Reason of the current display's first failed file; later failures do not replace it.
    std::optional<FailReason> firstFailure;
    QList<DisplayResult> results;
};

void next(const std::shared_ptr<Run>& run, int index);

void progress(const std::shared_ptr<Run>& run, int file, Stage stage, int percent) {
    if (!run->onProgress) return;
    // The final report can come when no display is current, either because all have ended or
    // because there were none; the name is then empty.
    const QString name = run->display < run->displays.size() ? run->displays.at(run->display)->name : QString();
    run->onProgress({name, file, stage, percent});
}

// The file's message, its result, then the next file.
void finishFile(const std::shared_ptr<Run>& run, int index, ResponseModel<QString> response, const QString& key,
                bool success = false) {
    // An empty key means no message, as for a cancelled file. The order matters to callers:
    // message first, then onFile, and only then the next file.
    if (!key.isEmpty()) {
        if (success) UserMessages::success(key);
        else UserMessages::error(key);
    }
    if (response.isSuccess()) run->received.append(*response.data);
    else if (!run->firstFailure) run->firstFailure = response.reason;
    if (run->options.onFile) run->options.onFile({run->displays.at(run->display)->name, index, response, key});
    next(run, index + 1);
}

// Reads the current display, so it must run before run->display is advanced. The names and the
// failure are reset here so that nothing carries over to the next display.
void endDisplay(const std::shared_ptr<Run>& run) {
    const bool cancelled = run->options.cancel.isCancelled();
    ResponseModel<QStringList> response = ResponseModel<QStringList>::success(run->received);
    // A cancel outranks an earlier failure, and the names received so far still go along as data.
    if (cancelled) response = ResponseModel<QStringList>::fail(run->received, FailReason::cancelled);
    else if (run->firstFailure) response = ResponseModel<QStringList>::fail(run->received, *run->firstFailure);
    run->results.append({run->displays.at(run->display)->name, response});
    run->received.clear();
    run->sentNames.clear();
    run->firstFailure.reset();
}

void end(const std::shared_ptr<Run>& run) {
    // Displays a cancel left untouched answer as cancelled too.
    for (int d = run->results.size(); d < run->displays.size(); ++d) {
        run->results.append({run->displays.at(d)->name, ResponseModel<QStringList>::fail({}, FailReason::cancelled)});
    }
    progress(run, -1, Stage::ended, 100);
    if (run->options.cancel.isCancelled()) UserMessages::success(QStringLiteral("cancelled"));  // asked for: no failure
    if (run->onDone) run->onDone(run->results);
}

void upload(const std::shared_ptr<Run>& run, int index, const FileModel& file, int tag, const QString& shownName) {
    auto onProgress = [run, index](int percent, int) { progress(run, index, Stage::uploading, percent); };
    // A cancelled upload is no failure.
    auto onResult = [run, index, shownName](bool ok, int) {
        // Success is tested before the cancel: a file that arrived counts as received even when
        // the cancel came meanwhile.
        if (ok) return finishFile(run, index, ResponseModel<QString>::success(shownName), QStringLiteral("uploadSuccess"), true);
        if (run->options.cancel.isCancelled()) return finishFile(run, index, ResponseModel<QString>::fail(FailReason::cancelled), {});
        finishFile(run, index, ResponseModel<QString>::fail(FailReason::noLink), QStringLiteral("uploadFail"));
    };
    run->model.sendFile(file, tag, run->displays.at(run->display), onProgress, onResult, run->options.cancel);
}

void next(const std::shared_ptr<Run>& run, int index) {
    // Tested before the end of the list, so a cancel during the last file still marks its display
    // as cancelled.
    if (run->options.cancel.isCancelled()) {
        endDisplay(run);
        return end(run);
    }
    if (index >= run->files.size()) {
        endDisplay(run);
        if (++run->display >= run->displays.size()) return end(run);
        // Starts the next display at its first file. run() lets no empty file list get here, so
        // index 0 exists.
        index = 0;
    }
    const FileModel file = run->files.at(index);
    const std::shared_ptr<HoloDevice> display = run->displays.at(run->display);
    progress(run, index, Stage::uploading, -1);
    auto refuse = [run, index](const char* key) {
        finishFile(run, index, ResponseModel<QString>::fail(FailReason::badArgument), QString::fromLatin1(key));
    };
    // Display programs and updates go up as they are.
    if (ZyrFileUtil::isUpdateFile(file)) return upload(run, index, file, CommonModel::updateFile, file.name);
    if (!ZyrFileUtil::isSupportFile(file)) return refuse("notSupportFile");
    if (file.size > maxMediaFileSize) return refuse("fileNotThan2G");
    // The name the display will list; it is one field of the play-list text.
    const QString target = convertedName(file.name);
    if (!SafePath::isSafeCsvField(target)) return refuse("fileNameIllegal");
    // The converted name is compared, not the picked one: two files with the same base name both
    // aim at "<base>.mp4", and the second is refused once the first has been converted.
    bool repeated = run->sentNames.contains(target);
    if (run->options.referenceList) {
        for (const PlayListItem& item : run->options.referenceList(display)) repeated = repeated || item.fileName == target;
    }
    if (repeated) return refuse("fileNameRepeat");

    progress(run, index, Stage::transcoding, -1);
    TranscodeManager::transcode(
        file.path,
        [run, index, target](bool ok, std::optional<FileModel> converted) {
            if (!ok || !converted) {
                // Stopping the conversion also arrives as not ok; the cancel flag separates that
                // from a real failure, so no error message appears.
                if (run->options.cancel.isCancelled()) {
                    return finishFile(run, index, ResponseModel<QString>::fail(FailReason::cancelled), {});
                }
                return finishFile(run, index, ResponseModel<QString>::fail(FailReason::fileError),
                                  QStringLiteral("transcodeFail"));
            }
            UserMessages::success(QStringLiteral("transcodeSuccessUploadFile"));
            // Recorded only after the conversion, so a file that failed to convert does not block
            // a later one with the same target. Both names are kept in case the converter's
            // differs from the expected one.
            run->sentNames.insert(target);
            run->sentNames.insert(converted->name);
            progress(run, index, Stage::uploading, -1);
            const FileModel sent{converted->name, converted->path, converted->size, converted->extension};
            upload(run, index, sent, CommonModel::mediaFile, converted->name);
        },
        display->name, [run, index](int percent) { progress(run, index, Stage::transcoding, percent); },
        run->options.cancel);
}
}  // namespace

QString convertedName(const QString& fileName) {
    // A name without a base, as baseNameOf() judges it, stays unchanged.
    const std::optional<QString> base = TranscodeManager::baseNameOf(fileName);
    return base ? *base + QStringLiteral(".mp4") : fileName;
}

void run(const QList<FileModel>& files, const QList<std::shared_ptr<HoloDevice>>& displays, Options options,
         OnProgress onProgress, OnDone onDone) {
    auto r = std::make_shared<Run>();
    r->files = files;
    for (const std::shared_ptr<HoloDevice>& d : displays) {
        // Null displays are dropped here, since the later steps dereference each entry without a
        // test; they get no result either.
        if (d) r->displays.append(d);
    }
    r->options = std::move(options);
    r->onProgress = std::move(onProgress);
    r->onDone = std::move(onDone);
    if (r->displays.isEmpty()) return end(r);
    if (r->files.isEmpty()) {
        // Filled in before end(), which would otherwise report these displays as cancelled.
        for (const auto& d : r->displays) r->results.append({d->name, ResponseModel<QStringList>::success({})});
        return end(r);
    }
    next(r, 0);
}

}  // namespace MediaUpload

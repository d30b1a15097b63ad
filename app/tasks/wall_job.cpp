/*
 * Takes a wall's file through a chain of callbacks: find the layout, test the file, convert or cut
 * it, then send the displays their files. Upload and cut share these steps and differ in the
 * conversion function handed along. That function answers with a table from display name to file,
 * or with a reason and perhaps a message. With a table the sends start, and a shared record
 * gathers their answers until the last is in; without one the displays get the reason as their
 * result.
 */
#include "tasks/wall_job.h"

#include "config/global_config.h"
#include "device/holo_device.h"
#include "mvvm/common_model.h"
#include "tasks/union_layout_file.h"
#include "transcode/transcode_manager.h"

#include <QFileInfo>

namespace WallJob {

namespace {
const QString kCancelled = QStringLiteral("cancelled");

Conversion failed(FailReason reason, std::optional<UserMessage> message) { return {std::nullopt, reason, message}; }

// The same answer for every display of `cells`.
QList<DisplayResult> allFail(const QList<UnionCell>& cells, FailReason reason) {
    // Goes by display, not by cell: one display in two cells and another in a third give two
    // results, as a run that reached the uploads would.
    QList<DisplayResult> out;
    for (const UnionCell& cell : UnionFileUpload::firstCellOfEachDisplay(cells)) {
        out.append({cell.device.wifiName, ResponseModel<QString>::fail(reason)});
    }
    return out;
}

using Convert = void (*)(const UnionDataModel&, const FileModel&, std::function<void(int)>, Converted,
                         const Cancellation&);

// Tested, converted, then sent: the screen's order.
void job(const UnionDataModel& layout, const FileModel& file, Options options, OnProgress onProgress, OnDone onDone,
         Convert convert) {
    // Ends a job that does not reach the uploads; sendToEachDisplay() reports its own end. The
    // ended stage goes out first, then the message, then the results.
    auto end = [onProgress, onDone](const QList<DisplayResult>& results, const std::optional<UserMessage>& message) {
        if (onProgress) onProgress({Stage::ended, QString(), 100});
        if (message) tell(*message);
        if (onDone) onDone(results);
    };
    // Comes before the host test, so a refused file is told to the user even when the layout has
    // no host.
    if (const std::optional<QString> key = UnionFileUpload::refusal(file)) {
        return end(allFail(layout.cells, FailReason::badArgument), UserMessage{*key, QString(), false});
    }
    if (!layout.host) return end(allFail(layout.cells, FailReason::badArgument), std::nullopt);
    // The callback may run after byName() has returned and its local layout is gone, so it holds
    // its own copy.
    const QList<UnionCell> cells = layout.cells;
    convert(
        layout, file,
        [onProgress](int percent) {
            if (onProgress) onProgress({Stage::converting, QString(), percent});
        },
        [cells, options, onProgress, onDone, end](const Conversion& conversion) {
            if (!conversion.table) return end(allFail(cells, conversion.reason), conversion.message);
            sendToEachDisplay(cells, *conversion.table, options, onProgress, onDone);
        },
        options.cancel);
}

void byName(const QString& layoutName, const QString& filePath, Options options, OnProgress onProgress,
            OnDone onDone, Convert convert) {
    const std::optional<UnionDataModel> layout = storedLayout(layoutName);
    if (!layout) {
        if (onDone) onDone({});
        return;
    }
    job(*layout, fileAt(filePath), std::move(options), std::move(onProgress), std::move(onDone), convert);
}
}  // namespace

void tell(const UserMessage& message) {
    // A key wins over a text: "transcodeFail" goes out by its key, while the cut's own message has
    // an empty key and goes out as text.
    if (!message.key.isEmpty()) {
        if (message.success) UserMessages::success(message.key);
        else UserMessages::error(message.key);
        return;
    }
    UserMessages::text(message.text, message.success);
}

void convertForAll(const UnionDataModel& layout, const FileModel& file, std::function<void(int)> progress,
                   Converted done, const Cancellation& cancel) {
    // Needed besides job()'s own test, since this can be called directly; `done` then runs before
    // the return.
    if (!layout.host) return done(failed(FailReason::badArgument, std::nullopt));
    const QList<UnionCell> cells = layout.cells;
    TranscodeManager::transcode(
        file.path,
        [cells, cancel, done](bool ok, std::optional<FileModel> converted) {
            // Tested before the result, so a cancelled run is not told as "transcodeFail" and one
            // that still finished is dropped. The message is marked a success, so tell() does not
            // raise an error.
            if (cancel.isCancelled()) return done(failed(FailReason::cancelled, UserMessage{kCancelled, {}, true}));
            if (!ok || !converted) {
                return done(failed(FailReason::fileError, UserMessage{QStringLiteral("transcodeFail"), {}, false}));
            }
            done({UnionFileUpload::sameFileForAll(cells, *converted), FailReason::none, std::nullopt});
        },
        UnionFileUpload::networkDevice(*layout.host), std::move(progress), cancel);
}

void cutForEach(const UnionDataModel& layout, const FileModel& file, std::function<void(int)> progress,
                Converted done, const Cancellation& cancel) {
    if (!layout.host) return done(failed(FailReason::badArgument, std::nullopt));
    const DeviceInfo host = *layout.host;
    const QList<UnionCell> cells = layout.cells;
    // The grid goes in at two places, columns here and rows after the result callback: 2 rows of 3
    // columns pass 3, then 2. The last callback carries no message because the text has already
    // been told.
    TranscodeManager::unionCutTransCode(
        file.path, host.bitRate, layout.columns, host.pixelSize, std::move(progress), host.resolution,
        [cells, cancel, done](bool ok, const QString& message, const TranscodeManager::UnionTiles& tiles) {
            if (cancel.isCancelled()) return done(failed(FailReason::cancelled, UserMessage{kCancelled, {}, true}));
            if (!ok) return done(failed(FailReason::fileError, UserMessage{{}, message, false}));
            done({UnionFileUpload::tilesByDisplay(cells, tiles), FailReason::none, std::nullopt});
        },
        layout.rows, layout.name, cancel, [done] { done(failed(FailReason::badArgument, std::nullopt)); });
}

std::optional<UnionDataModel> storedLayout(const QString& name) {
    const std::optional<QList<UnionDataModel>> layouts = UnionLayoutFile::readFolder(GlobalConfig::unionDataPath);
    if (!layouts) return std::nullopt;
    for (const UnionDataModel& layout : *layouts) {
        // The name is the file name up to its last dot, so "hall.v2.txt" is found as "hall.v2";
        // upper and lower case differ.
        if (layout.name == name) return layout;
    }
    return std::nullopt;
}

FileModel fileAt(const QString& path) {
    const QFileInfo info(path);
    // A relative path is made absolute against the current working directory. A missing file
    // raises no error here; its size is just 0.
    return FileModel{info.fileName(), info.absoluteFilePath(), info.size(), FileModel::extensionOf(info.fileName())};
}

void upload(const QString& layoutName, const QString& filePath, Options options, OnProgress onProgress,
            OnDone onDone) {
    byName(layoutName, filePath, std::move(options), std::move(onProgress), std::move(onDone), &convertForAll);
}
void cut(const QString& layoutName, const QString& filePath, Options options, OnProgress onProgress, OnDone onDone) {
    byName(layoutName, filePath, std::move(options), std::move(onProgress), std::move(onDone), &cutForEach);
}
void upload(const UnionDataModel& layout, const FileModel& file, Options options, OnProgress onProgress,
            OnDone onDone) {
    job(layout, file, std::move(options), std::move(onProgress), std::move(onDone), &convertForAll);
}
void cut(const UnionDataModel& layout, const FileModel& file, Options options, OnProgress onProgress, OnDone onDone) {
    job(layout, file, std::move(options), std::move(onProgress), std::move(onDone), &cutForEach);
}

void sendToEachDisplay(const QList<UnionCell>& cells, const UnionFileUpload::UploadTable& table, Options options,
                       OnProgress onProgress, OnDone onDone) {
    // The callbacks share this record and keep it alive after the function returns. The count is a
    // plain int, so answers must come on one thread, and one per display: a second would end the
    // run early.
    struct Run {
        QList<DisplayResult> results;  // in the order of the displays
        int waiting = 0;
        OnProgress onProgress;
        OnDone onDone;
        void answer(int index, ResponseModel<QString> response) {
            results[index].response = std::move(response);
            settle();
        }
        void settle() {
            // Two displays start the count at 3; their answers and the settle() after the loop
            // bring it to 0, in whatever order the answers come.
            if (--waiting > 0) return;
            if (onProgress) onProgress({Stage::ended, QString(), 100});
            if (onDone) onDone(results);
        }
    };
    auto run = std::make_shared<Run>();
    run->onProgress = std::move(onProgress);
    run->onDone = std::move(onDone);
    auto model = options.model ? options.model : std::make_shared<CommonModel>();
    auto files = std::make_shared<const UnionFileUpload::UploadTable>(table);
    const QList<UnionCell> displays = UnionFileUpload::firstCellOfEachDisplay(cells);
    // Filled before the first send, so an answer can write to its index at once and the list stays
    // in display order.
    for (const UnionCell& cell : displays) {
        run->results.append({cell.device.wifiName, ResponseModel<QString>::fail(FailReason::badArgument)});
    }
    run->waiting = int(displays.size()) + 1;  // the last answer comes after every start
    for (int i = 0; i < displays.size(); ++i) {
        const QString name = displays[i].device.wifiName;
        const auto file = files->constFind(name);
        if (file == files->cend()) {
            run->answer(i, ResponseModel<QString>::fail(FailReason::badArgument));
            continue;
        }
        const QString sent = file->name;
        const Cancellation cancel = options.cancel;
        DisplayStepReport report{[run, name](int percent) {
                                     if (run->onProgress) run->onProgress({Stage::uploading, name, percent});
                                 },
                                 [run, i, sent, cancel](bool ok) {
                                     // A finished upload counts as success even if the run was
                                     // cancelled meanwhile; the cancellation is asked just to name
                                     // the reason of a failure.
                                     if (ok) return run->answer(i, ResponseModel<QString>::success(sent));
                                     run->answer(i, ResponseModel<QString>::fail(
                                                        cancel.isCancelled() ? FailReason::cancelled : FailReason::noLink));
                                 },
                                 options.cancel};
        UnionFileUpload::sendFile(model, files, UnionFileUpload::networkDevice(displays[i].device), report);
    }
    // Takes back the extra one in the count. With no displays it takes 1 to 0 by itself, so onDone
    // still gets an empty list.
    run->settle();
}

}  // namespace WallJob

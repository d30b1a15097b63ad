// upload: media files converted as the play-list screen converts them, then sent to
// each named display.
#include "command_registry.h"
#include "command_run.h"
#include "commands/transfer_report.h"
#include "device/holo_device.h"
#include "output.h"
#include "tasks/media_upload.h"
#include "tasks/wall_job.h"

#include <QFileInfo>
#include <QHash>

namespace {
using Device = CommandRun::Device;
using PlayLists = QHash<QString, QList<PlayListItem>>;

// Each display's play list, as the screen holds it when it uploads: a file already
// on it is not sent again.
void readPlayLists(const std::shared_ptr<CommandRun>& run, QList<Device> left, PlayLists lists,
                   std::function<void(const PlayLists&)> then) {
    // Reads one display at a time: each reply adds its list and calls this function again with the
    // rest, until none are left and `then` gets them all. The lists are passed by value, so each
    // step works on its own copy.
    if (left.isEmpty()) return then(lists);
    const Device device = left.takeFirst();
    run->model().readDevicePlayList(
        [run, device, left, lists, then](const ResponseModel<QList<PlayListItem>>& list) mutable {
            // One unreadable play list ends the whole run, before a file has been sent to any
            // display.
            if (!list.isSuccess()) return run->failed(device->name + ": reading the play list", list.reason);
            lists.insert(device->name, list.data.value_or(QList<PlayListItem>{}));
            readPlayLists(run, left, lists, then);
        },
        device);
}

QString stageText(const MediaUpload::Progress& p, const QList<FileModel>& files) {
    // value() gives a default FileModel for an index outside the list, where at() would not allow
    // one.
    const QString file = files.value(p.file).name;
    return p.stage == MediaUpload::Stage::transcoding
               ? QStringLiteral("transcoding %1 for %2").arg(file, p.display)
               : QStringLiteral("uploading %1 to %2").arg(file, p.display);
}

void start(const std::shared_ptr<CommandRun>& run, const QList<FileModel>& files, const QList<Device>& displays,
           const PlayLists& lists) {
    // The callbacks share the report, which keeps it and its interrupt handler alive while the job
    // holds them.
    auto report = std::make_shared<TransferReport>(run);
    MediaUpload::Options options;
    // This ties Ctrl-C, which the report listens for, to the job.
    options.cancel = report->cancel();
    // Looked up by display name, the key readPlayLists stored it under; a name not found gives an
    // empty list.
    options.referenceList = [lists](const std::shared_ptr<HoloDevice>& display) { return lists.value(display->name); };
    options.onFile = [report, files](const MediaUpload::FileResult& r) {
        const QString file = files.value(r.file).name;
        Fields record{{"display", r.display}, {"file", file}};
        if (r.response.isSuccess()) {
            const QString sent = r.response.data.value_or(QString());
            record.append({"uploaded", sent});
            return report->succeeded(record, QStringLiteral("%1: %2 uploaded as %3").arg(r.display, file, sent));
        }
        report->failed(record, QStringLiteral("%1: %2").arg(r.display, file), r.response.reason);
    };
    MediaUpload::run(
        files, displays, std::move(options),
        [report, files](const MediaUpload::Progress& p) {
            // The ended stage is skipped because stageText words everything other than transcoding
            // as uploading.
            if (p.stage != MediaUpload::Stage::ended) report->progress(stageText(p, files), p.percent);
        },
        [report](const QList<MediaUpload::DisplayResult>&) { report->finish(); });
}

void upload(const std::shared_ptr<CommandRun>& run) {
    // Empty parts are dropped, so "a,,b," names two displays. A lone "," names none and gets the
    // usage message.
    const QStringList names = run->argument(0).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty()) return run->usageError(QStringLiteral("usage: orvanta-cli upload NAME[,NAME...] FILE..."));
    QList<FileModel> files;
    for (const QString& path : run->arguments().mid(1)) {
        // All paths are checked before a display is contacted, so one wrong path stops the run
        // with nothing sent. A folder is refused as well.
        if (!QFileInfo(path).isFile()) return run->usageError(QStringLiteral("no file \"%1\"").arg(path));
        files << WallJob::fileAt(path);
    }
    // The order matters: the displays are connected first, then their play lists read, and only
    // with all lists at hand does the job start.
    run->withDisplays(names, [run, files](const QList<Device>& displays) {
        readPlayLists(run, displays, {}, [run, files, displays](const PlayLists& lists) {
            start(run, files, displays, lists);
        });
    });
}

const CommandRegistry::Entry entry({"upload", "NAME[,NAME...] FILE...",
                                    "Convert the files as the window does and upload them to each display.", 2, 1000,
                                    70, upload});
}  // namespace

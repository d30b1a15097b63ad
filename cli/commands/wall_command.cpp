// wall: a stored union layout's two uploads, as the union screen runs them: one file
// converted for the layout's host and sent to every display, or cut into a tile for
// each display.
#include "command_registry.h"
#include "command_run.h"
#include "commands/transfer_report.h"
#include "config/global_config.h"
#include "device/holo_device.h"
#include "output.h"
#include "password_source.h"
#include "tasks/union_file_upload.h"
#include "tasks/union_layout_file.h"
#include "tasks/wall_job.h"

#include <QFileInfo>

namespace {
using Device = CommandRun::Device;

QStringList storedLayoutNames() {
    QStringList names;
    // A folder that cannot be read gives an empty list, so the caller's message says "none"
    // instead of failing.
    for (const UnionDataModel& layout : UnionLayoutFile::readFolder(GlobalConfig::unionDataPath).value_or(QList<UnionDataModel>{}))
        names << layout.name;
    names.sort();
    return names;
}

// The displays whose login needs a password none is kept for, as the union screen
// finds them before it acts; `done` hears their names in cell order.
void withoutPassword(const std::shared_ptr<CommandRun>& run, QList<UnionCell> left, QStringList missing,
                     std::function<void(const QStringList&)> done) {
    // Asks about one cell at a time and calls itself with the rest. Taking from the front and
    // appending to `missing` is what keeps the cell order.
    if (left.isEmpty()) return done(missing);
    const UnionCell cell = left.takeFirst();
    const Device device = UnionFileUpload::networkDevice(cell.device);
    const bool needs = run->model().needsPassword(device);
    run->model().hasStoredPassword(
        [run, left, missing, done, needs, name = cell.device.wifiName](bool stored) mutable {
            // Both halves are needed: a display that needs no password is fine without a stored
            // one, and one with a stored password is not missing it.
            if (needs && !stored) missing << name;
            withoutPassword(run, left, missing, done);
        },
        device);
}

void startJob(const std::shared_ptr<CommandRun>& run, const UnionDataModel& layout, const FileModel& file, bool cut) {
    auto report = std::make_shared<TransferReport>(run);
    // Counts displays, not cells: a display that fills several cells is counted once.
    const int displays = int(UnionFileUpload::firstCellOfEachDisplay(layout.cells).size());
    // Holds the latest percentage of each display. It is shared by pointer because the progress
    // callback may be copied and is const, yet its calls must add to one table.
    auto uploads = std::make_shared<QHash<QString, int>>();
    WallJob::Options options;
    options.cancel = report->cancel();
    const auto onProgress = [report, file, cut, displays, uploads](const WallJob::Progress& p) {
        if (p.stage == WallJob::Stage::converting)
            return report->progress(QStringLiteral("%1 %2").arg(cut ? "cutting" : "transcoding", file.name), p.percent);
        // Stages other than converting and uploading show no progress.
        if (p.stage != WallJob::Stage::uploading) return;
        // The displays take their files side by side: one bar for all of them.
        uploads->insert(p.display, p.percent);
        // Displays not heard from yet count as 0 since the sum is divided by all of them: with 3
        // displays, of which two stand at 60 and 30, the bar shows 30. The max keeps the division
        // from being by zero.
        int sum = 0;
        for (const int percent : *uploads) sum += percent;
        report->progress(QStringLiteral("uploading to %1 displays").arg(displays), sum / std::max(1, displays));
    };
    // Results arrive together at the end here, one per display, so the counters are filled in this
    // loop and finish() must come after it.
    const auto onDone = [report, file](const QList<WallJob::DisplayResult>& results) {
        for (const WallJob::DisplayResult& r : results) {
            Fields record{{"display", r.display}, {"file", file.name}};
            if (r.response.isSuccess()) {
                const QString sent = r.response.data.value_or(QString());
                record.append({"uploaded", sent});
                report->succeeded(record, QStringLiteral("%1: received %2").arg(r.display, sent));
            } else {
                report->failed(record, QStringLiteral("%1: %2").arg(r.display, file.name), r.response.reason);
            }
        }
        report->finish();
    };
    if (cut) WallJob::cut(layout, file, std::move(options), onProgress, onDone);
    else WallJob::upload(layout, file, std::move(options), onProgress, onDone);
}

// Local checks come first, in the order action, file, layout and its cells; then passwords, then
// logins, then the job. Each step that fails ends the run, so nothing is sent for a request that
// could not be carried out.
void wall(const std::shared_ptr<CommandRun>& run) {
    const QString action = run->argument(1);
    // The comparison is exact, so "Upload" is refused.
    if (action != QLatin1String("upload") && action != QLatin1String("cut"))
        return run->usageError(QStringLiteral("usage: orvanta-cli wall LAYOUT upload|cut FILE"));
    const QString path = run->argument(2);
    if (!QFileInfo(path).isFile()) return run->usageError(QStringLiteral("no file \"%1\"").arg(path));
    const std::optional<UnionDataModel> layout = WallJob::storedLayout(run->argument(0));
    if (!layout) {
        // The stored names are read only for this message, to help with a mistyped layout name.
        const QStringList names = storedLayoutNames();
        run->output().problem(QStringLiteral("no-layout"),
                              QStringLiteral("no stored wall layout called \"%1\"; stored: %2")
                                  .arg(run->argument(0), names.isEmpty() ? QStringLiteral("none") : names.join(", ")));
        return run->finish(ExitCode::noDisplay);
    }
    // One cell per display is enough for passwords and logins; the job itself gets the whole
    // layout.
    const QList<UnionCell> cells = UnionFileUpload::firstCellOfEachDisplay(layout->cells);
    if (cells.isEmpty()) {
        run->output().problem(QStringLiteral("failed"), QStringLiteral("the layout \"%1\" has no display").arg(layout->name));
        return run->finish(ExitCode::failed);
    }
    const bool cut = action == QLatin1String("cut");
    // The layout is copied out of the optional, which is local to this function, because the
    // password answers may come after it has returned.
    withoutPassword(run, cells, {}, [run, cells, layout = *layout, file = WallJob::fileAt(path), cut](const QStringList& missing) {
        // Missing passwords stop the run only if none was supplied for it. The check covers all
        // displays at once, so the message can name each of them.
        if (!missing.isEmpty() && !run->passwords().hasPassword()) {
            run->output().problem(QStringLiteral("password-needed"),
                                  QStringLiteral("no password is kept for %1; give it with --password-stdin")
                                      .arg(missing.join(", ")),
                                  FailReason::cancelled);
            return run->finish(ExitCode::failed);
        }
        // Each display logs in before anything is sent (a password from stdin is kept).
        QList<DeviceInfo> displays;
        for (const UnionCell& cell : cells) displays << cell.device;
        // The connected devices are not passed on, as startJob finds its displays through the
        // layout's cells.
        run->connectEach(displays, [run, layout, file, cut](const QList<Device>&) { startJob(run, layout, file, cut); });
    });
}

const CommandRegistry::Entry entry({"wall", "LAYOUT upload|cut FILE",
                                    "A stored wall layout: one file converted for every display (upload), or cut into "
                                    "a tile for each (cut).",
                                    3, 3, 80, wall});
}  // namespace

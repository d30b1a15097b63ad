// play, pause, stop, next, previous: the play-list screen's player buttons and its
// run switch.
#include "command_registry.h"
#include "command_run.h"
#include "commands/records.h"
#include "device/holo_device.h"
#include "output.h"

namespace {
using Send = std::function<void(CommonModel& model, CommonModel::BoolCallback cb, const CommandRun::Device& device)>;

// Sends one confirming operation; `done` is the result line, `fields` its record.
void confirm(const std::shared_ptr<CommandRun>& run, const CommandRun::Device& device, const QString& command,
             const Send& send, const QString& doneText, Fields fields = {}) {
    // The reply handler holds its own copies of everything it uses, the shared run included, so it
    // stays valid if the reply comes after confirm has returned.
    send(
        run->model(),
        [run, device, command, doneText, fields](const ResponseModel<bool>& response) {
            // A failed reply ends the run here under the command's name, so no record with ok true
            // is written and done() is not reached.
            if (!response.isSuccess()) return run->failed(command, response.reason);
            Fields record{{"name", device->name}, {"command", command}, {"ok", true}};
            // Appending a list to a list adds its items at the end, so extra fields such as index
            // follow name, command and ok.
            record << fields;
            run->output().result(Records::object(record), device->name + ": " + doneText);
            run->done();
        },
        device);
}

// Shared path of the operations that add no fields of their own: find the display named by the
// first argument, then confirm. The inner lambda copies `send`, so callers may pass a temporary.
void sendTo(const std::shared_ptr<CommandRun>& run, const QString& command, const Send& send, const QString& doneText) {
    run->withDisplay(run->argument(0), [=](const CommandRun::Device& device) {
        confirm(run, device, command, send, doneText);
    });
}

void play(const std::shared_ptr<CommandRun>& run) {
    // INDEX is optional, so the argument count picks the form: without it the display is told to
    // play, with it a given item is started.
    if (run->arguments().size() < 2) {
        return sendTo(run, "play", [](CommonModel& m, auto cb, const auto& d) { m.devicePlay(true, cb, d); },
                      "playing");
    }
    bool ok = false;
    const int index = run->argument(1).toInt(&ok);
    // toInt returns 0 for text that is no number, so without the `ok` test "abc" would start item
    // 0. Both a bad number and one out of range, such as 70000, stop here before a display is
    // looked up.
    if (!ok || index < 0 || index > 65535) return run->usageError("INDEX is a play-list index (0 and up, as playlist shows)");
    run->withDisplay(run->argument(0), [run, index](const CommandRun::Device& device) {
        confirm(run, device, "play", [index](CommonModel& m, auto cb, const auto& d) { m.playIndex(index, cb, d); },
                QStringLiteral("playing item %1").arg(index), {{"index", index}});
    });
}

// next and previous: from the item that plays, around the ends of the list.
void playRelative(const std::shared_ptr<CommandRun>& run, int step) {
    // The step is 1 or -1. Two reads come before the operation: the play list gives the length,
    // the configuration gives the item that plays, and either failing ends the run with nothing
    // changed.
    const QString command = step > 0 ? QStringLiteral("next") : QStringLiteral("previous");
    run->withDisplay(run->argument(0), [run, step, command](const CommandRun::Device& device) {
        run->model().readDevicePlayList(
            [run, device, step, command](const ResponseModel<QList<PlayListItem>>& list) {
                if (!list.isSuccess()) return run->failed("reading the play list", list.reason);
                // A successful reply without data counts as an empty list.
                const int count = int(list.data.value_or(QList<PlayListItem>{}).size());
                run->model().readConfig(
                    [run, device, step, command, count](const ResponseModel<DeviceConfigModel>& config) {
                        // The configuration is dereferenced below, so success alone is not enough
                        // here; the data must be present too.
                        if (!config.isSuccess() || !config.data)
                            return run->failed("reading the configuration", config.reason);
                        int target = config.data->currentPlayIndex + step;
                        // With 5 items, next from item 4 gives 5, which wraps to 0; previous from
                        // item 0 gives -1, which wraps to 4. From item 2 they give 3 and 1
                        // unchanged.
                        if (step > 0 && target >= count) target = 0;
                        if (step < 0 && target < 0) target = count - 1;
                        // The operation is the same playIndex that play with INDEX sends, but the
                        // record keeps the command the user typed and adds the index worked out
                        // here.
                        confirm(run, device, command,
                                [target](CommonModel& m, auto cb, const auto& d) { m.playIndex(target, cb, d); },
                                QStringLiteral("playing item %1").arg(target), {{"index", target}});
                    },
                    device);
            },
            device);
    });
}

const CommandRegistry::Entry playEntry(
    {"play", "NAME [INDEX]", "Play, or play the play list's item INDEX.", 1, 2, 40, play});
const CommandRegistry::Entry pauseEntry(
    {"pause", "NAME", "Pause.", 1, 1, 41, [](const std::shared_ptr<CommandRun>& run) {
         sendTo(run, "pause", [](CommonModel& m, auto cb, const auto& d) { m.devicePlay(false, cb, d); }, "paused");
     }});
// Stop goes through deviceRun, while pause and a plain play are the two values of devicePlay.
const CommandRegistry::Entry stopEntry(
    {"stop", "NAME", "Stop the display (the play list's run switch off).", 1, 1, 42,
     [](const std::shared_ptr<CommandRun>& run) {
         sendTo(run, "stop", [](CommonModel& m, auto cb, const auto& d) { m.deviceRun(false, cb, d); }, "stopped");
     }});
const CommandRegistry::Entry nextEntry({"next", "NAME", "Play the next item.", 1, 1, 43,
                                        [](const std::shared_ptr<CommandRun>& run) { playRelative(run, 1); }});
const CommandRegistry::Entry previousEntry({"previous", "NAME", "Play the item before.", 1, 1, 44,
                                            [](const std::shared_ptr<CommandRun>& run) { playRelative(run, -1); }});
}  // namespace

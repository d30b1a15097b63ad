// use-list: the named play list the display plays from, as the lists screen sets it.
#include "command_registry.h"
#include "command_run.h"
#include "commands/records.h"
#include "device/holo_device.h"
#include "output.h"

namespace {
// The list called `wanted`, else the one at that index; -1 for none.
int listIndex(const QList<MultiPlayListItem>& lists, const QString& wanted) {
    // Names go before indexes: if the list at index 0 is called "2", then "2" picks index 0. Of
    // two lists with the same name the first is taken.
    for (int i = 0; i < lists.size(); ++i) {
        if (lists.at(i).name == wanted) return i;
    }
    bool ok = false;
    const int index = wanted.toInt(&ok);
    // With 3 lists, 0 to 2 are accepted; "3", "-1" and text that is no number all give -1.
    return ok && index >= 0 && index < lists.size() ? index : -1;
}

// The display is set by index, so its lists are read first in the same run to turn the user's word
// into one.
void useList(const std::shared_ptr<CommandRun>& run) {
    run->withDisplay(run->argument(0), [run](const CommandRun::Device& device) {
        run->model().readMultiPlayList(
            [run, device](const ResponseModel<QList<MultiPlayListItem>>& named) {
                if (!named.isSuccess()) return run->failed("reading the named play lists", named.reason);
                // A reply without data is treated as no lists, which leads to the no-list problem
                // below.
                const QList<MultiPlayListItem> lists = named.data.value_or(QList<MultiPlayListItem>{});
                const QString wanted = run->argument(1);
                const int index = listIndex(lists, wanted);
                // This return also guards lists.at(index) below, which needs a valid index.
                if (index < 0) {
                    run->output().problem("no-list", QStringLiteral("%1 has no play list \"%2\"").arg(device->name, wanted));
                    return run->finish(ExitCode::failed);
                }
                // The name is copied into the handler because `lists` belongs to this callback and
                // is gone once it returns.
                run->model().setUsingPlayList(
                    index,
                    [run, device, index, name = lists.at(index).name](const ResponseModel<bool>& response) {
                        if (!response.isSuccess()) return run->failed("use-list", response.reason);
                        // Index and name are both recorded, so a user who gave "0" sees which list
                        // that was.
                        const Fields record{{"name", device->name}, {"command", "use-list"}, {"ok", true},
                                            {"index", index}, {"list", name}};
                        run->output().result(Records::object(record),
                                             QStringLiteral("%1: using play list %2").arg(device->name, name));
                        run->done();
                    },
                    device);
            },
            device);
    });
}

const CommandRegistry::Entry entry(
    {"use-list", "NAME LIST", "Play from the named play list LIST (its name or index).", 2, 2, 50, useList});
}  // namespace

// playlist, library, lists: what the play-list screen and its named lists show.
#include "command_registry.h"
#include "command_run.h"
#include "commands/records.h"
#include "output.h"

namespace {
// Prints one result per item, then ends the run with success; an empty list prints nothing and
// still succeeds. `playing` is the index of the item being played, or -2 for a list that has no
// play state.
void printItems(const std::shared_ptr<CommandRun>& run, const QList<PlayListItem>& items, int playing) {
    for (int i = 0; i < items.size(); ++i) {
        const PlayListItem& item = items.at(i);
        Fields fields{{"index", i}, {"file", item.fileName}, {"size", item.size}};
        // The name and the size go in with one arg() call, which replaces both places in a single
        // pass. A file name that itself contains %3 is therefore printed as it is, not filled with
        // the size.
        QString line = QStringLiteral("%1\t%2\t%3").arg(i).arg(item.fileName, item.size);
        // Only -2 drops the play count and the playing mark. Another value that matches no index,
        // such as -1, keeps both fields and marks no item.
        if (playing != -2) {
            fields << QPair<QString, QJsonValue>("playTimes", item.playTimes) << QPair<QString, QJsonValue>("playing", i == playing);
            line += '\t' + item.playTimes + (i == playing ? QStringLiteral("\tplaying") : QString());
        }
        run->output().result(Records::object(fields), line);
    }
    run->done();
}

// Needs two replies: the items are held in the second callback until the configuration tells which
// one plays. Nothing is printed before both are in, so a failure leaves no rows behind.
void playlist(const std::shared_ptr<CommandRun>& run) {
    run->withDisplay(run->argument(0), [run](const CommandRun::Device& device) {
        run->model().readDevicePlayList(
            [run, device](const ResponseModel<QList<PlayListItem>>& list) {
                if (!list.isSuccess()) return run->failed("reading the play list", list.reason);
                // Then the configuration, for the item that plays (as the screen reads them).
                run->model().readConfig(
                    [run, items = list.data.value_or(QList<PlayListItem>{})](const ResponseModel<DeviceConfigModel>& config) {
                        if (!config.isSuccess() || !config.data)
                            return run->failed("reading the configuration", config.reason);
                        printItems(run, items, config.data->currentPlayIndex);
                    },
                    device);
            },
            device);
    });
}

void library(const std::shared_ptr<CommandRun>& run) {
    run->withDisplay(run->argument(0), [run](const CommandRun::Device& device) {
        run->model().readVideoList(
            [run](const ResponseModel<QList<PlayListItem>>& list) {
                if (!list.isSuccess()) return run->failed("reading the video library", list.reason);
                // The -2 leaves out the play fields, so a row has only index, file and size, and
                // no configuration has to be read.
                printItems(run, list.data.value_or(QList<PlayListItem>{}), -2);
            },
            device);
    });
}

// Reads the names first and the index in use second, then prints one row per list. A successful
// reply without names counts as no lists and the run ends with success, but a missing index is a
// failure because it is dereferenced below.
void lists(const std::shared_ptr<CommandRun>& run) {
    run->withDisplay(run->argument(0), [run](const CommandRun::Device& device) {
        run->model().readMultiPlayList(
            [run, device](const ResponseModel<QList<MultiPlayListItem>>& named) {
                if (!named.isSuccess()) return run->failed("reading the named play lists", named.reason);
                run->model().readCurrentPlayListIndex(
                    [run, names = named.data.value_or(QList<MultiPlayListItem>{})](const ResponseModel<int>& using_) {
                        if (!using_.isSuccess() || !using_.data)
                            return run->failed("reading the list in use", using_.reason);
                        for (int i = 0; i < names.size(); ++i) {
                            // With index 1 and three lists, only the second row gets the mark. An
                            // index outside the list marks none.
                            const bool inUse = i == *using_.data;
                            const Fields fields{{"index", i}, {"name", names.at(i).name}, {"inUse", inUse}};
                            run->output().result(Records::object(fields),
                                                 QStringLiteral("%1\t%2%3").arg(i).arg(names.at(i).name,
                                                                                       inUse ? "\tin use" : ""));
                        }
                        run->done();
                    },
                    device);
            },
            device);
    });
}

// The orders 30, 31 and 32 keep these three together in the help, after info with its 20, in
// whatever order the files register.
const CommandRegistry::Entry playlistEntry({"playlist", "NAME", "The play list: index, file, size, play count.", 1, 1,
                                            30, playlist});
const CommandRegistry::Entry libraryEntry({"library", "NAME", "The videos stored on the display.", 1, 1, 31, library});
const CommandRegistry::Entry listsEntry({"lists", "NAME", "The named play lists and the one in use.", 1, 1, 32, lists});
}  // namespace

// search: the displays the connect screen's network search finds.
#include "command_registry.h"
#include "command_run.h"
#include "commands/records.h"
#include "display_finder.h"
#include "output.h"

namespace {
// Ends the run in one of two ways: an empty result is a problem with its own exit code, anything
// else is one result per display.
void search(const std::shared_ptr<CommandRun>& run) {
    DisplayFinder::search([run](const QList<DeviceInfo>& found) {
        if (found.isEmpty()) {
            run->output().problem(QStringLiteral("no-display"), QStringLiteral("no display found"));
            run->finish(ExitCode::noDisplay);
            return;
        }
        for (const DeviceInfo& display : found) {
            const Fields fields = Records::found(display);
            QStringList cells;
            // Cells follow the field order of Records::found, and empty ones are kept so columns
            // stay aligned. toString gives an empty text for a value that is not a JSON string.
            for (const auto& field : fields) cells << field.second.toString();
            run->output().result(Records::object(fields), cells.join('\t'));
        }
        run->done();
    });
}

const CommandRegistry::Entry entry({"search", "", "Search the network for displays: name, address, kind.", 0, 0, 10,
                                    search});
}  // namespace

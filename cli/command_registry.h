#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class CommandRun;

// One sub-command of the program. Each lives in a file of commands/ and registers
// itself there with a CommandRegistry::Entry.
struct CommandSpec {
    QString name;
    QString arguments;  // as --help shows them: "NAME [INDEX]"
    QString summary;
    int minArguments = 0;
    int maxArguments = 0;
    int order = 0;  // place in --help
    // Starts the command; it ends with run->finish(). Empty: listed, not yet there.
    std::function<void(const std::shared_ptr<CommandRun>& run)> start;
};

namespace CommandRegistry {
void add(CommandSpec spec);
// Every command, in the order of --help.
QList<CommandSpec> all();
const CommandSpec* find(const QString& name);

struct Entry {
    explicit Entry(CommandSpec spec) { add(std::move(spec)); }
};
}  // namespace CommandRegistry

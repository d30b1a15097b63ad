/*
 * Keeps the commands in one list sorted by order, which add() fills and all() and find() read.
 */
#include "command_registry.h"

#include <algorithm>

namespace CommandRegistry {

namespace {
QList<CommandSpec>& commands() {
    // Built on first use, so an Entry in another file can register during static initialization,
    // whichever file comes first.
    static QList<CommandSpec> list;
    return list;
}
}  // namespace

void add(CommandSpec spec) {
    QList<CommandSpec>& list = commands();
    const auto at = std::upper_bound(list.begin(), list.end(), spec.order,
                                     [](int order, const CommandSpec& c) { return order < c.order; });
    list.insert(at, std::move(spec));
}

QList<CommandSpec> all() { return commands(); }

const CommandSpec* find(const QString& name) {
    for (const CommandSpec& spec : commands()) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

}  // namespace CommandRegistry

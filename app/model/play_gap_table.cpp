/*
 * Holds the fixed play gaps and derives labels and waits from them, so a label's position is the
 * index waitMs takes.
 */
#include "model/play_gap_table.h"

namespace PlayGapTable {

const QList<PlayGap>& entries() {
    // The order carries meaning: index 0 waits 500 ms, and no wait is index 6.
    static const QList<PlayGap> table = {
        {QStringLiteral("0.5s"), 500},  {QStringLiteral("1s"), 1000}, {QStringLiteral("1.5s"), 1500},
        {QStringLiteral("2s"), 2000},   {QStringLiteral("2.5s"), 2500}, {QStringLiteral("3s"), 3000},
        {QStringLiteral("0s"), 0},
    };
    return table;
}

QStringList labels() {
    QStringList out;
    for (const PlayGap& gap : entries()) out << gap.label;
    return out;
}

int waitMs(int index) {
    const QList<PlayGap>& table = entries();
    return index >= 0 && index < table.size() ? table[index].waitMs : 0;
}

}  // namespace PlayGapTable

#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The waits between telling the display an item and letting it go on. This computer
// keeps them; no frame carries one.
struct PlayGap {
    QString label;  // shown as it stands
    int waitMs;
};

namespace PlayGapTable {
const QList<PlayGap>& entries();
QStringList labels();
// The wait of entry `index`; 0 for an index outside the table.
int waitMs(int index);
}  // namespace PlayGapTable

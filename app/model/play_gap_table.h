#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The play-gap choices: the waits between telling the display an item and letting it
// go on. The serial-port tool keeps the wait on this computer (no frame carries one);
// the audio-sync screen sends a choice's position to the display.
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

#include "pages/playList/play_list_edits.h"

namespace PlayListEdits {

bool modifyPlayTimes(QList<PlayListItem>& list, int row, bool add) {
    if (row < 0 || row >= list.size()) return false;
    bool ok = false;
    const qint64 count = list[row].playTimes.toLongLong(&ok, 10);
    if (!ok) return false;
    // Minus stops at -1; a lower count read from a display still goes one down.
    if (!add && count == -1) return false;
    list[row].playTimes = QString::number(add ? count + 1 : count - 1);
    return true;
}

bool moveUp(QList<PlayListItem>& list, int row) {
    if (row <= 0 || row >= list.size()) return false;
    list.swapItemsAt(row, row - 1);
    return true;
}

bool moveDown(QList<PlayListItem>& list, int row) {
    // An empty list is refused too, since its size minus one is -1.
    if (row < 0 || row >= list.size() - 1) return false;
    list.swapItemsAt(row, row + 1);
    return true;
}

}  // namespace PlayListEdits

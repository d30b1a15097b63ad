#pragma once
#include "model/play_list_item.h"

#include <QList>

// Local edits of a play list's rows, shared by every screen that edits one. Each
// answers whether the list changed.
namespace PlayListEdits {

// Count of `row` one up (no upper limit) or one down; one down does nothing on -1 (a
// lower count, read from a display, goes one further down). A count that is not a
// whole number stays as it is.
bool modifyPlayTimes(QList<PlayListItem>& list, int row, bool add);
// The row changes places with the one above it; nothing for the first row.
bool moveUp(QList<PlayListItem>& list, int row);
// The row changes places with the one below it; nothing for the last row.
bool moveDown(QList<PlayListItem>& list, int row);

}  // namespace PlayListEdits

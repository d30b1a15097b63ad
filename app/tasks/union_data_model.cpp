/*
 * Decides a position's layer and looks up, sets and removes cells by linear search. setCell()
 * replaces before it appends, which keeps positions unique.
 */
#include "tasks/union_data_model.h"

bool UnionDataModel::isTopPosition(int row, int column, bool heightFlag) {
    // 64-bit sum: positions read from a file may be anywhere in the int range.
    const bool odd = ((qint64(row) + qint64(column)) & 1) != 0;
    // Row 1, column 2 has the odd sum 3: front layer without the flag, back layer with it.
    return odd != heightFlag;
}

// The pointer leads into cells and may dangle once the list changes.
const DeviceInfo* UnionDataModel::deviceAt(const UnionPosition& position) const {
    for (const UnionCell& cell : cells) {
        if (cell.position == position) return &cell.device;
    }
    return nullptr;
}

void UnionDataModel::setCell(const UnionPosition& position, const DeviceInfo& device) {
    for (UnionCell& cell : cells) {
        if (cell.position == position) {
            cell.device = device;
            return;
        }
    }
    cells.append({position, device});
}

bool UnionDataModel::removeCell(const UnionPosition& position) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (cells[i].position == position) {
            cells.removeAt(i);
            return true;
        }
    }
    return false;
}

#pragma once
#include "model/device_info.h"

#include <QList>
#include <QString>
#include <optional>

// A place in a union's grid; both counted from 1, row 1 at the top, column 1 at the left.
struct UnionPosition {
    int row = 0;
    int column = 0;

    bool operator==(const UnionPosition&) const = default;
};

// The display at one position.
struct UnionCell {
    UnionPosition position;
    DeviceInfo device;

    bool operator==(const UnionCell&) const = default;
};

// One union layout: displays in rows and columns, stored as one text file.
struct UnionDataModel {
    QString path;  // the layout's file; "" for a layout never saved
    QString name;  // the file name without its extension
    int rows = 0;
    int columns = 0;
    bool heightFlag = false;  // swaps the front and the back layer
    std::optional<DeviceInfo> host;  // the master display, whose run state is read and switched
    // At most one display per position, in the order the positions were first filled
    // (the order of the file's lines for a layout that was read).
    QList<UnionCell> cells;

    // The layer rule: a position is in the front layer exactly when (row + column is
    // odd) differs from the height flag.
    static bool isTopPosition(int row, int column, bool heightFlag);
    bool isTop(const UnionPosition& position) const { return isTopPosition(position.row, position.column, heightFlag); }

    // The display at `position`, or null.
    const DeviceInfo* deviceAt(const UnionPosition& position) const;
    // Puts `device` at `position`: an occupied position keeps its place in the order,
    // a new one goes last.
    void setCell(const UnionPosition& position, const DeviceInfo& device);
    // Empties `position`; false when it held nothing.
    bool removeCell(const UnionPosition& position);

    bool operator==(const UnionDataModel&) const = default;
};

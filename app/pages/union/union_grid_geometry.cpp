/*
 * Converts between grid positions, counted from 1, and pixels. The circle formula is the base:
 * contains tests against it, span inverts it along one axis, and positionAt uses span to test only
 * the few circles near a point.
 */
#include "pages/union/union_grid_geometry.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

QRectF UnionGridGeometry::circle(const UnionPosition& position) const {
    return QRectF((margin + (position.column - 1) * step) * scale, (margin + (position.row - 1) * step) * scale,
                  diameter * scale, diameter * scale);
}

bool UnionGridGeometry::contains(const UnionPosition& position, const QPointF& point) const {
    const QRectF box = circle(position);
    return QLineF(box.center(), point).length() <= box.width() / 2;
}

QSizeF UnionGridGeometry::canvas(int rows, int columns) const {
    return QSizeF(((columns + 1) * step + 2 * margin) * scale, ((rows + 1) * step + 2 * margin) * scale);
}

std::pair<int, int> UnionGridGeometry::span(double from, double to, int count) const {
    // Circle k covers [margin + (k - 1) step, margin + (k - 1) step + diameter], in units.
    const double a = from / scale - margin;
    const double b = to / scale - margin;
    // With the editor's sizes at scale 1, a point at 125 gives a = b = 75: first is ceil(-5 / 70)
    // + 1 = 1 and last is floor(75 / 70) + 1 = 2, as circles 1 and 2 overlap from 120 to 130.
    const int first = std::max(1, int(std::ceil((a - diameter) / step)) + 1);
    const int last = std::min(count, int(std::floor(b / step)) + 1);
    return {first, last};
}

std::optional<UnionPosition> UnionGridGeometry::positionAt(const QPointF& point, int rows, int columns,
                                                           bool heightFlag) const {
    const auto [firstRow, lastRow] = span(point.y(), point.y(), rows);
    const auto [firstColumn, lastColumn] = span(point.x(), point.x(), columns);
    std::optional<UnionPosition> back;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const UnionPosition position{row, column};
            if (!contains(position, point)) continue;
            if (UnionDataModel::isTopPosition(row, column, heightFlag)) return position;
            // Only remembered, because a front circle covering the same point may still follow in
            // the loop.
            back = position;
        }
    }
    return back;
}

#pragma once
#include "tasks/union_data_model.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// Where the circles of a union grid lie: each circle `diameter` across, placed on a
// `step` smaller than the diameter so neighbours overlap, inside a margin. Lengths
// are design units times `scale` (pixels per unit).
struct UnionGridGeometry {
    double diameter = 80;
    double step = 70;
    double margin = 50;
    double scale = 1;

    // The editor's grid and the union page's grid.
    static UnionGridGeometry editor(double scale) { return {80, 70, 50, scale}; }
    static UnionGridGeometry page(double scale) { return {90, 80, 50, scale}; }

    // The circle at `position`, margin included.
    QRectF circle(const UnionPosition& position) const;
    // True when `point` lies on the circle at `position`, its rim included.
    bool contains(const UnionPosition& position, const QPointF& point) const;
    // The whole area: (columns + 1) x (rows + 1) steps and the margin on every side.
    QSizeF canvas(int rows, int columns) const;
    // The circle drawn on top at `point` (the front layer covers the back layer where
    // they overlap), within rows x columns; nothing between circles or outside.
    std::optional<UnionPosition> positionAt(const QPointF& point, int rows, int columns, bool heightFlag) const;
    // The first and last row (or column) whose circles reach into [from, to]; empty
    // (first > last) when none does.
    std::pair<int, int> span(double from, double to, int count) const;
};

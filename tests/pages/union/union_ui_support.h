#pragma once
// Clicks on the union editor as a user makes them.
#include "common/view/widget/tap_area.h"
#include "pages/union/union_editor_grid.h"
#include "support/event_loop.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace union_test {

// The `index`th row of the editor's display list.
inline void clickDeviceRow(QWidget* dialog, int index) {
    QList<TapArea*> rows;
    for (TapArea* row : dialog->findChildren<TapArea*>("unionDeviceRow"))
        if (row->isVisibleTo(dialog)) rows << row;
    std::sort(rows.begin(), rows.end(), [](TapArea* a, TapArea* b) { return a->y() < b->y(); });
    ASSERT_LT(index, rows.size());
    QTest::mouseClick(rows[index], Qt::LeftButton);
    testing_support::turn();
}

inline UnionEditorGrid* editorGrid(QWidget* dialog) {
    for (UnionEditorGrid* grid : dialog->findChildren<UnionEditorGrid*>())
        if (grid->isVisibleTo(dialog)) return grid;
    return nullptr;
}

// A click (or with the right button, a secondary click) on the circle at `place`.
inline void clickPlace(QWidget* dialog, const UnionPosition& place, Qt::MouseButton button = Qt::LeftButton) {
    UnionEditorGrid* grid = editorGrid(dialog);
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(grid, button, {}, grid->gridGeometry().circle(place).center().toPoint());
    testing_support::turn();
}

}  // namespace union_test

#pragma once
#include "pages/union/union_grid_geometry.h"

#include <QWidget>
#include <memory>

class UnionEditorViewModel;

// The editor's grid: one circle per position, the back layer under the front layer,
// each with the name of its display. A click puts the selected display at a position,
// a right click empties it. Paints only what is exposed, so 100 x 100 stays light.
class UnionEditorGrid : public QWidget {
    Q_OBJECT
public:
    explicit UnionEditorGrid(std::shared_ptr<UnionEditorViewModel> editor, QWidget* parent = nullptr);

    UnionGridGeometry gridGeometry() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<UnionEditorViewModel> _editor;
    int _rows;
    int _columns;
};

/*
 * Draws the union's positions as circles and turns clicks into assignments in the shared view
 * model. Painting, hit testing and the screen reader's parts all take their places from
 * gridGeometry(), so they agree at the current scale. The grid stores only its number of rows and
 * columns; displays and layers are read from the view model at each paint, so a change there needs
 * an update() of the circle concerned.
 */
#include "pages/union/union_editor_grid.h"

#include "common/view/theme/theme.h"
#include "pages/union/union_editor_view_model.h"
#include "utils/screen_util.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

// The sides are copied once and narrowed to int, so they must already be in the valid range, and a
// changed side needs a new grid.
UnionEditorGrid::UnionEditorGrid(std::shared_ptr<UnionEditorViewModel> editor, QWidget* parent)
    : QWidget(parent), _editor(std::move(editor)), _rows(int(_editor->rows)), _columns(int(_editor->columns)) {
    setObjectName("unionEditorGrid");
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Each position a button for a screen reader: "row, column: display"; pressing it
    // puts the chosen display there, as a click does.
    AccessibleTraits traits;
    traits.role = QAccessible::Grouping;
    traits.nameKey = QStringLiteral("editUnionScreen");
    traits.partCount = [this] { return _rows * _columns; };
    // Parts are numbered row by row from 0, positions from 1: with 3 columns, index 4 is row 4 / 3
    // + 1 = 2, column 4 % 3 + 1 = 2.
    traits.part = [this](int index) {
        const UnionPosition position{index / _columns + 1, index % _columns + 1};
        QString name = QStringLiteral("%1, %2").arg(position.row).arg(position.column);
        if (const DeviceInfo* device = _editor->deviceAt(position)) name += QStringLiteral(": ") + device->wifiName;
        return AccessibleTraits::Part{name, QAccessible::Button, gridGeometry().circle(position).toAlignedRect(),
                                      [this, position] {
                                          _editor->assign(position);
                                          update(gridGeometry().circle(position).toAlignedRect());
                                      }};
    };
    Accessible::describe(this, traits);
}

UnionGridGeometry UnionEditorGrid::gridGeometry() const { return UnionGridGeometry::editor(ScreenUtil::scale()); }

QSize UnionEditorGrid::sizeHint() const { return gridGeometry().canvas(_rows, _columns).toSize(); }

void UnionEditorGrid::paintEvent(QPaintEvent* event) {
    const UnionGridGeometry g = gridGeometry();
    const QRectF exposed = event->rect();
    const auto [firstRow, lastRow] = g.span(exposed.top(), exposed.bottom(), _rows);
    const auto [firstColumn, lastColumn] = g.span(exposed.left(), exposed.right(), _columns);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(Theme::font(Theme::Text::unionCell));
    // Back layer first, then the front layer over it.
    for (const bool front : {false, true}) {
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const UnionPosition position{row, column};
                // Each position passes in exactly one of the two rounds, so deviceAt(), a linear
                // search, runs once per exposed circle.
                if (_editor->isTop(position) != front) continue;
                const QRectF box = g.circle(position);
                p.setPen(Qt::NoPen);
                p.setBrush(front ? Theme::Color::unionFront : Theme::Color::unionBack);
                p.drawEllipse(box);
                if (const DeviceInfo* device = _editor->deviceAt(position)) {
                    // The square inside the circle holds the wrapped name.
                    const double inset = box.width() * 0.15;
                    p.setPen(front ? Theme::Color::unionFrontText : Theme::Text::unionCell.color);
                    // An inset of 0.15 per side leaves 70% of the width: a circle 100 wide gives a
                    // square of 70, just within the 70.7 that fit.
                    p.drawText(box.adjusted(inset, inset, -inset, -inset),
                               Qt::AlignCenter | Qt::TextWrapAnywhere, device->wifiName);
                }
            }
        }
    }
}

void UnionEditorGrid::mousePressEvent(QMouseEvent* event) {
    const std::optional<UnionPosition> position =
        gridGeometry().positionAt(event->position(), _rows, _columns, _editor->heightFlag);
    // A click that hits no position changes nothing.
    if (!position) return;
    if (event->button() == Qt::LeftButton) _editor->assign(*position);
    else if (event->button() == Qt::RightButton) _editor->unassign(*position);
    else return;
    // Needed because neither assign() nor unassign() notifies an id that rebuilds the grid.
    update(gridGeometry().circle(*position).toAlignedRect());
}

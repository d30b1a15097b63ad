/*
 * Breaks a list of layout items into left-aligned rows, each item at its hinted size. Measuring
 * and placing share one routine, arrange(), so the height given by heightForWidth() matches what
 * setGeometry() uses for the same width. The layout owns its items and deletes those still held
 * when it is destroyed.
 */
#include "common/view/widget/flow_layout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(int horizontalGap, int verticalGap, QWidget* parent)
    : QLayout(parent), _horizontalGap(horizontalGap), _verticalGap(verticalGap) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < _items.size() ? _items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// The widest and the tallest single item set the minimum, so the width can shrink until each row
// holds one item; the wrapped height comes from heightForWidth().
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    QList<QLayoutItem*> line;
    int lineWidth = 0;
    int lineHeight = 0;
    // Items of one line share its middle.
    auto finishLine = [&] {
        if (place) {
            int x = area.x();
            for (QLayoutItem* item : line) {
                const QSize size = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - size.height()) / 2), size));
                x += size.width() + _horizontalGap;
            }
        }
        if (!line.isEmpty()) y += lineHeight + _verticalGap;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : _items) {
        if (item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        const int needed = line.isEmpty() ? size.width() : lineWidth + _horizontalGap + size.width();
        // An item wider than the area still gets a line of its own. With width 100, gap 10 and
        // three items 40 wide, the second needs 90 and stays, the third needs 140 and wraps.
        if (!line.isEmpty() && needed > area.width()) finishLine();
        // finishLine() may have emptied the line, so `needed` can be stale here.
        lineWidth = line.isEmpty() ? size.width() : lineWidth + _horizontalGap + size.width();
        lineHeight = std::max(lineHeight, size.height());
        line.append(item);
    }
    const bool any = !line.isEmpty() || y > area.y();
    finishLine();
    // Each finished line added a gap below it; the last one is taken back.
    const int used = any ? y - _verticalGap - area.y() : 0;
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

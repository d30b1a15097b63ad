#include "common/view/widget/row_pool.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

RowPool::RowPool(Source source, int rowHeight, int ruleHeight, const QColor& ruleColor, QWidget* parent)
    : QAbstractScrollArea(parent),
      _source(std::move(source)),
      _rowHeight(qMax(1, rowHeight)),
      _ruleHeight(qMax(0, ruleHeight)),
      _ruleColor(ruleColor) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    refresh();
}

QSize RowPool::sizeHint() const {
    // What a scroll area around the whole column would ask for.
    const int f = 2 * frameWidth();
    const int h = fontMetrics().height();
    int width = 0;
    for (const auto& [row, made] : _rows) {
        if (made.widget) width = qMax(width, made.widget->sizeHint().width());
    }
    return QSize(f + width, f + _count * pitch()).boundedTo(QSize(36 * h, 24 * h));
}

QWidget* RowPool::rowWidget(int row) const {
    const auto it = _rows.find(row);
    return it == _rows.end() ? nullptr : it->second.widget.data();
}

void RowPool::refresh() {
    _count = qMax(0, _source.count ? _source.count() : 0);
    for (auto it = _rows.begin(); it != _rows.end();) {
        const int row = it->first;
        ++it;
        if (row >= _count) drop(row);
    }
    // Rows whose content changed go; layOut() makes them again.
    for (auto it = _rows.begin(); it != _rows.end();) {
        const int row = it->first;
        const bool changed = !_source.key || _source.key(row) != it->second.key;
        ++it;
        if (changed) {
            drop(row);
            ++_remakes;
        }
    }
    updateRange();
    layOut();
    viewport()->update();
    updateGeometry();
}

QWidget* RowPool::showRow(int row) {
    if (row < 0 || row >= _count) return nullptr;
    QScrollBar* bar = verticalScrollBar();
    const int top = row * pitch();
    if (top < bar->value()) bar->setValue(top);
    else if (top + _rowHeight > bar->value() + viewport()->height()) bar->setValue(top + _rowHeight - viewport()->height());
    layOut();
    return rowWidget(row);
}

void RowPool::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateRange();
    layOut();
}

void RowPool::scrollContentsBy(int, int) { layOut(); }

bool RowPool::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Paint) {
        // The rules between the rows; the rows paint themselves.
        if (_ruleHeight <= 0) return true;
        QPainter p(viewport());
        const QRect dirty = static_cast<QPaintEvent*>(e)->rect();
        const int offset = verticalScrollBar()->value();
        const int first = qMax(0, (dirty.top() + offset) / pitch());
        const int last = qMin(_count - 1, (dirty.bottom() + offset) / pitch());
        for (int row = first; row <= last; ++row)
            p.fillRect(QRect(0, row * pitch() - offset + _rowHeight, viewport()->width(), _ruleHeight), _ruleColor);
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void RowPool::updateRange() {
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    bar->setRange(0, qMax(0, _count * pitch() - height));
    bar->setPageStep(height);
}

void RowPool::layOut() {
    const int offset = verticalScrollBar()->value();
    const int height = viewport()->height();
    // The rows in view and one on each side, so a short scroll finds its row made.
    const int first = qMax(0, offset / pitch() - 1);
    const int last = qMin(_count - 1, (offset + height) / pitch() + 1);
    for (auto it = _rows.begin(); it != _rows.end();) {
        const int row = it->first;
        ++it;
        if (row < first || row > last) drop(row);
    }
    const int width = viewport()->width();
    for (int row = first; row <= last; ++row) {
        Row& made = _rows[row];
        if (!made.widget) {
            made.key = _source.key ? _source.key(row) : QString();
            made.widget = _source.build(row);
            made.widget->setParent(viewport());
        }
        made.widget->setGeometry(0, row * pitch() - offset, width, _rowHeight);
        made.widget->show();
    }
}

void RowPool::drop(int row) {
    const auto it = _rows.find(row);
    if (it == _rows.end()) return;
    if (QWidget* w = it->second.widget) {
        // Out of the tree at once, gone on the next turn: the row may be handling
        // the event that scrolled it away.
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    _rows.erase(it);
}

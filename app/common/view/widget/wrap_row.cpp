#include "common/view/widget/wrap_row.h"

#include <algorithm>

WrapRow::WrapRow(QWidget* lead, int leadWidth, QWidget* trail, int gap, int lineHeight, QWidget* parent)
    : QWidget(parent), _lead(lead), _leadWidth(leadWidth), _trail(trail), _gap(gap), _lineHeight(lineHeight) {
    lead->setParent(this);
    trail->setParent(this);
    setFixedHeight(lineHeight);
}

void WrapRow::resizeEvent(QResizeEvent*) {
    const int trailWidth = _trail->sizeHint().width();
    const bool twoLines = _leadWidth + _gap + trailWidth > width();
    _lead->setGeometry(0, 0, std::max(0, twoLines ? width() : width() - _gap - trailWidth), _lineHeight);
    _trail->setGeometry(std::max(0, width() - trailWidth), twoLines ? _lineHeight : 0, trailWidth, _lineHeight);
    if (twoLines != _twoLines) {
        _twoLines = twoLines;
        setFixedHeight(_lineHeight * (twoLines ? 2 : 1));
    }
}

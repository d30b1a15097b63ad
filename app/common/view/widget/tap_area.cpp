/*
 * Paints a rounded box and runs its action when a left press and the following left release both
 * land in it. The press sets `_pressed`, which brings up the highlight and which the release
 * requires.
 */
#include "common/view/widget/tap_area.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TapArea::TapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

void TapArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so a 3 pixel border needs a 1.5 inset to stay whole.
    const double inset = _borderWidth / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), _radius, _radius);
    if (_background.alpha() > 0) p.fillPath(path, _background);
    if (_pressed) p.fillPath(path, QColor(0xE0, 0xE0, 0xE0, 60));
    if (_borderWidth > 0 && _border.alpha() > 0) {
        p.setPen(QPen(_border, _borderWidth));
        p.drawPath(path);
    }
}

void TapArea::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    _pressed = true;
    update();
}

void TapArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !_pressed) return;
    _pressed = false;
    update();
    if (rect().contains(e->position().toPoint())) tap();
}

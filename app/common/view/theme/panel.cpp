/*
 * Paints a box from a stored colour, radius and border: each setter stores its value and asks for
 * a repaint, and painting builds one path for both fill and outline.
 */
#include "common/view/theme/panel.h"

#include <QPainter>
#include <QPainterPath>

Panel::Panel(const QColor& color, int radius, QWidget* parent) : QFrame(parent), _color(color), _radius(radius) {
    setFrameShape(QFrame::NoFrame);
}

void Panel::setColor(const QColor& color) {
    _color = color;
    update();
}

void Panel::setRadius(int radius) {
    _radius = radius;
    update();
}

void Panel::setBorder(const QColor& color, int width) {
    _border = color;
    _borderWidth = width;
    update();
}

void Panel::setTopCornersOnly(bool on) {
    _topOnly = on;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    if (_color.alpha() == 0 && (_borderWidth <= 0 || _border.alpha() == 0)) return;
    QPainter p(this);
    // A pen is centred on its path, so half the width comes off each side: a 3 pixel border insets
    // by 1.5 and stays inside the widget.
    const double inset = _borderWidth / 2.0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    if (_radius <= 0) {
        path.addRect(r);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        path.addRoundedRect(r, _radius, _radius);
        if (_topOnly) {
            // Square off the lower half.
            QPainterPath lower;
            lower.addRect(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2));
            // Uniting the shapes gives one outline, so the border does not run through the middle.
            path = path.united(lower);
        }
    }
    if (_color.alpha() > 0) p.fillPath(path, _color);
    if (_borderWidth > 0 && _border.alpha() > 0) {
        p.setPen(QPen(_border, _borderWidth));
        p.drawPath(path);
    }
}

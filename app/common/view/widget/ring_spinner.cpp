#include "common/view/widget/ring_spinner.h"

#include <QPainter>

RingSpinner::RingSpinner(int diameter, const QColor& color, QWidget* parent)
    : QWidget(parent), _diameter(qMax(8, diameter)), _color(color), _lineWidth(qMax(2.0, _diameter / 10.0)) {
    setFixedSize(_diameter, _diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + 6) % 360;
        update();
    });
}

void RingSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = _lineWidth / 2 + 1;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor faint = _color;
    faint.setAlphaF(_color.alphaF() * 0.2);
    p.setPen(QPen(faint, _lineWidth));
    p.drawEllipse(r);
    p.setPen(QPen(_color, _lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in 1/16 degree, counter-clockwise: turn clockwise.
    p.drawArc(r, -_angle * 16, 100 * 16);
}

/*
 * Maps pixels to whole values and back, and turns each user gesture into moved() and released().
 * Mouse events go through valueAt() to moveTo(), while key steps and accessibility changes report
 * both signals at once. showValue() is the silent way in, and gives way while the slider is down.
 * Painting, hit testing and the tip share edge(), span() and positionOf(), so the thumb is drawn
 * where a press would find it.
 */
#include "common/view/widget/value_slider.h"

#include "common/view/theme/theme_style.h"
#include "common/view/widget/accessible.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

ValueSlider::ValueSlider(Qt::Orientation orientation, int minimum, int maximum, Style style, bool marks,
                         QWidget* parent)
    : QAbstractSlider(parent), _style(std::move(style)), _marks(marks) {
    setObjectName("valueSlider");
    setOrientation(orientation);
    setRange(minimum, maximum);
    setSingleStep(1);
    // A tenth of the range but at least 1: 0 to 100 pages by 10, 0 to 5 by 1.
    setPageStep(qMax(1, (maximum - minimum) / 10));
    // moveTo() depends on tracking: without it value() would stay put during a drag and moved()
    // would not be sent.
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    AccessibleTraits traits;
    traits.role = QAccessible::Slider;
    // A value set by a screen reader is one whole gesture, like a key step.
    traits.value = AccessibleTraits::Value{[this] { return double(value()); }, double(minimum), double(maximum), 1,
                                           [this](double v) {
                                               const int before = value();
                                               setValue(int(std::lround(v)));
                                               // setValue() clamps to the range, so a request past
                                               // the end may change nothing and is then not
                                               // reported.
                                               if (value() == before) return;
                                               emit moved(value());
                                               emit released(value());
                                           }};
    Accessible::describe(this, traits);
    if (horizontal()) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

int ValueSlider::markBand() const {
    if (!_marks) return 0;
    // Matches paintEvent(), which leaves 2 pixels between the end of a mark and its label.
    return _style.markLength + 2 + QFontMetrics(_style.markFont).height();
}

QSize ValueSlider::sizeHint() const {
    const int across = _style.thumbSize + 4 + markBand();
    return horizontal() ? QSize(200, across) : QSize(across, 200);
}

QSize ValueSlider::minimumSizeHint() const {
    const int across = _style.thumbSize + 4 + markBand();
    return horizontal() ? QSize(_style.thumbSize * 3, across) : QSize(across, _style.thumbSize * 3);
}

int ValueSlider::edge() const {
    int half = _style.thumbSize / 2;
    if (_marks && horizontal()) {
        // The end labels stand centred on their marks: room for their halves.
        const QFontMetrics fm(_style.markFont);
        // For a thumb of 18 half is 9; an end label 25 pixels wide raises it to 14, so the label
        // is not cut off at the widget's side.
        for (int v : {minimum(), maximum()}) half = qMax(half, (fm.horizontalAdvance(QString::number(v)) + 1) / 2 + 1);
    }
    return half;
}

int ValueSlider::span() const {
    const int length = horizontal() ? width() : height();
    // At least 1, as valueAt() divides by it and a very small widget would otherwise give 0 or
    // less.
    return qMax(1, length - 2 * edge());
}

int ValueSlider::positionOf(int v) const {
    const int range = maximum() - minimum();
    const double share = range > 0 ? double(v - minimum()) / range : 0.0;
    // Vertical sliders have their minimum at the bottom.
    const double along = horizontal() ? share : 1.0 - share;
    // In a horizontal slider 200 wide with an edge of 9 the span is 182, so value 5 of 0 to 10
    // sits at 9 + 91 = 100.
    return edge() + int(std::lround(along * span()));
}

int ValueSlider::valueAt(const QPointF& at) const {
    const double along = (horizontal() ? at.x() : at.y()) - edge();
    // Clamped, so a press in the edge room or a drag beyond the widget gives the first or last
    // value.
    double share = qBound(0.0, along / span(), 1.0);
    if (!horizontal()) share = 1.0 - share;
    return minimum() + int(std::lround(share * (maximum() - minimum())));
}

void ValueSlider::showValue(int v) {
    if (isSliderDown()) return;
    // Blocks all of the slider's signals for this scope, including the valueChanged() that
    // setValue() would send.
    const QSignalBlocker quiet(this);
    setValue(v);
    update();
}

void ValueSlider::moveTo(int v) {
    const int before = value();
    setSliderPosition(v);
    if (value() != before) emit moved(value());
    showTip();
    update();
}

void ValueSlider::showTip() {
    const int at = positionOf(value());
    const QPoint local = horizontal() ? QPoint(at, 0) : QPoint(0, at);
    QPoint global = mapToGlobal(local);
    const QString text = QString::number(value());
    if (horizontal()) {
        global.ry() -= QFontMetrics(QToolTip::font()).height() * 2;
    } else {
        // Vertical: the tip stands to the left.
        global.rx() -= QFontMetrics(QToolTip::font()).horizontalAdvance(text) + _style.thumbSize * 2;
    }
    QToolTip::showText(global, text, this);
}

void ValueSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Set before moveTo(), so a showValue() called in answer to moved() cannot pull the thumb
    // away.
    setSliderDown(true);
    moveTo(valueAt(e->position()));
}

void ValueSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!isSliderDown()) return;
    moveTo(valueAt(e->position()));
}

void ValueSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isSliderDown()) return;
    moveTo(valueAt(e->position()));
    // Let go before released() is sent, so a showValue() made in its handler is no longer ignored.
    setSliderDown(false);
    QToolTip::hideText();
    emit released(value());
}

void ValueSlider::keyPressEvent(QKeyEvent* e) {
    // Compared afterwards because the base class also gets keys that change nothing, such as a
    // step at the end of the range.
    const int before = value();
    QAbstractSlider::keyPressEvent(e);
    // A key step is a whole gesture.
    if (value() != before) {
        emit moved(value());
        emit released(value());
    }
}

// The base class would step the value; an ignored event goes on to the parent.
void ValueSlider::wheelEvent(QWheelEvent* e) { e->ignore(); }

void ValueSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int t = _style.thickness;
    const int d = _style.thumbSize;
    const int along = positionOf(value());
    const int start = positionOf(minimum());
    // The track's centre across the widget, 2 pixels clear of the thumb's edge. A thumb of 18
    // covers 2 to 20, and marks start at 22, the same thumbSize + 4 that sizeHint() reserves.
    const double across = d / 2.0 + 2;
    auto pointAt = [&](double a, double c) { return horizontal() ? QPointF(a, c) : QPointF(c, a); };

    p.setPen(QPen(_style.track, t, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pointAt(positionOf(minimum()), across), pointAt(positionOf(maximum()), across));
    // When disabled, the active part takes the track's colour and blends into it.
    p.setPen(QPen(isEnabled() ? _style.active : _style.track, t, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pointAt(start, across), pointAt(along, across));

    if (_marks) {
        p.setFont(_style.markFont);
        const QFontMetrics fm(_style.markFont);
        for (int v = minimum(); v <= maximum(); ++v) {
            const double a = positionOf(v);
            p.setPen(QPen(_style.mark, 1));
            p.drawLine(pointAt(a, d + 4), pointAt(a, d + 4 + _style.markLength));
            const QString text = QString::number(v);
            const double c = d + 4 + _style.markLength + 2;
            if (horizontal()) {
                // drawText() places the baseline at this point, so the ascent moves the label's
                // top to c.
                p.drawText(QPointF(a - fm.horizontalAdvance(text) / 2.0, c + fm.ascent()), text);
            } else {
                p.drawText(QPointF(c, a - fm.height() / 2.0 + fm.ascent()), text);
            }
        }
    }

    p.setPen(Qt::NoPen);
    p.setBrush(_style.thumb);
    const QPointF centre = pointAt(along, across);
    p.drawEllipse(centre, d / 2.0, d / 2.0);
    if (hasFocus()) {
        const double r = d / 2.0 + 2 + ThemeStyle::focusRingWidth();
        ThemeStyle::drawFocusRing(&p, QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), r);
    }
}

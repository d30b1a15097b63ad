#include "widget/slider/round_slider/round_slider.h"

#include "common/view/widget/accessible.h"
#include "common/view/theme/theme_style.h"

#include <QHashFunctions>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace M = RoundSliderMath;

size_t qHash(const RoundSliderStyle& s, size_t seed) {
    // Equal styles must hash alike, so what goes in here has to follow from the fields operator==
    // compares; equal colours have equal rgba() values.
    seed = qHashMulti(seed, s.divisions, s.ringColor.rgba(), s.pointerColor.rgba(), s.pointerWidth, s.ringWidth,
                      s.haloWidth, s.tickGap, s.tickColor.rgba(), s.tickWidth, s.dragScale, s.radius, s.widthFactor,
                      int(s.alignment), s.labels, s.labelFont, s.labelColor.rgba());
    seed = qHashRange(s.tickLengths.begin(), s.tickLengths.end(), seed);
    for (const QColor& c : s.haloColors) seed = qHashMulti(seed, c.rgba());
    return qHashRange(s.haloStops.begin(), s.haloStops.end(), seed);
}

namespace {

// The ring, the ticks with the pointer, then the halo over them, for a dial turned to `angle`.
void paintDial(QPainter& p, const QSizeF& box, double angle, const RoundSliderStyle& s) {
    const double r = s.radius;
    const QPointF c = M::centre(box, r, s.alignment);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(s.ringColor, s.ringWidth));
    p.drawEllipse(c, r, r);

    // With the default lengths this is 70 - 3 - 2 = 65, so a major tick runs from 65 to 45 pixels
    // from the centre.
    const double outer = r - s.ringWidth - s.tickGap;
    QColor faint = s.tickColor;
    faint.setAlphaF(faint.alphaF() * 0.6);
    // The loop includes divisions itself, which is the pointer. It lies a whole turn from index 0
    // and so in the same direction, and being drawn last it covers that tick.
    for (int i = 0; i <= s.divisions; ++i) {
        QColor colour = s.tickColor;
        double width = s.tickWidth;
        double length = s.tickLengths[2];
        switch (M::tickKind(i, s.divisions)) {
        case M::TickKind::pointer:
            colour = s.pointerColor;
            width = s.pointerWidth;
            break;
        case M::TickKind::major: break;
        case M::TickKind::middle: length = s.tickLengths[1]; break;
        case M::TickKind::minor:
            colour = faint;
            length = s.tickLengths[0];
            break;
        }
        p.setPen(QPen(colour, width));
        p.drawLine(M::tickLine(c, outer, length, M::tickDirection(i, s.divisions, angle)));
    }

    const double halo = r + s.haloWidth;
    QRadialGradient gradient(c, halo);
    // Colours and stops are paired by index; the surplus of the longer list is ignored.
    for (qsizetype i = 0; i < s.haloColors.size() && i < s.haloStops.size(); ++i)
        gradient.setColorAt(s.haloStops[i], s.haloColors[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    // This fills the whole disc, not just the part beyond the ring, so the dial shows through only
    // where the gradient is transparent. Stops are fractions of the halo's radius: with radius 70
    // and halo 25 the ring lies at 70 / 95, about 0.74.
    p.drawEllipse(c, halo, halo);
}

}  // namespace

RoundSlider::RoundSlider(double value, std::function<void(double)> onChanged, RoundSliderStyle style, int durationMs,
                         QWidget* parent)
    : QWidget(parent), _style(std::move(style)), _onChanged(std::move(onChanged)) {
    setObjectName("roundSlider");
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Read out in whole degrees; a value set by a screen reader is reported like a key step.
    AccessibleTraits traits;
    traits.role = QAccessible::Dial;
    traits.value = AccessibleTraits::Value{[this] { return std::round(_current * 360.0); }, 0, 360, 1,
                                           [this](double degrees) {
                                               if (_pressed) return;
                                               _controller.stop();
                                               const double next = std::clamp(std::round(degrees) / 360.0, 0.0, 1.0);
                                               if (next == _current) return;
                                               _current = next;
                                               update();
                                               if (_onChanged) _onChanged(_current);
                                           }};
    Accessible::describe(this, traits);
    _controller.setStartValue(0.0);
    _controller.setEndValue(1.0);
    _controller.setDuration(durationMs);
    connect(&_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&_controller, &QVariantAnimation::finished, this, [this] { update(); });
    applySize();
    setValue(value);
}

QRectF RoundSlider::box() const {
    const double halo = qMax(0.0, _style.haloWidth);
    return {QPointF(halo, halo), M::boxSize(_style.radius, _style.widthFactor)};
}

QSize RoundSlider::sizeHint() const {
    const QRectF b = box();
    // The halo's margin counts on both sides: radius 70, widthFactor 1 and halo 25 give 140 + 50 =
    // 190 pixels each way.
    return QSizeF(b.width() + 2 * b.x(), b.height() + 2 * b.y()).toSize();
}

void RoundSlider::applySize() { setFixedSize(sizeHint()); }

void RoundSlider::setValue(double value) {
    if (value != _current) {
        _from = _current;
        _controller.stop();
        _controller.start();
    }
    _current = value;
    update();
    Accessible::valueChanged(this);
}

void RoundSlider::setStyle(const RoundSliderStyle& style) {
    if (style == _style) return;
    _style = style;
    applySize();
    update();
}

double RoundSlider::displayedValue() const {
    if (!isAnimating()) return _current;
    return M::eased(_from, _current, _controller.currentValue().toDouble());
}

void RoundSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = box();
    p.translate(b.topLeft());
    paintDial(p, b.size(), displayedAngle(), _style);

    // The labels stay put; the scale turns under them.
    p.setFont(_style.labelFont);
    p.setPen(_style.labelColor);
    const QFontMetricsF fm(_style.labelFont);
    const double w = b.width(), h = b.height(), inset = labelInset;
    auto label = [&](int i) { return i < _style.labels.size() ? _style.labels[i] : QString(); };
    auto at = [&](const QString& text, double x, double y) { p.drawText(QPointF(x, y + fm.ascent()), text); };
    at(label(0), (w - fm.horizontalAdvance(label(0))) / 2, inset);
    at(label(1), w - inset - fm.horizontalAdvance(label(1)), (h - fm.height()) / 2);
    at(label(2), (w - fm.horizontalAdvance(label(2))) / 2, h - inset - fm.height());
    at(label(3), inset, (h - fm.height()) / 2);
    if (hasFocus()) {
        p.resetTransform();
        ThemeStyle::drawFocusRing(&p, b, qMin(b.width(), b.height()) / 2);
    }
}

void RoundSlider::keyPressEvent(QKeyEvent* e) {
    double degrees = 0;
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: degrees = 1; break;
    case Qt::Key_Down:
    case Qt::Key_Left: degrees = -1; break;
    case Qt::Key_PageUp: degrees = 10; break;
    case Qt::Key_PageDown: degrees = -10; break;
    default: return QWidget::keyPressEvent(e);
    }
    if (_pressed) return;  // the mouse has it
    _controller.stop();
    const double next = std::clamp(std::round(_current * 360.0 + degrees) / 360.0, 0.0, 1.0);
    if (next == _current) return;
    _current = next;
    update();
    if (_onChanged) _onChanged(_current);
}

void RoundSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    _pressed = true;
    _dragging = false;
    _pressAt = e->position();
    _lastY = _pressAt.y();
}

void RoundSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!_pressed) return;
    const QPointF at = e->position();
    if (!_dragging) {
        // The distance is |dx| + |dy|, so sideways movement can start a drag too. _lastY is still
        // the press position then, so the first step includes the pixels spent getting past the
        // threshold.
        if ((at - _pressAt).manhattanLength() <= panSlop) return;
        _dragging = true;
    }
    // The user takes over from any animation, starting at the value it was heading to.
    _controller.stop();
    _current = M::dragged(_current, at.y() - _lastY, _style.dragScale, _style.radius, _style.alignment);
    // Moves on even when the value is held at 0 or 1, so turning back takes effect at once instead
    // of first undoing the overshoot.
    _lastY = at.y();
    update();
}

void RoundSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !_pressed) return;
    _pressed = false;
    if (!_dragging) return;
    // Cleared before the callback, which therefore sees isDragging() as false. Handing the same
    // value back through setValue starts no animation.
    _dragging = false;
    if (_onChanged) _onChanged(_current);
}

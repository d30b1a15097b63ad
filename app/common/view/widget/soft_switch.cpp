/*
 * Clicks, press keys and accessibility presses all meet in toggle(), which leaves _on alone and
 * only passes the opposite state to the callback. The picture changes when setOn() is called: it
 * records the state, starts the slide and repaints. paintEvent() derives both the knob's position
 * and the track's colour from one number between 0 and 1.
 */
#include "common/view/widget/soft_switch.h"

#include "common/view/widget/accessible.h"
#include "common/view/theme/theme_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SoftSwitch::SoftSwitch(bool on, std::function<void(bool)> onToggle, Style style, QWidget* parent)
    : QWidget(parent), _style(style), _on(on), _onToggle(std::move(onToggle)) {
    setObjectName("softSwitch");
    setFixedSize(_style.width, _style.height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    AccessibleTraits traits;
    traits.role = QAccessible::CheckBox;
    traits.checked = [this] { return _on; };
    traits.press = [this] { toggle(); };
    Accessible::describe(this, traits);
    _slide.setDuration(_style.durationMs);
    _slide.setEasingCurve(QEasingCurve::Linear);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void SoftSwitch::setOn(bool on) {
    if (on == _on) return;
    // Read before _on changes and the slide stops: a reversal at 0.4 carries on from 0.4 instead
    // of jumping to an end.
    const double from = isAnimating() ? _slide.currentValue().toDouble() : (_on ? 1.0 : 0.0);
    _on = on;
    _slide.stop();
    _slide.setStartValue(from);
    _slide.setEndValue(on ? 1.0 : 0.0);
    // While hidden the slide is skipped, and paintEvent() takes 0 or 1 straight from _on.
    if (isVisible()) _slide.start();
    update();
    Accessible::stateChanged(this);
}

void SoftSwitch::toggle() {
    if (_onToggle) _onToggle(!_on);
}

void SoftSwitch::mouseReleaseEvent(QMouseEvent* e) {
    // Dragging off the switch before letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) toggle();
}

void SoftSwitch::keyPressEvent(QKeyEvent* e) {
    if (ThemeStyle::isPressKey(e)) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SoftSwitch::paintEvent(QPaintEvent*) {
    const double place = isAnimating() ? _slide.currentValue().toDouble() : (_on ? 1.0 : 0.0);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    // The track's colour follows the knob.
    const QColor& a = _style.offTrack;
    const QColor& b = _style.onTrack;
    const QColor colour = QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * place,
                                           a.greenF() + (b.greenF() - a.greenF()) * place,
                                           a.blueF() + (b.blueF() - a.blueF()) * place);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(track, radius, radius);
    const double inset = qMax(2.0, track.height() * 0.12);
    const double knob = track.height() - 2 * inset;
    // At the default 52 by 28 the track is 50 by 26, the inset 3.12 and the knob 19.76, so x runs
    // from 4.12 (off) to 28.12 (on).
    const double x = track.left() + inset + (track.width() - 2 * inset - knob) * place;
    p.setBrush(_style.knob);
    p.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
    if (hasFocus()) ThemeStyle::drawFocusRing(&p, rect(), height() / 2.0, colour);
}

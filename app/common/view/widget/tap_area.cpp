/*
 * Runs one callback for mouse, keyboard and accessibility presses, all through tap(). A plain box
 * taps on release; with auto-repeat on it taps on the press, and the _repeat timer carries on
 * until the release. _pressed ties these together: it marks a press that began here, drives the
 * highlight and lets the timer stop itself.
 */
#include "common/view/widget/tap_area.h"

#include "common/view/theme/theme_style.h"
#include "common/view/widget/accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TapArea::TapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(_onTap ? Qt::TabFocus : Qt::NoFocus);
    AccessibleTraits traits;
    traits.press = [this] { tap(); };
    Accessible::describe(this, traits);
    connect(&_repeat, &QTimer::timeout, this, [this] {
        if (!_pressed) return _repeat.stop();
        // The first timeout came after the delay set on the press; later ones follow at the
        // interval.
        _repeat.setInterval(_repeatInterval);
        tap();
    });
}

void TapArea::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    setFocusPolicy(_onTap ? Qt::TabFocus : Qt::NoFocus);
}

void TapArea::setAutoRepeat(int delayMs, int intervalMs) {
    // At least 1, since autoRepeats() reads a delay of 0 as off.
    _repeatDelay = qMax(1, delayMs);
    _repeatInterval = qMax(1, intervalMs);
}

void TapArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the path, so half its width keeps the border inside the widget: width 2
    // gives inset 1.
    const double inset = _borderWidth / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), _radius, _radius);
    if (_background.alpha() > 0) p.fillPath(path, _background);
    if (_pressed) p.fillPath(path, QColor(0xE0, 0xE0, 0xE0, 60));
    if (_borderWidth > 0 && _border.alpha() > 0) {
        p.setPen(QPen(_border, _borderWidth));
        p.drawPath(path);
    }
    if (hasFocus()) ThemeStyle::drawFocusRing(&p, rect(), _radius, _background);
}

void TapArea::keyPressEvent(QKeyEvent* e) {
    if (_onTap && ThemeStyle::isPressKey(e)) {
        // A held key repeats only where a held press does.
        if (!e->isAutoRepeat() || autoRepeats()) tap();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TapArea::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    _pressed = true;
    update();
    if (autoRepeats()) {
        // Puts the timer back to the delay, as the last hold may have left it at _repeatInterval.
        _repeat.start(_repeatDelay);
        tap();
    }
}

void TapArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !_pressed) return;
    _pressed = false;
    update();
    if (autoRepeats()) return _repeat.stop();  // it ran on the press
    if (rect().contains(e->position().toPoint())) tap();
}

/*
 * Draws an icon turned by the current value of a 0 to 360 degree animation. Mouse, keyboard and
 * the accessible press all go through tap, which restarts the animation and runs the action.
 */
#include "pages/audioSync/rotating_icon_button.h"

#include "common/view/theme/theme_style.h"
#include "common/view/widget/accessible.h"
#include "utils/screen_util.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

RotatingIconButton::RotatingIconButton(const QPixmap& icon, int box, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _icon(icon), _onTap(std::move(onTap)) {
    setFixedSize(box, box);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    AccessibleTraits traits;
    traits.press = [this] { tap(); };
    Accessible::describe(this, traits);
    _turn.setStartValue(0.0);
    _turn.setEndValue(360.0);
    _turn.setDuration(turnMs);
    connect(&_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Back to the start when a turn completes.
    connect(&_turn, &QVariantAnimation::finished, this, [this] {
        _turn.setCurrentTime(0);
        update();
    });
}

double RotatingIconButton::angle() const {
    return isTurning() ? _turn.currentValue().toDouble() : 0.0;
}

void RotatingIconButton::tap() {
    // Stopped first because start does nothing on a running animation, so a quick second tap would
    // not turn afresh.
    _turn.stop();
    _turn.start();
    if (_onTap) _onTap();
}

void RotatingIconButton::mouseReleaseEvent(QMouseEvent* e) {
    // A press dragged off the button and released outside does nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
}

void RotatingIconButton::keyPressEvent(QKeyEvent* e) {
    // Holding the key down counts as one tap.
    if (ThemeStyle::isPressKey(e) && !e->isAutoRepeat()) return tap();
    QWidget::keyPressEvent(e);
}

void RotatingIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Drawn before the painter is rotated, so the ring stays still.
    if (hasFocus()) ThemeStyle::drawFocusRing(&p, rect(), ScreenUtil::w(6));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle());
    // Size in logical units: a 64-pixel icon at ratio 2 is 32 wide and starts at -16.
    const QSizeF s = QSizeF(_icon.size()) / _icon.devicePixelRatio();
    p.drawPixmap(QPointF(-s.width() / 2, -s.height() / 2), _icon);
}

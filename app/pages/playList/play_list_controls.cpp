#include "pages/playList/play_list_controls.h"

#include "common/view/theme/theme.h"
#include "common/view/theme/theme_style.h"
#include "common/view/widget/accessible.h"
#include "common/view/widget/icons.h"
#include "utils/screen_util.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

RunSwitch::RunSwitch(bool on, std::function<void(bool)> onToggle, QWidget* parent)
    : QWidget(parent), _on(on), _onToggle(std::move(onToggle)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    AccessibleTraits traits;
    traits.role = QAccessible::CheckBox;
    traits.nameKey = QStringLiteral("a11yDisplayOn");
    traits.checked = [this] { return _on; };
    traits.press = [this] { toggle(); };
    Accessible::describe(this, traits);
}

QSize RunSwitch::sizeHint() const { return QSize(ScreenUtil::w(90), ScreenUtil::w(34)); }

void RunSwitch::toggle() {
    if (_onToggle) _onToggle(!_on);
}

void RunSwitch::mouseReleaseEvent(QMouseEvent* e) {
    // A press that is dragged off the switch and released outside does nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) toggle();
}

void RunSwitch::keyPressEvent(QKeyEvent* e) {
    if (ThemeStyle::isPressKey(e) && !e->isAutoRepeat()) return toggle();
    QWidget::keyPressEvent(e);
}

void RunSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    const QColor accent = _on ? Theme::Color::on : Theme::Color::off;
    p.setPen(QPen(accent, qMax(1.0, double(ScreenUtil::w(1.5)))));
    p.setBrush(Theme::Color::raised);
    p.drawRoundedRect(r, radius, radius);

    const double knob = r.height() - ScreenUtil::w(6);
    const double knobX = _on ? r.right() - ScreenUtil::w(3) - knob : r.left() + ScreenUtil::w(3);
    const QRectF knobRect(knobX, r.top() + ScreenUtil::w(3), knob, knob);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(knobRect);
    const int iconSize = int(knob * 0.8);
    const QPixmap icon = Icons::power(iconSize, Theme::Color::text);
    p.drawPixmap(QPointF(knobRect.center().x() - iconSize / 2.0, knobRect.center().y() - iconSize / 2.0), icon);

    p.setFont(Theme::font(15, true));
    p.setPen(Theme::Color::text);
    const QRectF textRect = _on ? QRectF(r.left() + ScreenUtil::w(8), r.top(), r.width() - knob - ScreenUtil::w(14), r.height())
                                : QRectF(knobRect.right() + ScreenUtil::w(4), r.top(),
                                         r.right() - knobRect.right() - ScreenUtil::w(10), r.height());
    p.drawText(textRect, Qt::AlignCenter, _on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    if (hasFocus()) ThemeStyle::drawFocusRing(&p, rect(), height() / 2.0);
}

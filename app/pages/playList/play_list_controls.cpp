#include "pages/playList/play_list_controls.h"

#include "utils/screen_util.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
QPixmap canvas(int size) {
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

QPen linePen(int size, const QColor& color, double share = 10.0) {
    return QPen(color, qMax(1.5, size / share), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void triangle(QPainter& p, double s, double left, double right, double top, double bottom, const QColor& color) {
    QPainterPath path;
    path.moveTo(s * left, s * top);
    path.lineTo(s * right, s * (top + bottom) / 2);
    path.lineTo(s * left, s * bottom);
    path.closeSubpath();
    p.fillPath(path, color);
}
}  // namespace

namespace PlayListIcons {

QPixmap previous(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QPainterPath path;
    path.moveTo(s * 0.78, s * 0.22);
    path.lineTo(s * 0.34, s * 0.5);
    path.lineTo(s * 0.78, s * 0.78);
    path.closeSubpath();
    p.fillPath(path, color);
    p.fillRect(QRectF(s * 0.2, s * 0.22, s * 0.1, s * 0.56), color);
    return pm;
}

QPixmap play(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    triangle(p, size, 0.28, 0.8, 0.18, 0.82, color);
    return pm;
}

QPixmap pause(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.fillRect(QRectF(s * 0.26, s * 0.2, s * 0.16, s * 0.6), color);
    p.fillRect(QRectF(s * 0.58, s * 0.2, s * 0.16, s * 0.6), color);
    return pm;
}

QPixmap next(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    triangle(p, size, 0.22, 0.66, 0.22, 0.78, color);
    p.fillRect(QRectF(s * 0.7, s * 0.22, s * 0.1, s * 0.56), color);
    return pm;
}

QPixmap video(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(linePen(size, color, 12.0));
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.22, s * 0.8, s * 0.56), s * 0.08, s * 0.08);
    triangle(p, size, 0.42, 0.64, 0.37, 0.63, color);
    return pm;
}

QPixmap playCircle(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(linePen(size, color, 12.0));
    p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    triangle(p, size, 0.42, 0.7, 0.33, 0.67, color);
    return pm;
}

QPixmap minusBox(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(linePen(size, color, 12.0));
    p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.12, s * 0.12);
    p.drawLine(QPointF(s * 0.32, s * 0.5), QPointF(s * 0.68, s * 0.5));
    return pm;
}

QPixmap plusBox(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(linePen(size, color, 12.0));
    p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.12, s * 0.12);
    p.drawLine(QPointF(s * 0.32, s * 0.5), QPointF(s * 0.68, s * 0.5));
    p.drawLine(QPointF(s * 0.5, s * 0.32), QPointF(s * 0.5, s * 0.68));
    return pm;
}

QPixmap arrowUp(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(linePen(size, color));
    p.drawLine(QPointF(s * 0.5, s * 0.8), QPointF(s * 0.5, s * 0.2));
    p.drawPolyline(QPolygonF({QPointF(s * 0.25, s * 0.45), QPointF(s * 0.5, s * 0.2), QPointF(s * 0.75, s * 0.45)}));
    return pm;
}

QPixmap arrowDown(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(linePen(size, color));
    p.drawLine(QPointF(s * 0.5, s * 0.2), QPointF(s * 0.5, s * 0.8));
    p.drawPolyline(QPolygonF({QPointF(s * 0.25, s * 0.55), QPointF(s * 0.5, s * 0.8), QPointF(s * 0.75, s * 0.55)}));
    return pm;
}

QPixmap trash(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(linePen(size, color, 12.0));
    p.drawLine(QPointF(s * 0.18, s * 0.26), QPointF(s * 0.82, s * 0.26));
    p.drawLine(QPointF(s * 0.4, s * 0.26), QPointF(s * 0.42, s * 0.14));
    p.drawLine(QPointF(s * 0.42, s * 0.14), QPointF(s * 0.58, s * 0.14));
    p.drawLine(QPointF(s * 0.58, s * 0.14), QPointF(s * 0.6, s * 0.26));
    QPainterPath can;
    can.moveTo(s * 0.26, s * 0.3);
    can.lineTo(s * 0.3, s * 0.86);
    can.lineTo(s * 0.7, s * 0.86);
    can.lineTo(s * 0.74, s * 0.3);
    p.drawPath(can);
    p.drawLine(QPointF(s * 0.43, s * 0.42), QPointF(s * 0.44, s * 0.74));
    p.drawLine(QPointF(s * 0.57, s * 0.42), QPointF(s * 0.56, s * 0.74));
    return pm;
}

QPixmap power(int size, const QColor& color) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(linePen(size, color, 9.0));
    // An open ring with the bar through its gap.
    p.drawArc(QRectF(s * 0.2, s * 0.22, s * 0.6, s * 0.6), 120 * 16, 300 * 16);
    p.drawLine(QPointF(s * 0.5, s * 0.12), QPointF(s * 0.5, s * 0.48));
    return pm;
}

}  // namespace PlayListIcons

RunSwitch::RunSwitch(bool on, std::function<void(bool)> onToggle, QWidget* parent)
    : QWidget(parent), _on(on), _onToggle(std::move(onToggle)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QSize RunSwitch::sizeHint() const { return QSize(ScreenUtil::w(90), ScreenUtil::w(34)); }

void RunSwitch::toggle() {
    if (_onToggle) _onToggle(!_on);
}

void RunSwitch::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) toggle();
}

void RunSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    const QColor accent = _on ? QColor(0x2E, 0xCC, 0x71) : QColor(0xE7, 0x4C, 0x3C);
    p.setPen(QPen(accent, qMax(1.0, double(ScreenUtil::w(1.5)))));
    p.setBrush(QColor(0x40, 0x44, 0x5F));
    p.drawRoundedRect(r, radius, radius);

    const double knob = r.height() - ScreenUtil::w(6);
    const double knobX = _on ? r.right() - ScreenUtil::w(3) - knob : r.left() + ScreenUtil::w(3);
    const QRectF knobRect(knobX, r.top() + ScreenUtil::w(3), knob, knob);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(knobRect);
    const int iconSize = int(knob * 0.8);
    const QPixmap icon = PlayListIcons::power(iconSize, Qt::white);
    p.drawPixmap(QPointF(knobRect.center().x() - iconSize / 2.0, knobRect.center().y() - iconSize / 2.0), icon);

    QFont f = font();
    f.setPixelSize(ScreenUtil::sp(15));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    const QRectF textRect = _on ? QRectF(r.left() + ScreenUtil::w(8), r.top(), r.width() - knob - ScreenUtil::w(14), r.height())
                                : QRectF(knobRect.right() + ScreenUtil::w(4), r.top(),
                                         r.right() - knobRect.right() - ScreenUtil::w(10), r.height());
    p.drawText(textRect, Qt::AlignCenter, _on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

#include "common/view/widget/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtMath>

namespace {
// The pixmap holds size times the ratio in real pixels but reports that ratio, so painters keep
// working in logical units: size 24 at ratio 2 gives 48 by 48 pixels, still drawn on as 24.
// Without an application object the ratio is 1.
QPixmap canvas(int size) {
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

// A transparent square of `size` with `paint(painter, size)` drawn on it, antialiased.
// Each icon is drawn once for a size, colour and pixel ratio and then taken from the
// pixmap cache: a list of many rows shares one pixmap for each of its icons.
template <typename Paint>
QPixmap drawn(const char* icon, int size, const QColor& color, Paint paint) {
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString key = QStringLiteral("icon:%1:%2:%3:%4")
                            .arg(QLatin1String(icon))
                            .arg(size)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(dpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    pm = canvas(size);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p, double(size));
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

// A round-capped line about a `share`th of the icon wide.
QPen linePen(double s, const QColor& color, double share = 10.0) {
    // The floor of 1.5 keeps small icons legible: at size 24 a share of 10 gives 2.4, at size 12
    // it would give 1.2 and is raised to 1.5. A larger share means a thinner line.
    return QPen(color, qMax(1.5, s / share), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled triangle from the `left` edge to a point on `right`, in shares of `s`.
void triangle(QPainter& p, double s, double left, double right, double top, double bottom, const QColor& color) {
    // `right` may be smaller than `left`, which turns the triangle to the left, as in previous().
    // fillPath() leaves the painter's pen and brush alone, so the caller's settings survive.
    QPainterPath path;
    path.moveTo(s * left, s * top);
    path.lineTo(s * right, s * (top + bottom) / 2);
    path.lineTo(s * left, s * bottom);
    path.closeSubpath();
    p.fillPath(path, color);
}

// A rounded square with a bar across: the minus, and the ground of the plus.
void box(QPainter& p, double s, const QColor& color) {
    // This pen stays set on return, and plusBox() relies on it for its upright bar.
    p.setPen(linePen(s, color, 12.0));
    p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.12, s * 0.12);
    p.drawLine(QPointF(s * 0.32, s * 0.5), QPointF(s * 0.68, s * 0.5));
}
// A monitor: its screen at `screen` (shares of `s`) on a stand.
void monitor(QPainter& p, double s, const QRectF& screen) {
    // Draws with the caller's pen and brush, so set them first. The foot lies 0.16 below the
    // screen: a screen ending at 0.64 puts it at 0.80.
    const QRectF r(screen.x() * s, screen.y() * s, screen.width() * s, screen.height() * s);
    p.drawRoundedRect(r, s * 0.05, s * 0.05);
    const double foot = r.bottom() + s * 0.16;
    p.drawLine(QPointF(r.center().x(), r.bottom()), QPointF(r.center().x(), foot));
    p.drawLine(QPointF(r.center().x() - s * 0.18, foot), QPointF(r.center().x() + s * 0.18, foot));
}
// Quarter arcs of the given radii (shares of `s`) about `c`, opening upwards: a Wi-Fi fan.
void fan(QPainter& p, double s, const QPointF& c, std::initializer_list<double> radii) {
    // drawArc() takes sixteenths of a degree, counted anticlockwise from three o'clock: 90 degrees
    // starting at 45 centres the arc on twelve o'clock. Each rectangle bounds the full circle,
    // hence twice the radius. The pen comes from the caller.
    for (double r : radii) p.drawArc(QRectF(c.x() - s * r, c.y() - s * r, s * 2 * r, s * 2 * r), 45 * 16, 90 * 16);
}
// An upright arrow from `tail` to `tip`, its wings ending at height `wing`, in shares of `s`.
void verticalArrow(QPainter& p, double s, double tail, double tip, double wing, const QColor& color) {
    // Direction follows from the numbers: y grows downwards, so a tip smaller than the tail points
    // up. The wing height must lie between the two for the head to open backwards.
    p.setPen(linePen(s, color));
    p.drawLine(QPointF(s * 0.5, s * tail), QPointF(s * 0.5, s * tip));
    p.drawPolyline(QPolygonF({QPointF(s * 0.25, s * wing), QPointF(s * 0.5, s * tip), QPointF(s * 0.75, s * wing)}));
}
}  // namespace

namespace Icons {

QPixmap chevronRight(int size, const QColor& color) {
    return drawn("chevronRight", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color));
        p.drawPolyline(QPolygonF({QPointF(s * 0.40, s * 0.27), QPointF(s * 0.63, s * 0.5), QPointF(s * 0.40, s * 0.73)}));
    });
}

QPixmap arrowBack(int size, const QColor& color) {
    return drawn("arrowBack", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color));
        p.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.8, s * 0.5));
        p.drawPolyline(QPolygonF({QPointF(s * 0.45, s * 0.25), QPointF(s * 0.2, s * 0.5), QPointF(s * 0.45, s * 0.75)}));
    });
}

QPixmap gear(int size, const QColor& color) {
    return drawn("gear", size, color, [&](QPainter& p, double s) {
        const QPointF c(s / 2.0, s / 2.0);
        const double outer = s * 0.46, inner = s * 0.34, hole = s * 0.14;
        QPainterPath path;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i) {
            const double a0 = (i - 0.5) * M_PI / teeth;
            const double a1 = (i + 0.5) * M_PI / teeth;
            const double r = (i % 2 == 0) ? outer : inner;
            const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
            const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
            if (i == 0) path.moveTo(p0);
            else path.lineTo(p0);
            path.lineTo(p1);
        }
        path.closeSubpath();
        path.addEllipse(c, hole, hole);
        path.setFillRule(Qt::OddEvenFill);
        p.fillPath(path, color);
    });
}

QPixmap previous(int size, const QColor& color) {
    return drawn("previous", size, color, [&](QPainter& p, double s) {
        triangle(p, s, 0.78, 0.34, 0.22, 0.78, color);
        p.fillRect(QRectF(s * 0.2, s * 0.22, s * 0.1, s * 0.56), color);
    });
}

QPixmap play(int size, const QColor& color) {
    return drawn("play", size, color, [&](QPainter& p, double s) { triangle(p, s, 0.28, 0.8, 0.18, 0.82, color); });
}

QPixmap pause(int size, const QColor& color) {
    return drawn("pause", size, color, [&](QPainter& p, double s) {
        p.fillRect(QRectF(s * 0.26, s * 0.2, s * 0.16, s * 0.6), color);
        p.fillRect(QRectF(s * 0.58, s * 0.2, s * 0.16, s * 0.6), color);
    });
}

QPixmap next(int size, const QColor& color) {
    return drawn("next", size, color, [&](QPainter& p, double s) {
        triangle(p, s, 0.22, 0.66, 0.22, 0.78, color);
        p.fillRect(QRectF(s * 0.7, s * 0.22, s * 0.1, s * 0.56), color);
    });
}

QPixmap video(int size, const QColor& color) {
    return drawn("video", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 12.0));
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.22, s * 0.8, s * 0.56), s * 0.08, s * 0.08);
        triangle(p, s, 0.42, 0.64, 0.37, 0.63, color);
    });
}

QPixmap playCircle(int size, const QColor& color) {
    return drawn("playCircle", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 12.0));
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        triangle(p, s, 0.42, 0.7, 0.33, 0.67, color);
    });
}

QPixmap refresh(int size, const QColor& color) {
    return drawn("refresh", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 10.0));
        // Most of a ring, with the arrow head at its open end.
        p.drawArc(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), 60 * 16, 290 * 16);
        const QPointF tip(s * 0.5 + s * 0.3 * qCos(qDegreesToRadians(60.0)),
                          s * 0.5 - s * 0.3 * qSin(qDegreesToRadians(60.0)));
        p.drawPolyline(QPolygonF({tip + QPointF(-s * 0.2, -s * 0.04), tip, tip + QPointF(-s * 0.02, s * 0.2)}));
    });
}

QPixmap check(int size, const QColor& color) {
    return drawn("check", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 8.0));
        p.drawPolyline(QPolygonF({QPointF(s * 0.2, s * 0.52), QPointF(s * 0.42, s * 0.74), QPointF(s * 0.8, s * 0.3)}));
    });
}

QPixmap minusBox(int size, const QColor& color) {
    return drawn("minusBox", size, color, [&](QPainter& p, double s) { box(p, s, color); });
}

QPixmap plusBox(int size, const QColor& color) {
    return drawn("plusBox", size, color, [&](QPainter& p, double s) {
        box(p, s, color);
        p.drawLine(QPointF(s * 0.5, s * 0.32), QPointF(s * 0.5, s * 0.68));
    });
}

QPixmap arrowUp(int size, const QColor& color) {
    return drawn("arrowUp", size, color, [&](QPainter& p, double s) { verticalArrow(p, s, 0.8, 0.2, 0.45, color); });
}

QPixmap arrowDown(int size, const QColor& color) {
    return drawn("arrowDown", size, color, [&](QPainter& p, double s) { verticalArrow(p, s, 0.2, 0.8, 0.55, color); });
}

QPixmap trash(int size, const QColor& color) {
    return drawn("trash", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 12.0));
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
    });
}

QPixmap power(int size, const QColor& color) {
    return drawn("power", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 9.0));
        // An open ring with the bar through its gap.
        p.drawArc(QRectF(s * 0.2, s * 0.22, s * 0.6, s * 0.6), 120 * 16, 300 * 16);
        p.drawLine(QPointF(s * 0.5, s * 0.12), QPointF(s * 0.5, s * 0.48));
    });
}

QPixmap info(int size, const QColor& color) {
    return drawn("info", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 12.0));
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.72));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(s * 0.5, s * 0.3), s * 0.055, s * 0.055);
    });
}

QPixmap close(int size, const QColor& color) {
    return drawn("close", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 9.0));
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
    });
}

QPixmap fullScreen(int size, const QColor& color) {
    return drawn("fullScreen", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 9.0));
        // One bracket in each corner, open towards the middle.
        const double near = 0.18, far = 0.82, arm = 0.18;
        for (double x : {near, far}) {
            for (double y : {near, far}) {
                const double dx = x < 0.5 ? arm : -arm, dy = y < 0.5 ? arm : -arm;
                p.drawPolyline(QPolygonF({QPointF(s * x, s * (y + dy)), QPointF(s * x, s * y), QPointF(s * (x + dx), s * y)}));
            }
        }
    });
}

QPixmap plus(int size, const QColor& color) {
    return drawn("plus", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 9.0));
        p.drawLine(QPointF(s * 0.22, s * 0.5), QPointF(s * 0.78, s * 0.5));
        p.drawLine(QPointF(s * 0.5, s * 0.22), QPointF(s * 0.5, s * 0.78));
    });
}

QPixmap minus(int size, const QColor& color) {
    return drawn("minus", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 9.0));
        p.drawLine(QPointF(s * 0.22, s * 0.5), QPointF(s * 0.78, s * 0.5));
    });
}

QPixmap devices(int size, const QColor& color) {
    return drawn("devices", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 12.0));
        monitor(p, s, QRectF(0.08, 0.18, 0.62, 0.46));
        p.setBrush(color);
        p.drawRoundedRect(QRectF(s * 0.66, s * 0.36, s * 0.26, s * 0.48), s * 0.05, s * 0.05);
    });
}

QPixmap lightMode(int size, const QColor& color) {
    return drawn("lightMode", size, color, [&](QPainter& p, double s) {
        const QPointF c(s / 2, s / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, s * 0.18, s * 0.18);
        p.setPen(linePen(s, color, 11.0));
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(c + d * s * 0.3, c + d * s * 0.42);
        }
    });
}

QPixmap volumeUp(int size, const QColor& color) {
    return drawn("volumeUp", size, color, [&](QPainter& p, double s) {
        QPainterPath speaker;
        speaker.moveTo(s * 0.1, s * 0.38);
        speaker.lineTo(s * 0.26, s * 0.38);
        speaker.lineTo(s * 0.46, s * 0.2);
        speaker.lineTo(s * 0.46, s * 0.8);
        speaker.lineTo(s * 0.26, s * 0.62);
        speaker.lineTo(s * 0.1, s * 0.62);
        speaker.closeSubpath();
        p.fillPath(speaker, color);
        p.setPen(linePen(s, color, 12.0));
        p.drawArc(QRectF(s * 0.36, s * 0.32, s * 0.3, s * 0.36), -55 * 16, 110 * 16);
        p.drawArc(QRectF(s * 0.3, s * 0.18, s * 0.56, s * 0.64), -55 * 16, 110 * 16);
    });
}

QPixmap controlCamera(int size, const QColor& color) {
    return drawn("controlCamera", size, color, [&](QPainter& p, double s) {
        const QPointF c(s / 2, s / 2);
        p.setPen(linePen(s, color, 12.0));
        p.drawEllipse(c, s * 0.14, s * 0.14);
        for (int i = 0; i < 4; ++i) {
            const double a = i * M_PI / 2;
            const QPointF d(std::cos(a), std::sin(a));
            const QPointF n(-d.y(), d.x());
            const QPointF tip = c + d * s * 0.42;
            p.drawPolyline(QPolygonF({tip - d * s * 0.1 + n * s * 0.1, tip, tip - d * s * 0.1 - n * s * 0.1}));
        }
    });
}

QPixmap timer(int size, const QColor& color) {
    return drawn("timer", size, color, [&](QPainter& p, double s) {
        const QPointF c(s * 0.5, s * 0.56);
        p.setPen(linePen(s, color, 12.0));
        p.drawEllipse(c, s * 0.32, s * 0.32);
        p.drawLine(QPointF(s * 0.38, s * 0.1), QPointF(s * 0.62, s * 0.1));
        p.drawLine(c, QPointF(s * 0.5, s * 0.36));
        p.drawLine(QPointF(s * 0.8, s * 0.22), QPointF(s * 0.86, s * 0.28));
    });
}

QPixmap screenshotMonitor(int size, const QColor& color) {
    return drawn("screenshotMonitor", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 12.0));
        monitor(p, s, QRectF(0.08, 0.14, 0.84, 0.56));
        p.drawPolyline(QPolygonF({QPointF(s * 0.22, s * 0.38), QPointF(s * 0.22, s * 0.26), QPointF(s * 0.36, s * 0.26)}));
        p.drawPolyline(QPolygonF({QPointF(s * 0.64, s * 0.58), QPointF(s * 0.78, s * 0.58), QPointF(s * 0.78, s * 0.46)}));
    });
}

QPixmap networkCheck(int size, const QColor& color) {
    return drawn("networkCheck", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 12.0));
        fan(p, s, QPointF(s * 0.42, s * 0.78), {0.18, 0.36, 0.54});
        p.drawPolyline(QPolygonF({QPointF(s * 0.62, s * 0.7), QPointF(s * 0.72, s * 0.8), QPointF(s * 0.92, s * 0.58)}));
    });
}

QPixmap wifiCalling(int size, const QColor& color) {
    return drawn("wifiCalling", size, color, [&](QPainter& p, double s) {
        QPainterPath handset;
        handset.moveTo(s * 0.14, s * 0.3);
        handset.cubicTo(s * 0.14, s * 0.62, s * 0.38, s * 0.86, s * 0.7, s * 0.86);
        handset.lineTo(s * 0.7, s * 0.68);
        handset.lineTo(s * 0.56, s * 0.64);
        handset.lineTo(s * 0.48, s * 0.72);
        handset.cubicTo(s * 0.38, s * 0.66, s * 0.32, s * 0.6, s * 0.28, s * 0.52);
        handset.lineTo(s * 0.36, s * 0.44);
        handset.lineTo(s * 0.32, s * 0.3);
        handset.closeSubpath();
        p.fillPath(handset, color);
        p.setPen(linePen(s, color, 13.0));
        const QPointF c(s * 0.74, s * 0.42);
        fan(p, s, c, {0.08, 0.17});
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, s * 0.03, s * 0.03);
    });
}

QPixmap cropRotate(int size, const QColor& color) {
    return drawn("cropRotate", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 12.0));
        p.drawPolyline(QPolygonF({QPointF(s * 0.3, s * 0.14), QPointF(s * 0.3, s * 0.7), QPointF(s * 0.86, s * 0.7)}));
        p.drawPolyline(QPolygonF({QPointF(s * 0.14, s * 0.3), QPointF(s * 0.7, s * 0.3), QPointF(s * 0.7, s * 0.86)}));
        p.drawArc(QRectF(s * 0.5, s * 0.06, s * 0.44, s * 0.44), 10 * 16, 80 * 16);
        p.drawPolyline(QPolygonF({QPointF(s * 0.84, s * 0.14), QPointF(s * 0.94, s * 0.26), QPointF(s * 0.98, s * 0.14)}));
    });
}

QPixmap bluetooth(int size, const QColor& color) {
    return drawn("bluetooth", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 11.0));
        p.drawPolyline(QPolygonF({QPointF(s * 0.28, s * 0.32), QPointF(s * 0.7, s * 0.66), QPointF(s * 0.5, s * 0.84),
                                  QPointF(s * 0.5, s * 0.16), QPointF(s * 0.7, s * 0.34), QPointF(s * 0.28, s * 0.68)}));
    });
}

QPixmap bedtime(int size, const QColor& color) {
    return drawn("bedtime", size, color, [&](QPainter& p, double s) {
        QPainterPath disc;
        disc.addEllipse(QPointF(s * 0.48, s * 0.52), s * 0.36, s * 0.36);
        QPainterPath bite;
        bite.addEllipse(QPointF(s * 0.68, s * 0.38), s * 0.3, s * 0.3);
        p.fillPath(disc.subtracted(bite), color);
    });
}

QPixmap retry(int size, const QColor& color) {
    return drawn("retry", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 9.0));
        const QRectF ring(s * 0.2, s * 0.2, s * 0.6, s * 0.6);
        p.drawArc(ring, 60 * 16, 280 * 16);
        // The arrow head at the arc's open end, pointing along it.
        const double a = qDegreesToRadians(60.0);
        const QPointF tip(s * 0.5 + std::cos(a) * s * 0.3, s * 0.5 - std::sin(a) * s * 0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({tip + QPointF(s * 0.14, s * 0.02), tip + QPointF(-s * 0.06, -s * 0.14),
                                 tip + QPointF(-s * 0.04, s * 0.12)}));
    });
}

QPixmap flag(int size, const QColor& color) {
    return drawn("flag", size, color, [&](QPainter& p, double s) {
        p.setPen(linePen(s, color, 10.0));
        p.drawLine(QPointF(s * 0.28, s * 0.12), QPointF(s * 0.28, s * 0.9));
        QPainterPath pennant;
        pennant.moveTo(s * 0.3, s * 0.14);
        pennant.lineTo(s * 0.82, s * 0.32);
        pennant.lineTo(s * 0.3, s * 0.5);
        pennant.closeSubpath();
        p.fillPath(pennant, color);
    });
}

}  // namespace Icons

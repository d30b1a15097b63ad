/*
 * Turns a dial's value, size and drag distance into points, lines and new values; apart from one
 * shared easing curve, nothing is kept between calls. A line of the dial comes from classifying
 * its index, finding its direction and giving that to tickLine, which lays the line along the
 * positive x axis and turns both ends with rotate. dragged and eased work on values instead of
 * geometry.
 */
#include "widget/slider/round_slider/math.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>

QString toString(RoundSliderAlignment alignment) {
    return alignment == RoundSliderAlignment::left ? QStringLiteral("RoundSliderAlignment.left")
                                                   : QStringLiteral("RoundSliderAlignment.right");
}

namespace RoundSliderMath {

QPointF rotate(const QPointF& point, const QPointF& centre, double degrees) {
    const double r = degrees * 0.017453292519943295;
    const double dx = point.x() - centre.x();
    const double dy = point.y() - centre.y();
    return {dx * std::cos(r) - dy * std::sin(r) + centre.x(), dx * std::sin(r) + dy * std::cos(r) + centre.y()};
}

TickKind tickKind(int index, int divisions) {
    // Tested first: with 120 divisions, index 120 is also a multiple of 10 and would come out as
    // major.
    if (index == divisions) return TickKind::pointer;
    if (index % 10 == 0) return TickKind::major;
    if (index % 5 != 0) return TickKind::minor;
    return TickKind::middle;
}

double tickDirection(int index, int divisions, double angle) {
    // With 120 divisions and angle 90, index 30 gives 90 - 90 - 90 = -90, straight up, and index
    // 120 gives -360, to the right. divisions must not be 0.
    return angle - 90.0 - index * 360.0 / divisions;
}

QLineF tickLine(const QPointF& centre, double outer, double length, double direction) {
    return {rotate(centre + QPointF(outer, 0), centre, direction),
            rotate(centre + QPointF(outer - length, 0), centre, direction)};
}

QSizeF boxSize(double radius, double widthFactor) { return {widthFactor * 2 * radius, 2 * radius}; }

QPointF centre(const QSizeF& box, double radius, RoundSliderAlignment alignment) {
    const double x = alignment == RoundSliderAlignment::right ? radius : box.width() - radius;
    return {x, box.height() / 2};
}

double dragged(double value, double dy, double dragScale, double radius, RoundSliderAlignment alignment) {
    // With radius 70 and dragScale 5 the range spans 700 pixels, so 35 pixels give 0.05.
    const double step = dy / (dragScale * 2 * radius);
    const double next = value + (alignment == RoundSliderAlignment::right ? -step : step);
    return std::clamp(next, 0.0, 1.0);
}

int wholeAngle(double value) {
    const long degrees = std::lround(std::clamp(value, 0.0, 1.0) * 360.0);
    // The remainder comes after rounding: 0.9999 gives 359.964, then 360, then 0.
    return int(degrees % 360);
}

double eased(double from, double to, double progress) {
    // Fast at first, slow to settle: the cubic through (0.18, 1.0) and (0.04, 1.0).
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.18, 1.0), QPointF(0.04, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    const double t = curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
    return from + (to - from) * t;
}

}  // namespace RoundSliderMath

#pragma once
#include <QLineF>
#include <QPointF>
#include <QSizeF>
#include <QString>

// The side a round dial sits on in its box; also the sense of dragging it.
enum class RoundSliderAlignment { left, right };

// "RoundSliderAlignment.left" and "RoundSliderAlignment.right".
QString toString(RoundSliderAlignment alignment);

// The geometry of the round dial, free of widgets. Angles are in degrees; with the
// screen's y axis pointing down a positive angle turns clockwise. A value of 0 is
// 0 degrees and 1 is a whole turn.
namespace RoundSliderMath {

// `point` turned about `centre` by `degrees`.
QPointF rotate(const QPointF& point, const QPointF& centre, double degrees);

// What the line at position `index` of 0..divisions is: the last one is the pointer,
// the others major (every 10th), middle (every 5th) or minor ticks.
enum class TickKind { pointer, major, middle, minor };
TickKind tickKind(int index, int divisions);
// Direction, from the positive x axis, of the line at `index` on a dial turned to
// `angle`: the pointer points up at 0 degrees and right at 90.
double tickDirection(int index, int divisions, double angle);
// The line from `outer` to `outer - length` away from `centre`, turned to `direction`.
QLineF tickLine(const QPointF& centre, double outer, double length, double direction);

// The dial's box: widthFactor diameters wide, one diameter high.
QSizeF boxSize(double radius, double widthFactor);
// The ring's centre in a box: half its height down, `radius` from the side the dial
// sits on (the right edge for `left`, the left edge for `right`).
QPointF centre(const QSizeF& box, double radius, RoundSliderAlignment alignment);

// The value after the pointer moved `dy` pixels down (negative: up): a drag over
// dragScale diameters covers the whole range; with `right` it runs the other way.
// Always within 0..1.
double dragged(double value, double dy, double dragScale, double radius, RoundSliderAlignment alignment);

// The whole angle a value stands for, rounded to the nearest degree (floating point
// left over from a drag never costs a degree); a whole turn is 0. 0..359.
int wholeAngle(double value);

// The value shown `progress` (0..1) of the way through the animation from `from` to
// `to`, eased fast at first and slowly at the end.
double eased(double from, double to, double progress);

}  // namespace RoundSliderMath

// The round dial's geometry, by tables: turning points, tick kinds and directions,
// the ring's centre, drags and their clamps, and the whole angle a release sends.
#include "widget/slider/round_slider/math.h"

#include <gtest/gtest.h>

namespace M = RoundSliderMath;

namespace {

void expectNear(const QPointF& got, const QPointF& want) {
    EXPECT_NEAR(got.x(), want.x(), 1e-9);
    EXPECT_NEAR(got.y(), want.y(), 1e-9);
}

TEST(RoundSliderMath, RotateTurnsClockwiseOnScreen) {
    const struct {
        QPointF point, centre;
        double degrees;
        QPointF expected;
    } cases[] = {
        {{1, 0}, {0, 0}, 0, {1, 0}},
        {{1, 0}, {0, 0}, 90, {0, 1}},  // y points down: a quarter turn clockwise
        {{1, 0}, {0, 0}, 180, {-1, 0}},
        {{1, 0}, {0, 0}, -90, {0, -1}},
        {{1, 0}, {0, 0}, 450, {0, 1}},
        {{15, 10}, {10, 10}, 90, {10, 15}},  // about a centre other than the origin
        {{10, 10}, {10, 10}, 37, {10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        expectNear(M::rotate(c.point, c.centre, c.degrees), c.expected);
    }
}

TEST(RoundSliderMath, TickKindsAlongTheScale) {
    using K = M::TickKind;
    const struct {
        int index;
        K kind;
    } cases[] = {
        {0, K::major}, {1, K::minor}, {4, K::minor}, {5, K::middle}, {10, K::major}, {15, K::middle},
        {20, K::major}, {119, K::minor}, {115, K::middle}, {120, K::pointer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(M::tickKind(c.index, 120), c.kind);
    }
}

TEST(RoundSliderMath, PointerPointsAtTheLabelOfItsAngle) {
    // The pointer (the last line) lies on tick 0; both turn with the dial, 3 degrees a tick.
    const QPointF c(100, 100);
    const struct {
        double angle;
        QPointF tip;  // where the pointer's outer end lies
    } cases[] = {{0, {100, 50}}, {90, {150, 100}}, {180, {100, 150}}, {270, {50, 100}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.angle);
        expectNear(M::tickLine(c, 50, 20, M::tickDirection(120, 120, k.angle)).p1(), k.tip);
        expectNear(M::tickLine(c, 50, 20, M::tickDirection(0, 120, k.angle)).p1(), k.tip);
        EXPECT_NEAR(M::tickDirection(1, 120, k.angle), M::tickDirection(0, 120, k.angle) - 3, 1e-9);
    }
    const QLineF line = M::tickLine(c, 50, 20, -90);
    expectNear(line.p2(), {100, 70});  // inwards by the tick's length
}

TEST(RoundSliderMath, CentreForBothAlignments) {
    const struct {
        double widthFactor;
        RoundSliderAlignment alignment;
        QPointF centre;
    } cases[] = {
        {1, RoundSliderAlignment::left, {70, 70}},
        {1, RoundSliderAlignment::right, {70, 70}},  // one diameter wide: the middle either way
        {2, RoundSliderAlignment::left, {210, 70}},  // sits at the right end
        {2, RoundSliderAlignment::right, {70, 70}},  // sits at the left end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.alignment).toStdString());
        const QSizeF box = M::boxSize(70, c.widthFactor);
        EXPECT_EQ(box, QSizeF(c.widthFactor * 140, 140));
        expectNear(M::centre(box, 70, c.alignment), c.centre);
    }
    EXPECT_EQ(toString(RoundSliderAlignment::left), "RoundSliderAlignment.left");
    EXPECT_EQ(toString(RoundSliderAlignment::right), "RoundSliderAlignment.right");
}

TEST(RoundSliderMath, DragsMoveByDiametersAndClamp) {
    // dragScale 5, radius 70: 700 pixels cover the whole range.
    const struct {
        double from, dy;
        RoundSliderAlignment alignment;
        double expected;
    } cases[] = {
        {0.0, 70, RoundSliderAlignment::left, 0.1},
        {0.5, -70, RoundSliderAlignment::left, 0.4},
        {0.5, 70, RoundSliderAlignment::right, 0.4},  // the other sense
        {0.0, 700, RoundSliderAlignment::left, 1.0},  // ten radii: the whole range
        {0.2, 700, RoundSliderAlignment::left, 1.0},  // clamped at the end
        {1.0, 700, RoundSliderAlignment::right, 0.0},
        {0.3, 700, RoundSliderAlignment::right, 0.0},  // clamped at the start
        {0.3, -5000, RoundSliderAlignment::left, 0.0},
        {0.3, 0, RoundSliderAlignment::left, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.dy << " " << toString(c.alignment).toStdString());
        EXPECT_NEAR(M::dragged(c.from, c.dy, 5, 70, c.alignment), c.expected, 1e-12);
    }
}

TEST(RoundSliderMath, EveryWholeAngleComesBackAsItself) {
    for (int a = 0; a < 360; ++a) {
        SCOPED_TRACE(a);
        const double value = a / 360.0;
        EXPECT_EQ(M::wholeAngle(value), a);
        // A drag that ends where it started: the pixels add up to nothing, the
        // floating point they leave behind must not cost a degree.
        // (Away from the ends first, so no step is clamped.)
        double v = value;
        const double away = a < 180 ? 1 : -1;
        for (double dy : {7.3, -2.9, 11.1, -15.5}) v = M::dragged(v, away * dy, 5, 112, RoundSliderAlignment::left);
        EXPECT_EQ(M::wholeAngle(v), a);
    }
    EXPECT_EQ(M::wholeAngle(1.0), 0);  // a whole turn is 0
    EXPECT_EQ(M::wholeAngle(0.25), 90);
    EXPECT_EQ(M::wholeAngle(0.4999), 180);  // to the nearest degree
    EXPECT_EQ(M::wholeAngle(0.9999), 0);
    EXPECT_EQ(M::wholeAngle(-0.1), 0);
}

TEST(RoundSliderMath, EasingRunsFastThenSettles) {
    EXPECT_DOUBLE_EQ(M::eased(0.2, 0.6, 0.0), 0.2);
    EXPECT_DOUBLE_EQ(M::eased(0.2, 0.6, 1.0), 0.6);
    // Most of the way after a tenth of the time, and never beyond the target.
    EXPECT_GT(M::eased(0.0, 1.0, 0.1), 0.5);
    double last = 0;
    for (int i = 0; i <= 20; ++i) {
        const double now = M::eased(0.0, 1.0, i / 20.0);
        EXPECT_GE(now, last - 1e-12);
        EXPECT_LE(now, 1.0 + 1e-12);
        last = now;
    }
}

}  // namespace

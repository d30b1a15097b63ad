// The round dial as a control: animating to values from outside, dragging with the
// mouse, and reporting once per drag.
#include "support/event_loop.h"
#include "widget/slider/round_slider/round_slider.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The tests count on these numbers: the radius of 70 sets how far a drag moves the value, and the
// halo of 25 enters the widget's size. The halo's colours and stops pair up by position, so both
// lists need the same length.
RoundSliderStyle style(RoundSliderAlignment alignment = RoundSliderAlignment::left) {
    RoundSliderStyle s;
    s.radius = 70;
    s.haloWidth = 25;
    s.alignment = alignment;
    s.ringColor = Qt::cyan;
    s.pointerColor = Qt::red;
    s.tickColor = Qt::white;
    s.labelColor = Qt::white;
    s.haloColors = {Qt::transparent, Qt::transparent, QColor(0, 0x91, 0xEA, 76), Qt::transparent};
    s.haloStops = {0.0, 0.01, 0.85, 1.0};
    return s;
}

struct Dial {
    explicit Dial(double value, RoundSliderAlignment alignment = RoundSliderAlignment::left, int durationMs = 300)
        : slider(value, [this](double v) { reports.append(v); }, style(alignment), durationMs) {
        slider.show();
    }
    // A drag from the dial's middle, `dy` pixels down in `steps` moves.
    void drag(double dy, int steps = 5) {
        const QPoint start = slider.box().center().toPoint();
        QTest::mousePress(&slider, Qt::LeftButton, {}, start);
        // The moves are equal fractions of dy, for example 14 pixels each for a drag of 70, and
        // the last lands exactly on the release point. Long drags leave the widget, but QTest
        // delivers the events to the slider regardless.
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(&slider, start + QPoint(0, int(dy * i / steps)));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, start + QPoint(0, int(dy)));
    }
    bool settled() { return waitUntil([this] { return !slider.isAnimating(); }); }

    // Must stay declared before the slider. Members are built in order and destroyed in reverse,
    // so the list exists for as long as the slider could call back into it.
    QList<double> reports;
    RoundSlider slider;
};

TEST(RoundSlider, AnimatesToAValueFromOutside) {
    Dial d(0.25);
    // Created away from 0, it turns there from 0.
    EXPECT_TRUE(d.slider.isAnimating());
    ASSERT_TRUE(d.settled());
    // A value is a fraction of a full turn: 0.25 * 360 = 90.
    EXPECT_DOUBLE_EQ(d.slider.displayedAngle(), 90.0);  // pointing at "90"
    d.slider.setValue(0.5);
    EXPECT_TRUE(d.slider.isAnimating());
    EXPECT_DOUBLE_EQ(d.slider.value(), 0.5);  // heading there at once
    ASSERT_TRUE(d.settled());
    EXPECT_DOUBLE_EQ(d.slider.displayedAngle(), 180.0);
    d.slider.setValue(0.5);
    EXPECT_FALSE(d.slider.isAnimating());  // the same value starts nothing
    EXPECT_TRUE(d.reports.isEmpty());      // and values from outside are never reported
}

TEST(RoundSlider, DragsMoveTheValueAndReportOncePerDrag) {
    const struct {
        RoundSliderAlignment alignment;
        double from, dy, expected;
    } cases[] = {
        {RoundSliderAlignment::left, 0.0, 1400, 1.0},  // ten radii down: the whole range, clamped
        {RoundSliderAlignment::right, 1.0, 1400, 0.0},
        {RoundSliderAlignment::left, 0.5, 70, 0.6},
        {RoundSliderAlignment::left, 0.5, 0, 0.5},    // moved away and back: still one report
    };
    // With a radius of 70, 700 pixels cover the whole range, so 70 pixels change the value by 0.1
    // and 1400 would be twice the range and is clamped. Left alignment grows downwards, right
    // alignment shrinks.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.dy);
        // An animation of 1 ms lets the dial reach its start value almost at once, so the drag
        // begins from rest.
        Dial d(c.from, c.alignment, 1);
        ASSERT_TRUE(d.settled());
        // drag(0) would never leave the start point, so this case moves 30 pixels away and back by
        // hand.
        if (c.dy == 0) {
            const QPoint start = d.slider.box().center().toPoint();
            QTest::mousePress(&d.slider, Qt::LeftButton, {}, start);
            QTest::mouseMove(&d.slider, start + QPoint(0, 30));
            QTest::mouseMove(&d.slider, start);
            QTest::mouseRelease(&d.slider, Qt::LeftButton, {}, start);
        } else {
            d.drag(c.dy);
        }
        // Stops here on a wrong count, since first() needs a non-empty list.
        ASSERT_EQ(d.reports.size(), 1);
        EXPECT_NEAR(d.reports.first(), c.expected, 1e-9);
    }
}

TEST(RoundSlider, AClickWithoutMovingIsNoDrag) {
    Dial d(0.3, RoundSliderAlignment::left, 1);
    ASSERT_TRUE(d.settled());
    const QPoint at = d.slider.box().center().toPoint();
    QTest::mouseClick(&d.slider, Qt::LeftButton, {}, at);
    EXPECT_TRUE(d.reports.isEmpty());
    EXPECT_DOUBLE_EQ(d.slider.value(), 0.3);
}

TEST(RoundSlider, ADragDuringTheAnimationGoesOnFromTheTarget) {
    // The minute-long animation is certain to be still running when the drag begins. Starting from
    // the target gives 0.5 + 0.1 = 0.6; starting from the displayed value, still close to 0, would
    // give about 0.1.
    Dial d(0.0, RoundSliderAlignment::left, 60000);
    d.slider.setValue(0.5);
    ASSERT_TRUE(d.slider.isAnimating());
    EXPECT_LT(d.slider.displayedValue(), 0.5);
    d.drag(70);  // a tenth of the range
    EXPECT_FALSE(d.slider.isAnimating());
    ASSERT_EQ(d.reports.size(), 1);
    EXPECT_NEAR(d.reports.first(), 0.6, 1e-9);
    EXPECT_NEAR(d.slider.displayedValue(), 0.6, 1e-9);
}

TEST(RoundSlider, LeavesRoomForItsHalo) {
    Dial d(0.0);
    // Each side is the diameter plus the halo on both edges: 2 * 70 + 2 * 25 = 190. A radius of
    // 100 gives 250, so changing the style must also resize the widget.
    EXPECT_EQ(d.slider.size(), QSize(140 + 50, 140 + 50));
    EXPECT_EQ(d.slider.box(), QRectF(25, 25, 140, 140));
    RoundSliderStyle wider = style();
    wider.radius = 100;
    d.slider.setStyle(wider);
    EXPECT_EQ(d.slider.size(), QSize(250, 250));
}

}  // namespace

// The keys turn it by whole degrees, each step reported, within 0..360.
TEST(RoundSlider, TheKeysTurnItByDegreesAndReportEachStep) {
    Dial d(0.25, RoundSliderAlignment::left, 1);
    ASSERT_TRUE(d.settled());
    EXPECT_TRUE(d.slider.focusPolicy() & Qt::TabFocus);
    d.slider.setFocus();
    const struct {
        Qt::Key key;
        int degrees;  // where it stands after
    } steps[] = {{Qt::Key_Up, 91},  {Qt::Key_Right, 92}, {Qt::Key_Left, 91},
                 {Qt::Key_Down, 90}, {Qt::Key_PageUp, 100}, {Qt::Key_PageDown, 90}};
    QList<double> expected;
    for (const auto& s : steps) {
        QTest::keyClick(&d.slider, s.key);
        expected.append(s.degrees / 360.0);
        EXPECT_DOUBLE_EQ(d.slider.value(), s.degrees / 360.0);
    }
    EXPECT_EQ(d.reports, expected);

    Dial low(0.0, RoundSliderAlignment::left, 1);
    ASSERT_TRUE(low.settled());
    QTest::keyClick(&low.slider, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(low.slider.value(), 0.0);
    EXPECT_TRUE(low.reports.isEmpty()) << "no step below 0";
}

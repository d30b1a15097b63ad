// The value slider and the on/off switch: what the user does is reported, what the
// program shows is not.
#include "common/view/theme/theme.h"
#include "support/event_loop.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

struct Slider {
    Slider(Qt::Orientation o, int minimum, int maximum, int start) {
        slider = Theme::valueSlider("slider", o, minimum, maximum);
        slider->resize(o == Qt::Horizontal ? QSize(300, 40) : QSize(40, 300));
        slider->showValue(start);
        slider->show();
        QObject::connect(slider, &ValueSlider::moved, [this](int v) { moved.append(v); });
        QObject::connect(slider, &ValueSlider::released, [this](int v) { released.append(v); });
    }
    ~Slider() { delete slider; }
    QPoint at(int v) const {
        const int along = slider->positionOf(v);
        return slider->orientation() == Qt::Horizontal ? QPoint(along, 20) : QPoint(20, along);
    }
    ValueSlider* slider;
    QList<int> moved, released;
};

TEST(ValueSlider, ReportsTheUsersGesturesOnly) {
    Slider s(Qt::Horizontal, -127, 127, 0);
    QSignalSpy changed(s.slider, &QAbstractSlider::valueChanged);
    s.slider->showValue(40);
    EXPECT_EQ(s.slider->value(), 40);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(s.moved.isEmpty());

    // A drag: each new value while dragging, one release at the end.
    QTest::mousePress(s.slider, Qt::LeftButton, {}, s.at(40));
    QTest::mouseMove(s.slider, s.at(60));
    QTest::mouseMove(s.slider, s.at(90));
    QTest::mouseRelease(s.slider, Qt::LeftButton, {}, s.at(90));
    EXPECT_EQ(s.moved, QList<int>({60, 90}));
    EXPECT_EQ(s.released, QList<int>({90}));

    // A tap on the value it has: nothing changes, the gesture still ends once.
    QTest::mouseClick(s.slider, Qt::LeftButton, {}, s.at(90));
    EXPECT_EQ(s.moved, QList<int>({60, 90}));
    EXPECT_EQ(s.released, QList<int>({90, 90}));

    // A tap elsewhere jumps there.
    QTest::mouseClick(s.slider, Qt::LeftButton, {}, s.at(-127));
    EXPECT_EQ(s.slider->value(), -127);
    EXPECT_EQ(s.released.last(), -127);

    // A key step is a whole gesture.
    s.slider->setFocus();
    QTest::keyClick(s.slider, Qt::Key_Right);
    EXPECT_EQ(s.moved.last(), -126);
    EXPECT_EQ(s.released.last(), -126);
}

TEST(ValueSlider, KeepsTheFingersValueWhileHeld) {
    Slider s(Qt::Horizontal, 0, 255, 10);
    QTest::mousePress(s.slider, Qt::LeftButton, {}, s.at(100));
    s.slider->showValue(10);  // a report arrives mid-drag
    EXPECT_EQ(s.slider->value(), 100);
    QTest::mouseRelease(s.slider, Qt::LeftButton, {}, s.at(120));
    EXPECT_EQ(s.released, QList<int>({120}));
    s.slider->showValue(10);
    EXPECT_EQ(s.slider->value(), 10);
}

TEST(ValueSlider, VerticalHasItsMinimumAtTheBottomAndLeavesTheWheelAlone) {
    Slider s(Qt::Vertical, -127, 127, 0);
    EXPECT_GT(s.slider->positionOf(-127), s.slider->positionOf(127));
    QTest::mouseClick(s.slider, Qt::LeftButton, {}, QPoint(20, s.slider->height() - 1));
    EXPECT_EQ(s.slider->value(), -127);
    QWheelEvent wheel(QPointF(20, 150), s.slider->mapToGlobal(QPointF(20, 150)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s.slider, &wheel);
    EXPECT_FALSE(wheel.isAccepted());  // the page around it scrolls
    EXPECT_EQ(s.slider->value(), -127);
}

TEST(SoftSwitch, HandsOverTheWantedStateAndShowsOnlyWhatItIsGiven) {
    QList<bool> wanted;
    SoftSwitch* toggle = Theme::onOffSwitch("toggle", false, [&](bool on) { wanted.append(on); });
    toggle->show();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(wanted, QList<bool>({true}));
    EXPECT_FALSE(toggle->isOn());  // until the owner says so

    toggle->setOn(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(toggle->isAnimating());
    EXPECT_TRUE(waitUntil([&] { return !toggle->isAnimating(); }));
    EXPECT_EQ(wanted.size(), 1);  // showing reports nothing

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(wanted, QList<bool>({true, false}));
    delete toggle;
}

}  // namespace

// The keyboard: Tab reaches every kind of control and the theme rings the focused one,
// Space and Enter act, and the time picker takes digits and the arrow keys.
#include "common/view/theme/theme.h"
#include "common/view/theme/theme_style.h"
#include "common/view/widget/time_of_day_picker.h"
#include "pages/audioSync/rotating_icon_button.h"
#include "pages/playList/play_list_controls.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Pixels close to the accent inside `w`'s own picture.
int accentPixels(QWidget* w) {
    // grab() paints the widget with its children and nothing beside it, so a ring counts only
    // where it is drawn inside the widget's own rectangle.
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor a = Theme::Color::accent;
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c(shot.pixel(x, y));
            // The three channel differences are added up, so that blended edge pixels count too:
            // off by 10 in each channel gives 30 and counts, off by 15 gives 45 and does not.
            if (qAbs(c.red() - a.red()) + qAbs(c.green() - a.green()) + qAbs(c.blue() - a.blue()) < 40) ++count;
        }
    }
    return count;
}

// Sends a press without a release and can mark it as a repeat, which QTest::keyClick cannot.
// sendEvent returns after the widget has handled it, so the result can be checked at once.
void pressKey(QWidget* to, Qt::Key key, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(to, &press);
}

// Each test gets a fresh window holding one of each kind of control, with the time at 7:15.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Theme::applyApplicationLook();
        window.resize(700, 900);
        auto* column = new QVBoxLayout(&window);
        // Qt's default Tab order follows the order in which widgets join the window, so the list
        // doubles as the expected Tab order.
        auto add = [&](QWidget* w) {
            column->addWidget(w);
            controls << w;
        };
        add(Theme::pillButton("pill", "Save", [this] { log << "pill"; }, {.kind = Theme::PillKind::neutral}));
        add(Theme::iconButton("icon", "delete", QPixmap(), [this] { log << "icon"; }));
        add(Theme::textField("field"));
        add(Theme::checkBox("Height", "check"));
        auto* picker = new DropDownPicker("one", {"one", "two"}, Theme::pickerStyle());
        picker->setObjectName("picker");
        add(picker);
        ValueSlider* slider = Theme::valueSlider("slider", Qt::Horizontal, 0, 10);
        slider->setMinimumHeight(40);
        add(slider);
        add(Theme::onOffSwitch("switch", false, {}));
        add(Theme::dialogButton("Sure", Theme::PillKind::neutral, "sure"));
        time = new TimeOfDayPicker(QTime(7, 15));
        column->addWidget(time);
        hour = time->findChild<QWidget*>("hourColumn");
        minute = time->findChild<QWidget*>("minuteColumn");
        // The two columns are listed, not the picker around them, because they are what takes the
        // focus.
        controls << hour << minute;
        // Not a control: a text and a box without an action.
        column->addWidget(Theme::label("a label", Theme::Text::body));
        // Neither this nor the label is in the list, so if Tab stopped at one of them the round
        // would not end on the first control.
        column->addWidget(new TapArea);
        window.show();
        window.activateWindow();
        // Widgets get the keyboard focus only in the active window. A failure here also keeps the
        // test's body from running.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    }

    QWidget window;
    // In Tab order. The window owns the widgets; the list only points to them.
    QList<QWidget*> controls;
    TimeOfDayPicker* time = nullptr;
    QWidget* hour = nullptr;
    QWidget* minute = nullptr;
    // One entry for each time a box acts, so a double action shows as an extra entry.
    QStringList log;
};

TEST_F(KeyboardTest, TabVisitsEveryControlInTurnAndTheFocusedOneWearsTheAccentRing) {
    ASSERT_NE(hour, nullptr);
    ASSERT_NE(minute, nullptr);
    controls.first()->setFocus(Qt::TabFocusReason);
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, w) << "now on " << (focused ? focused->objectName().toStdString() : "nothing");
        // Some controls may show accent without the focus, so the same widget is counted with and
        // without it and only the difference is judged. The Tab in between also moves the focus to
        // the control that the next round expects.
        const int ringed = accentPixels(w);
        QTest::keyClick(w, Qt::Key_Tab);
        ASSERT_FALSE(w->hasFocus());
        const int plain = accentPixels(w);
        // The ring runs round the control: at least its short side's worth more accent.
        EXPECT_GT(ringed - plain, qMin(w->width(), w->height())) << "ringed " << ringed << ", plain " << plain;
    }
    // The loop's last Tab left the minute column.
    EXPECT_TRUE(controls.first()->hasFocus()) << "round again after the last";
}

TEST_F(KeyboardTest, SpaceAndEnterActOnAFocusedBoxAndAHeldKeyActsOnce) {
    QWidget* pill = controls[0];
    pill->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pill, Qt::Key_Space);
    QTest::keyClick(pill, Qt::Key_Return);
    // The number pad's Enter is a key of its own in Qt, apart from Key_Return.
    QTest::keyClick(pill, Qt::Key_Enter, Qt::KeypadModifier);
    pressKey(pill, Qt::Key_Space, true);  // the key's repeats while held
    EXPECT_EQ(log, QStringList({"pill", "pill", "pill"}));
    QTest::keyClick(pill, Qt::Key_A);
    EXPECT_EQ(log.size(), 3);

    auto* picker = window.findChild<DropDownPicker*>("picker");
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker, Qt::Key_Space);
    // The menu may not be up when the key event returns, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return picker->menu()->isVisible(); }));
    EXPECT_EQ(picker->menu()->activeAction(), picker->menu()->actions().first()) << "Down and Enter go on from there";
    // An open popup takes the application's keyboard input, so it is closed before the test ends.
    picker->menu()->close();
}

// The screens' own pressable controls take the focus, press on Space and show the ring.
TEST(ScreenControlsKeyboardTest, TheRunSwitchAndTheTurningIconPressOnSpace) {
    Theme::applyApplicationLook();
    QStringList log;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* run = new RunSwitch(false, [&](bool wanted) { log << (wanted ? "on" : "off"); });
    auto* turn = new RotatingIconButton(QPixmap(), 40, [&] { log << "turn"; });
    column->addWidget(run);
    column->addWidget(turn);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    // The casts give both pointers the one type that the braced list needs.
    for (QWidget* w : {static_cast<QWidget*>(run), static_cast<QWidget*>(turn)}) {
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
        w->setFocus(Qt::TabFocusReason);
        // Counted before Space is pressed; the count without the focus follows after clearFocus(),
        // and the difference is the ring.
        const int ringed = accentPixels(w);
        QTest::keyClick(w, Qt::Key_Space);
        w->clearFocus();
        EXPECT_GT(ringed - accentPixels(w), qMin(w->width(), w->height()));
    }
    EXPECT_EQ(log, QStringList({"on", "turn"}));
}

TEST_F(KeyboardTest, TheTimePickerTakesDigitsAndTheArrowKeys) {
    // Typing "0830" takes 0 and waits, completes 08 and moves on, then fills in 30. For "25" the 2
    // waits for a second digit, and as 25 is past 23 the 5 replaces it as the hour.
    struct Case {
        const char* typed;
        QTime shown;
        const char* focusAfter;  // the column that has the focus after
    } cases[] = {
        {"0830", QTime(8, 30), "nothing"},   // two digits each, the hour moves on to the minute
        {"7", QTime(7, 15), "minuteColumn"},  // 7 cannot start an hour: it is the whole hour
        {"23", QTime(23, 15), "minuteColumn"},
        {"25", QTime(5, 15), "minuteColumn"},  // 25 is no hour: the 5 is
        {"1", QTime(1, 15), "hourColumn"},     // waits for a second digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        time->setTime(QTime(7, 15));
        hour->setFocus(Qt::TabFocusReason);
        for (const char* d = c.typed; *d; ++d) {
            // Goes to whatever has the focus now, not to the hour column, since the focus moves to
            // the minutes in the middle of "0830". Qt's digit keys are consecutive, so '8' - '0' =
            // 8 gives Key_8.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + (*d - '0')));
        }
        EXPECT_EQ(time->time(), c.shown);
        QWidget* focused = QApplication::focusWidget();
        const QString where = focused == hour ? "hourColumn" : focused == minute ? "minuteColumn" : "nothing";
        // "nothing" is the loose case: after four digits the test only asks that the focus has
        // left the hour.
        if (QString(c.focusAfter) != "nothing") EXPECT_EQ(where, c.focusAfter);
        else EXPECT_NE(where, "hourColumn");
    }

    // Up and Down step and wrap; a held key repeats.
    time->setTime(QTime(23, 59));
    minute->setFocus(Qt::TabFocusReason);
    QTest::keyClick(minute, Qt::Key_Up);
    EXPECT_EQ(time->time(), QTime(23, 0)) << "the minutes wrap alone";
    // One real press and 29 repeats make 30 steps, from 0 to 30. Unlike on the pill, repeats count
    // here.
    for (int i = 0; i < 30; ++i) pressKey(minute, Qt::Key_Up, i > 0);
    EXPECT_EQ(time->time(), QTime(23, 30));
    hour->setFocus(Qt::TabFocusReason);
    QTest::keyClick(hour, Qt::Key_Up);
    QTest::keyClick(hour, Qt::Key_Down);
    QTest::keyClick(hour, Qt::Key_Down);
    // The hour goes 23, 0, 23, 22, and the minutes stay at 30 when it wraps.
    EXPECT_EQ(time->time(), QTime(22, 30));
}

TEST_F(KeyboardTest, AHeldArrowOfTheTimePickerRepeatsUntilLetGo) {
    auto* up = time->findChild<TapArea*>("minuteUp");
    ASSERT_NE(up, nullptr);
    ASSERT_TRUE(up->autoRepeats());
    // The Tab round relies on this too: an arrow that took the focus would come between the
    // controls it lists.
    EXPECT_EQ(up->focusPolicy(), Qt::NoFocus) << "the keys step the column instead";
    up->setAutoRepeat(5, 5);  // the same repeat, sooner
    QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center());
    EXPECT_EQ(time->time(), QTime(7, 16)) << "the press steps at once";
    // The press gave 16, so reaching 20 takes at least four repeats while the button is held.
    ASSERT_TRUE(waitUntil([&] { return time->time().minute() >= 20; }, 400));
    // Read just before the release with no wait between, so a difference afterwards can only come
    // from the release.
    const QTime held = time->time();
    QTest::mouseRelease(up, Qt::LeftButton, {}, up->rect().center());
    EXPECT_EQ(time->time(), held) << "the release adds no step";
    // Lets events already queued run, so that a late repeat would still show in the last check.
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(time->time(), held);
}

}  // namespace

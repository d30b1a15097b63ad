/*
 * Builds two columns of arrows and digits around a colon and keeps the picked hour and minute as
 * plain numbers. Arrow clicks and wheel turns end in the same step methods, which wrap the number
 * and then rewrite both labels. The labels must exist before a time is set.
 */
#include "common/view/widget/time_of_day_picker.h"

#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/tap_area.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

namespace {

// The digits and the colon between them.
constexpr Theme::TextStyle kDigits{40, true, Theme::Color::dialogText};
constexpr double kArrowBox = 40;
constexpr double kDigitsWidth = 80;

// C++ keeps the sign in a remainder, so the count is added before the second one: -1 of 24 gives
// -1, then 23, while 24 gives 0.
int wrapped(int value, int count) { return ((value % count) + count) % count; }

// One column; the wheel over it steps its value.
class WheelColumn : public QWidget {
public:
    explicit WheelColumn(std::function<void(int)> step) : _step(std::move(step)) {}

protected:
    // One event is one step whatever its size, and a purely sideways turn does nothing. Accepting
    // it keeps a scrolling page around the picker still.
    void wheelEvent(QWheelEvent* e) override {
        const int dy = e->angleDelta().y();
        if (dy != 0) _step(dy > 0 ? 1 : -1);
        e->accept();
    }

private:
    std::function<void(int)> _step;
};

}  // namespace

TimeOfDayPicker::TimeOfDayPicker(const QTime& start, QWidget* parent) : QWidget(parent) {
    setObjectName("timePicker");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenUtil::w(10));
    row->addStretch(1);
    row->addWidget(column("hour", _hourLabel, &TimeOfDayPicker::stepHour));
    row->addWidget(Theme::label(QStringLiteral(":"), kDigits));
    row->addWidget(column("minute", _minuteLabel, &TimeOfDayPicker::stepMinute));
    row->addStretch(1);
    // `setTime` ignores an invalid time, which would leave the labels empty, so midnight takes its
    // place. It comes after both `column` calls because they fill in the label pointers.
    setTime(start.isValid() ? start : QTime(0, 0));
}

// `value` is an output: it receives the digits label that `showValues` writes to later. `step` is
// the member both arrows and the wheel call, with 1 for up and -1 for down.
QWidget* TimeOfDayPicker::column(const QString& name, QLabel*& value, void (TimeOfDayPicker::*step)(int)) {
    auto* col = new WheelColumn([this, step](int by) { (this->*step)(by); });
    auto* layout = new QVBoxLayout(col);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int icon = ScreenUtil::w(Theme::Size::icon);
    const QColor ink = Theme::Color::dialogText;
    layout->addWidget(Theme::iconButton(name + "Up", Icons::arrowUp(icon, ink), [this, step] { (this->*step)(1); },
                                        kArrowBox),
                      0, Qt::AlignHCenter);
    Panel* box = Theme::panel(name + "Box", Theme::Color::dialogCancel, Theme::Size::boxRadius);
    auto* inBox = new QHBoxLayout(box);
    inBox->setContentsMargins(0, ScreenUtil::w(4), 0, ScreenUtil::w(4));
    value = Theme::label(QString(), kDigits, name + "Value");
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(ScreenUtil::w(kDigitsWidth));
    inBox->addWidget(value);
    layout->addWidget(box);
    layout->addWidget(Theme::iconButton(name + "Down", Icons::arrowDown(icon, ink),
                                        [this, step] { (this->*step)(-1); }, kArrowBox),
                      0, Qt::AlignHCenter);
    return col;
}

void TimeOfDayPicker::setTime(const QTime& time) {
    if (!time.isValid()) return;
    _hour = time.hour();
    _minute = time.minute();
    showValues();
}

void TimeOfDayPicker::stepHour(int by) {
    _hour = wrapped(_hour + by, 24);
    showValues();
}

void TimeOfDayPicker::stepMinute(int by) {
    _minute = wrapped(_minute + by, 60);
    showValues();
}

void TimeOfDayPicker::showValues() {
    // Pads to two digits with zeros, so 7 shows as 07.
    _hourLabel->setText(QStringLiteral("%1").arg(_hour, 2, 10, QLatin1Char('0')));
    _minuteLabel->setText(QStringLiteral("%1").arg(_minute, 2, 10, QLatin1Char('0')));
}

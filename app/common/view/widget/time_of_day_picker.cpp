/*
 * Builds two columns that edit _hour and _minute and shows both as two-digit labels. Arrows, wheel
 * and the Up and Down keys go through stepHour() or stepMinute(), which wrap; typed digits and
 * accessibility changes write the field directly through a member pointer. Either way showValues()
 * runs afterwards, so the labels and the accessibility side follow the fields. WheelColumn holds
 * no value of its own, only a half-typed digit and the number of values it may take.
 */
#include "common/view/widget/time_of_day_picker.h"

#include "common/view/theme/theme.h"
#include "common/view/widget/accessible.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/tap_area.h"
#include "utils/screen_util.h"

#include "common/view/theme/theme_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <functional>

namespace {

// The digits and the colon between them.
constexpr Theme::TextStyle kDigits{40, true, Theme::Color::dialogText};
constexpr double kArrowBox = 40;
constexpr double kDigitsWidth = 80;

// The extra count keeps the result from going negative, as % keeps the sign in C++: -1 of 24 gives
// -1, then 23, and 24 gives 0.
int wrapped(int value, int count) { return ((value % count) + count) % count; }

// One column: the wheel over it or Up and Down while it has the focus step its value,
// typed digits set it.
class WheelColumn : public QWidget {
public:
    WheelColumn(std::function<void(int)> step, std::function<void(int)> set, int count)
        : _step(std::move(step)), _set(std::move(set)), _count(count) {
        setFocusPolicy(Qt::StrongFocus);
    }
    void setBox(QWidget* box) { _box = box; }

protected:
    void wheelEvent(QWheelEvent* e) override {
        const int dy = e->angleDelta().y();
        // Only the direction counts, so one event is one step however large its delta.
        if (dy != 0) _step(dy > 0 ? 1 : -1);
        // Accepted even without a vertical delta, so a page around the picker does not scroll
        // along.
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override {
        const int key = e->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // A step drops a half-typed value, so the next digit starts a new one.
            _typed.clear();
            _step(key == Qt::Key_Up ? 1 : -1);
            return;
        }
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            type(key - Qt::Key_0);
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        _typed.clear();
        QWidget::focusInEvent(e);  // redraws: the ring comes
    }
    void focusOutEvent(QFocusEvent* e) override {
        _typed.clear();
        QWidget::focusOutEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus() || !_box) return;
        QPainter p(this);
        const int m = margin();
        // The column paints the ring, not the box, because the ring lies outside the box's
        // geometry. margin() is used both here and for the column's side margins, which keeps room
        // for it left and right.
        ThemeStyle::drawFocusRing(&p, QRectF(_box->geometry()).adjusted(-m, -m, m, m),
                                  ScreenUtil::w(Theme::Size::boxRadius) + m);
    }

public:
    // Room round the value box for the focus ring.
    static int margin() { return int(std::ceil(ThemeStyle::focusRingWidth())) + 2; }

private:
    // A second digit completes a two-digit value; a first digit that cannot start
    // one (3 for the hour) is the whole value. A complete value moves on.
    void type(int digit) {
        // With count 24, "1" then "7" joins to 17 and is set. "2" then "7" would be 27, out of
        // range, so the 7 is taken as a new first digit and sets 7.
        const int joined = _typed.isEmpty() ? -1 : _typed.toInt() * 10 + digit;
        if (joined >= 0 && joined < _count) {
            _typed.clear();
            _set(joined);
            focusNextChild();
            return;
        }
        _set(digit);
        // The smallest two-digit value starting with this digit is digit * 10. For hours 3 gives
        // 30, past 23, so it is complete at once; 2 gives 20 and waits for a second digit. The
        // value is set already, so leaving the column now keeps it.
        if (digit * 10 >= _count) {
            _typed.clear();
            focusNextChild();
        } else {
            _typed = QString::number(digit);
        }
    }

    std::function<void(int)> _step;
    std::function<void(int)> _set;
    int _count;
    QString _typed;
    QWidget* _box = nullptr;
};

}  // namespace

TimeOfDayPicker::TimeOfDayPicker(const QTime& start, QWidget* parent) : QWidget(parent) {
    setObjectName("timePicker");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenUtil::w(10));
    row->addStretch(1);
    row->addWidget(column("hour", _hourLabel, &TimeOfDayPicker::stepHour, 24));
    row->addWidget(Theme::label(QStringLiteral(":"), kDigits));
    row->addWidget(column("minute", _minuteLabel, &TimeOfDayPicker::stepMinute, 60));
    row->addStretch(1);
    // Comes last because showValues() writes to both labels, which column() creates. An invalid
    // start becomes 00:00.
    setTime(start.isValid() ? start : QTime(0, 0));
}

QWidget* TimeOfDayPicker::column(const QString& name, QLabel*& value, void (TimeOfDayPicker::*step)(int), int count) {
    // The count also picks the field and the accessible name: 24 means the hour, anything else the
    // minute. `step` has to belong to the same field.
    int TimeOfDayPicker::*field = count == 24 ? &TimeOfDayPicker::_hour : &TimeOfDayPicker::_minute;
    // Created without a parent; the constructor's row layout takes it into the picker, which then
    // owns it.
    auto* col = new WheelColumn([this, step](int by) { (this->*step)(by); },
                                [this, field](int v) {
                                    this->*field = v;
                                    showValues();
                                },
                                count);
    col->setObjectName(name + "Column");
    AccessibleTraits traits;
    traits.role = QAccessible::SpinBox;
    traits.nameKey = count == 24 ? QStringLiteral("a11yHour") : QStringLiteral("a11yMinute");
    traits.value = AccessibleTraits::Value{[this, field] { return double(this->*field); }, 0, double(count - 1), 1,
                                           [this, field](double v) {
                                               this->*field = int(std::lround(v));
                                               showValues();
                                           }};
    Accessible::describe(col, traits);
    auto* layout = new QVBoxLayout(col);
    const int m = WheelColumn::margin();
    layout->setContentsMargins(m, 0, m, 0);
    layout->setSpacing(0);
    const int icon = ScreenUtil::w(Theme::Size::icon);
    const QColor ink = Theme::Color::dialogText;
    // The arrows repeat while held; the keyboard steps with Up and Down on the column.
    auto arrow = [&](const QString& which, const QPixmap& picture, int by) {
        TapArea* a = Theme::iconButton(name + which, by > 0 ? "a11yIncrease" : "a11yDecrease", picture, [this, step, by] { (this->*step)(by); }, kArrowBox);
        a->setAutoRepeat();
        // A TapArea with an action joins the Tab order, which would put the arrows between hour
        // and minute and catch focusNextChild() after typing. This has to follow the arrow's
        // creation, and a later setOnTap() would undo it.
        a->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(a, 0, Qt::AlignHCenter);
    };
    arrow("Up", Icons::arrowUp(icon, ink), 1);
    Panel* box = Theme::panel(name + "Box", Theme::Color::dialogCancel, Theme::Size::boxRadius);
    auto* inBox = new QHBoxLayout(box);
    inBox->setContentsMargins(0, ScreenUtil::w(4), 0, ScreenUtil::w(4));
    value = Theme::label(QString(), kDigits, name + "Value");
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(ScreenUtil::w(kDigitsWidth));
    inBox->addWidget(value);
    layout->addWidget(box);
    col->setBox(box);
    arrow("Down", Icons::arrowDown(icon, ink), -1);
    return col;
}

void TimeOfDayPicker::setTime(const QTime& time) {
    // An invalid QTime reports -1 for hour and minute, so the current value is kept instead.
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
    _hourLabel->setText(QStringLiteral("%1").arg(_hour, 2, 10, QLatin1Char('0')));
    _minuteLabel->setText(QStringLiteral("%1").arg(_minute, 2, 10, QLatin1Char('0')));
    for (QWidget* column : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) Accessible::valueChanged(column);
}

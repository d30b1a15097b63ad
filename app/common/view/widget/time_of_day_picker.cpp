#include "common/view/widget/time_of_day_picker.h"

#include "common/view/widget/icons.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

namespace {

const QColor kText(0xf4, 0xf4, 0xef);

int wrapped(int value, int count) { return ((value % count) + count) % count; }

// One column; the wheel over it steps its value.
class WheelColumn : public QWidget {
public:
    explicit WheelColumn(std::function<void(int)> step) : _step(std::move(step)) {}

protected:
    void wheelEvent(QWheelEvent* e) override {
        const int dy = e->angleDelta().y();
        if (dy != 0) _step(dy > 0 ? 1 : -1);
        e->accept();
    }

private:
    std::function<void(int)> _step;
};

QToolButton* arrowButton(const QPixmap& icon, const QString& name) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(icon.size() / icon.devicePixelRatio());
    b->setAutoRepeat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;}"
                                    "QToolButton:hover{background:#2e3a3d;border-radius:%1px;}")
                         .arg(ScreenUtil::w(6)));
    return b;
}

}  // namespace

TimeOfDayPicker::TimeOfDayPicker(const QTime& start, QWidget* parent) : QWidget(parent) {
    setObjectName("timePicker");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenUtil::w(10));
    row->addStretch(1);
    row->addWidget(column("hour", _hourLabel, &TimeOfDayPicker::stepHour));
    auto* colon = new QLabel(QStringLiteral(":"));
    colon->setStyleSheet(QStringLiteral("color:#f4f4ef;font-size:%1px;font-weight:bold;").arg(ScreenUtil::sp(40)));
    row->addWidget(colon);
    row->addWidget(column("minute", _minuteLabel, &TimeOfDayPicker::stepMinute));
    row->addStretch(1);
    setTime(start.isValid() ? start : QTime(0, 0));
}

QWidget* TimeOfDayPicker::column(const QString& name, QLabel*& value, void (TimeOfDayPicker::*step)(int)) {
    auto* col = new WheelColumn([this, step](int by) { (this->*step)(by); });
    auto* layout = new QVBoxLayout(col);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int icon = ScreenUtil::w(28);
    auto* up = arrowButton(Icons::arrowUp(icon, kText), name + "Up");
    auto* down = arrowButton(Icons::arrowDown(icon, kText), name + "Down");
    value = new QLabel;
    value->setObjectName(name + "Value");
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(ScreenUtil::w(70));
    value->setStyleSheet(QStringLiteral("QLabel{background:#2e3a3d;color:#f4f4ef;border-radius:%1px;"
                                        "font-size:%2px;font-weight:bold;padding:%3px;}")
                             .arg(ScreenUtil::w(8))
                             .arg(ScreenUtil::sp(40))
                             .arg(ScreenUtil::w(4)));
    layout->addWidget(up, 0, Qt::AlignHCenter);
    layout->addWidget(value);
    layout->addWidget(down, 0, Qt::AlignHCenter);
    connect(up, &QToolButton::clicked, this, [this, step] { (this->*step)(1); });
    connect(down, &QToolButton::clicked, this, [this, step] { (this->*step)(-1); });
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
    _hourLabel->setText(QStringLiteral("%1").arg(_hour, 2, 10, QLatin1Char('0')));
    _minuteLabel->setText(QStringLiteral("%1").arg(_minute, 2, 10, QLatin1Char('0')));
}

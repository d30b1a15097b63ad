#pragma once
#include <QTime>
#include <QWidget>

class QLabel;

// A 24-hour hour and minute picker: each column steps by one with its arrows (held
// down they repeat), the mouse wheel or the Up and Down keys, and wraps around
// (23 -> 0, 59 -> 0). Tab goes from the hour to the minute; typed digits set the
// focused column ("0", "8" sets 08 and moves on to the minute).
class TimeOfDayPicker : public QWidget {
public:
    explicit TimeOfDayPicker(const QTime& start, QWidget* parent = nullptr);

    // The picked hour and minute, second 0.
    QTime time() const { return QTime(_hour, _minute, 0); }
    void setTime(const QTime& time);
    void stepHour(int by);
    void stepMinute(int by);

private:
    QWidget* column(const QString& name, QLabel*& value, void (TimeOfDayPicker::*step)(int), int count);
    void showValues();

    int _hour = 0;
    int _minute = 0;
    QLabel* _hourLabel = nullptr;
    QLabel* _minuteLabel = nullptr;
};

#pragma once
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <functional>

class QWidget;
class ViewModelBase;

// The parameter screen's time picker: a 24-hour hour and minute picker with "cancel"
// and "sure". "sure" hands `today()` with the picked hour and minute (second 0) to
// `onPicked` and closes it; "cancel" and a click outside close it without an answer.
namespace ParamsTimePickerDialog {
inline constexpr double width = 360;  // design units
inline constexpr double height = 250;

void show(ViewModelBase& owner, const QTime& initial, std::function<QDate()> today,
          std::function<void(QDateTime)> onPicked);
// The dialog's content (without its box).
QWidget* build(const QTime& initial, std::function<QDate()> today, std::function<void(QDateTime)> onPicked);
}  // namespace ParamsTimePickerDialog

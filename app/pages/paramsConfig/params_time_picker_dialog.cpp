#include "pages/paramsConfig/params_time_picker_dialog.h"

#include "common/mvvm/navigator.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/time_of_day_picker.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ParamsTimePickerDialog {

QWidget* build(const QTime& initial, std::function<QDate()> today, std::function<void(QDateTime)> onPicked) {
    auto* content = new QWidget;
    content->setObjectName("timePickerDialog");
    auto* column = new QVBoxLayout(content);
    const int margin = ScreenUtil::w(Theme::Size::dialogButtonGap);
    column->setContentsMargins(margin, ScreenUtil::w(Theme::Size::dialogGap), margin, margin);
    column->setSpacing(ScreenUtil::w(Theme::Size::dialogGap));

    auto* picker = new TimeOfDayPicker(initial);
    column->addWidget(picker, 1);
    const DialogUtil::ButtonRow buttons = DialogUtil::buttonRow();
    column->addWidget(buttons.row);

    QPointer<QWidget> self(content);
    QObject::connect(buttons.cancel, &QPushButton::clicked, content, [self] { Navigator::instance().closeDialog(self); });
    QObject::connect(buttons.sure, &QPushButton::clicked, content, [self, picker, today, onPicked] {
        const QTime chosen = picker->time();
        const QDateTime at(today(), QTime(chosen.hour(), chosen.minute(), 0));
        if (onPicked) onPicked(at);
        Navigator::instance().closeDialog(self);
    });
    return content;
}

void show(ViewModelBase& owner, const QTime& initial, std::function<QDate()> today,
          std::function<void(QDateTime)> onPicked) {
    DialogUtil::showCustomDialog(build(initial, std::move(today), std::move(onPicked)), height, owner, width);
}

}  // namespace ParamsTimePickerDialog

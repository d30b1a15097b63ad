/*
 * Builds the box that asks for an index and sends the typed text, unparsed, to the union view
 * model. The content is one column of title line, rule, field and button row. The close icon,
 * "cancel" and "sure" share a single guarded closure that closes the box through the Navigator,
 * and "sure" alone goes on to call deleteVideoAt().
 */
#include "pages/union/union_delete_index_dialog.h"

#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/tap_area.h"
#include "pages/union/union_view_model.h"
#include "pages/union/union_widgets.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace UnionDeleteIndexDialog {

void show(const std::shared_ptr<UnionViewModel>& vm) {
    using S = StringExtension;
    namespace C = Theme::Color;
    auto* content = new QWidget;
    // Turns null once the content is destroyed, so a close that comes late does nothing instead of
    // using a dangling pointer.
    QPointer<QWidget> guard(content);
    auto close = [guard] {
        if (guard) Navigator::instance().closeDialog(guard);
    };

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenUtil::w(12), ScreenUtil::w(Theme::Size::dialogGap), ScreenUtil::w(12),
                               ScreenUtil::w(Theme::Size::dialogGap));
    column->setSpacing(ScreenUtil::w(10));

    const double icon = 24;
    QLabel* title = Theme::label(S::tr("deleteVideo"), Theme::Text::dialogTitle, "unionDeleteIndexTitle");
    TapArea* closeIcon = Theme::iconButton("unionDeleteIndexClose", "a11yClose", Icons::close(ScreenUtil::w(icon), C::dialogText),
                                           close, icon + 4);
    column->addWidget(UnionWidgets::titleLine(title, closeIcon, Qt::AlignLeft));
    column->addWidget(Theme::rule(C::dialogRule));

    QLineEdit* field = Theme::textField("unionDeleteIndexField");
    field->setFixedHeight(ScreenUtil::w(fieldHeight));
    field->setPlaceholderText(S::tr("deleteVideoByIndex"));
    field->setAccessibleName(field->placeholderText());
    field->setAlignment(Qt::AlignCenter);
    // Only a hint to on-screen keyboards: a hardware keyboard can still enter letters or a sign,
    // so the text may be something other than a number.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // At least its own width, wider when the hint needs it, never wider than the box.
    const int hint = field->fontMetrics().horizontalAdvance(field->placeholderText()) + ScreenUtil::w(24);
    // In design units the limits are 200 and 400 - 24 = 376: a hint needing 150 gives 200, one
    // needing 300 gives 300, one needing 500 gives 376.
    field->setFixedWidth(std::min(std::max(ScreenUtil::w(fieldWidth), hint), ScreenUtil::w(width - 2 * 12)));
    field->setToolTip(field->placeholderText());
    column->addStretch(1);
    column->addWidget(field, 0, Qt::AlignHCenter);
    column->addStretch(1);

    DialogUtil::ButtonRowLook look;
    look.cancelName = "unionDeleteIndexCancel";
    look.sureName = "unionDeleteIndexSure";
    look.sideGap = 30;
    const DialogUtil::ButtonRow buttons = DialogUtil::buttonRow(look);
    column->addWidget(buttons.row);

    QObject::connect(buttons.cancel, &QPushButton::clicked, buttons.cancel, close);
    QObject::connect(buttons.sure, &QPushButton::clicked, buttons.sure, [vm, close, field] {
        // Copied out before close(), since the field belongs to the content that is being closed.
        const QString typed = field->text();
        close();  // the question goes first; a wrong index then shows its toast over the page
        vm->deleteVideoAt(typed);
    });

    // The box, not the field, takes the focus: a centred field hides its hint while it has it.
    DialogUtil::showCustomDialog(content, height, *vm, width, true, {}, "unionDeleteIndexBox");
}

}  // namespace UnionDeleteIndexDialog

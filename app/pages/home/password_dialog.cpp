#include "pages/home/password_dialog.h"

#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "pages/home/home_view_model.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QWidget* PasswordDialog::build(const PasswordRequest& request) {
    // Drawn like the program's other dialogs.
    using namespace Theme;
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("passwordContent"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(ScreenUtil::w(Size::dialogButtonGap), ScreenUtil::w(Size::dialogGap),
                               ScreenUtil::w(Size::dialogButtonGap), ScreenUtil::w(Size::dialogGap));
    column->setSpacing(ScreenUtil::w(Size::dialogGap));

    QLabel* title = paragraph(StringExtension::tr(QStringLiteral("plzInputPassword")), Text::dialogTitle,
                              QStringLiteral("passwordTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(rule(Color::dialogRule));

    QLabel* prompt = paragraph(StringExtension::tr(QStringLiteral("enterDevicePassword")).arg(request.deviceName()),
                               Text::dialogMessage, QStringLiteral("passwordPrompt"));
    prompt->setAlignment(Qt::AlignCenter);
    column->addWidget(prompt);

    QLineEdit* entry = textField(QStringLiteral("passwordEntry"));
    entry->setFixedHeight(ScreenUtil::w(Size::controlHeight));
    entry->setMaxLength(request.length());
    entry->setAlignment(Qt::AlignCenter);
    entry->setPlaceholderText(StringExtension::tr(QStringLiteral("plzInputPassword")));
    entry->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    entry->setEchoMode(QLineEdit::Password);
    entry->setAccessibleName(prompt->text());
    entry->setStyle(Theme::style());  // its bullet for each typed character
    column->addWidget(entry);
    column->addStretch(1);

    const DialogUtil::ButtonRow buttons = DialogUtil::buttonRow();
    column->addWidget(buttons.row);

    // Each closes its own dialog, which need not be the top one.
    QPointer<QWidget> self(dialog);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, [request, self] {
        request.cancel();
        Navigator::instance().closeDialog(self);
    });
    QObject::connect(buttons.sure, &QPushButton::clicked, dialog, [request, self, entry] {
        if (request.submit(entry->text())) Navigator::instance().closeDialog(self);
    });
    // It takes the focus for its entry whenever it comes to the top.
    dialog->setFocusProxy(entry);
    DialogUtil::fitHeightToTexts(dialog, width);
    return dialog;
}

void PasswordDialog::show(const PasswordRequest& request, const std::weak_ptr<HomeViewModel>& home) {
    const std::shared_ptr<HomeViewModel> vm = home.lock();
    if (!vm) {
        QTimer::singleShot(0, [request] { request.cancel(); });
        return;
    }
    // Closing it any other way than with its buttons cancels the attempt.
    DialogUtil::showCustomDialog(build(request), height, *vm, width, true,
                                 [request](const QVariant&) { request.cancel(); }, QStringLiteral("passwordDialog"));
}

PasswordPrompt PasswordDialog::prompt(std::weak_ptr<HomeViewModel> home) {
    return [home = std::move(home)](PasswordRequest request) { show(request, home); };
}

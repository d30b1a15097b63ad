/*
 * Asks the user for a display's password and passes the answer back through the PasswordRequest.
 * The callback made by prompt hands each request to show, which builds the dialog and lets Home's
 * view model open it. The buttons answer the request first and then close the dialog through the
 * view model's back. The view model is held weakly throughout, so neither the installed prompt nor
 * an open dialog keeps it alive.
 */
#include "pages/home/password_dialog.h"

#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "pages/home/home_view_model.h"
#include "utils/screen_util.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Escape anywhere in the dialog presses its "cancel".
class EscapePressesCancel : public QObject {
public:
    EscapePressesCancel(QPushButton* cancel, QObject* parent) : QObject(parent), _cancel(cancel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && _cancel) {
            // Going through click() gives Escape the same path as the button: cancel the request,
            // then close. Returning true stops the key from being handled a second time further
            // up.
            _cancel->click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QPushButton> _cancel;
};

}  // namespace

QWidget* PasswordDialog::build(const PasswordRequest& request, const std::weak_ptr<HomeViewModel>& home) {
    // Drawn like the program's other dialogs.
    using namespace Theme;
    QFrame* dialog = dialogBox(460, 300, QStringLiteral("passwordDialog"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(ScreenUtil::w(Size::dialogButtonGap), ScreenUtil::w(Size::dialogGap),
                               ScreenUtil::w(Size::dialogButtonGap), ScreenUtil::w(Size::dialogGap));
    column->setSpacing(ScreenUtil::w(Size::dialogGap));

    QLabel* title = paragraph(StringExtension::tr(QStringLiteral("plzInputPassword")), Text::dialogTitle,
                              QStringLiteral("passwordTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(rule(Color::dialogRule));

    QLabel* prompt = paragraph(StringExtension::tr(QStringLiteral("plzInput")) + ' ' + request.deviceName() + ' ' +
                                   StringExtension::tr(QStringLiteral("devicePassword")),
                               Text::dialogMessage, QStringLiteral("passwordPrompt"));
    prompt->setAlignment(Qt::AlignCenter);
    column->addWidget(prompt);

    QLineEdit* entry = textField(QStringLiteral("passwordEntry"));
    entry->setFixedHeight(ScreenUtil::w(Size::controlHeight));
    entry->setMaxLength(request.length());
    entry->setAlignment(Qt::AlignCenter);
    entry->setPlaceholderText(StringExtension::tr(QStringLiteral("plzInputPassword")));
    // These are hints to input methods such as on-screen keyboards; they do not filter what is
    // typed, so letters are still accepted.
    entry->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    entry->setEchoMode(QLineEdit::Password);
    entry->setStyle(Theme::style());  // its bullet for each typed character
    column->addWidget(entry);
    column->addStretch(1);

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("dialogButtons"));
    row->setFixedHeight(ScreenUtil::w(Size::dialogButtonHeight));
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(ScreenUtil::w(Size::dialogButtonGap));
    QPushButton* cancel = dialogButton(StringExtension::tr(QStringLiteral("cancel")), PillKind::neutral,
                                       QStringLiteral("cancelButton"));
    QPushButton* sure =
        dialogButton(StringExtension::tr(QStringLiteral("sure")), PillKind::danger, QStringLiteral("sureButton"));
    sure->setDefault(true);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(sure, 1);
    column->addWidget(row);

    QObject::connect(cancel, &QPushButton::clicked, dialog, [request, home] {
        request.cancel();
        if (auto vm = home.lock()) vm->back();
    });
    QObject::connect(sure, &QPushButton::clicked, dialog, [request, home, entry] {
        // When submit returns false the dialog stays open with the text still in the field. The
        // entry is a child of the dialog, the connection's context object, so it exists whenever
        // this runs.
        if (request.submit(entry->text())) {
            if (auto vm = home.lock()) vm->back();
        }
    });
    QObject::connect(entry, &QLineEdit::returnPressed, sure, &QPushButton::click);
    auto* escape = new EscapePressesCancel(cancel, dialog);
    // A key press goes to the focused widget first, so the entry needs the filter itself. Presses
    // that a focused button leaves unused climb to the dialog and are caught there.
    dialog->installEventFilter(escape);
    entry->installEventFilter(escape);
    dialog->setFocusProxy(entry);
    // A longer text (another language) makes the box taller rather than being cut.
    dialog->ensurePolished();
    // A box 300 pixels high whose content needs 340 grows to 340; one that needs 260 stays at 300.
    // The layout answers -1 if no item's height depends on its width, and qMax then keeps the
    // height too.
    dialog->setFixedHeight(qMax(dialog->height(), column->totalHeightForWidth(dialog->width())));
    return dialog;
}

void PasswordDialog::show(const PasswordRequest& request, const std::weak_ptr<HomeViewModel>& home) {
    const std::shared_ptr<HomeViewModel> vm = home.lock();
    if (!vm) {
        // Without Home there is nowhere to show the dialog, but the request still gets its answer.
        // The zero timer delays the cancel to a later turn of the event loop, so the caller is not
        // re-entered from inside its own prompt call.
        QTimer::singleShot(0, [request] { request.cancel(); });
        return;
    }
    QWidget* dialog = build(request, home);
    // Closing it any other way than with its buttons cancels the attempt.
    vm->showCustomDialog(dialog, true, [request](const QVariant&) { request.cancel(); });
    // The focus proxy set in build passes this on to the password field, so typing can start at
    // once.
    dialog->setFocus(Qt::PopupFocusReason);
}

PasswordPrompt PasswordDialog::prompt(std::weak_ptr<HomeViewModel> home) {
    return [home = std::move(home)](PasswordRequest request) { show(request, home); };
}

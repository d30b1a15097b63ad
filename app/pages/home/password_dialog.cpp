#include "pages/home/password_dialog.h"

#include "common/translation/string_extension.h"
#include "pages/home/home_view_model.h"
#include "utils/dialog_util.h"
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
    QFrame* dialog = DialogUtil::dialogBox(460, 300, QStringLiteral("passwordDialog"));
    dialog->setStyleSheet(dialog->styleSheet() +
                          QStringLiteral("QLabel{color:#f4f4ef;font-weight:bold;font-size:%1px;}"
                                         "QLabel#passwordTitle{font-size:%2px;}"
                                         "QFrame#passwordRule{background:#808080;border:none;}"
                                         "QLineEdit{background:#2e3a3d;color:#f4f4ef;border:none;border-radius:%3px;"
                                         "padding:%4px;font-size:%1px;}")
                              .arg(ScreenUtil::sp(17))
                              .arg(ScreenUtil::sp(20))
                              .arg(ScreenUtil::w(8))
                              .arg(ScreenUtil::w(6)));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(ScreenUtil::w(20), ScreenUtil::w(12), ScreenUtil::w(20), ScreenUtil::w(16));
    column->setSpacing(ScreenUtil::w(12));

    auto* title = new QLabel(StringExtension::tr(QStringLiteral("plzInputPassword")), dialog);
    title->setObjectName(QStringLiteral("passwordTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* line = new QFrame(dialog);
    line->setObjectName(QStringLiteral("passwordRule"));
    line->setFixedHeight(1);
    column->addWidget(line);

    auto* prompt = new QLabel(StringExtension::tr(QStringLiteral("plzInput")) + ' ' + request.deviceName() + ' ' +
                                  StringExtension::tr(QStringLiteral("devicePassword")),
                              dialog);
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    column->addWidget(prompt);

    auto* entry = new QLineEdit(dialog);
    entry->setObjectName(QStringLiteral("passwordEntry"));
    entry->setMaxLength(request.length());
    entry->setAlignment(Qt::AlignCenter);
    entry->setPlaceholderText(StringExtension::tr(QStringLiteral("plzInputPassword")));
    entry->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    entry->setEchoMode(QLineEdit::Password);
    entry->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    column->addWidget(entry);

    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = DialogUtil::pillButton(StringExtension::tr(QStringLiteral("cancel")),
                                                 QStringLiteral("#2e3a3d"), QStringLiteral("cancelButton"));
    QPushButton* sure = DialogUtil::pillButton(StringExtension::tr(QStringLiteral("sure")), QStringLiteral("#e53935"),
                                               QStringLiteral("sureButton"));
    sure->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(sure);
    column->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, dialog, [request, home] {
        request.cancel();
        if (auto vm = home.lock()) vm->back();
    });
    QObject::connect(sure, &QPushButton::clicked, dialog, [request, home, entry] {
        if (request.submit(entry->text())) {
            if (auto vm = home.lock()) vm->back();
        }
    });
    QObject::connect(entry, &QLineEdit::returnPressed, sure, &QPushButton::click);
    auto* escape = new EscapePressesCancel(cancel, dialog);
    dialog->installEventFilter(escape);
    entry->installEventFilter(escape);
    dialog->setFocusProxy(entry);
    return dialog;
}

void PasswordDialog::show(const PasswordRequest& request, const std::weak_ptr<HomeViewModel>& home) {
    const std::shared_ptr<HomeViewModel> vm = home.lock();
    if (!vm) {
        QTimer::singleShot(0, [request] { request.cancel(); });
        return;
    }
    QWidget* dialog = build(request, home);
    // Closing it any other way than with its buttons cancels the attempt.
    vm->showCustomDialog(dialog, true, [request](const QVariant&) { request.cancel(); });
    dialog->setFocus(Qt::PopupFocusReason);
}

PasswordPrompt PasswordDialog::prompt(std::weak_ptr<HomeViewModel> home) {
    return [home = std::move(home)](PasswordRequest request) { show(request, home); };
}

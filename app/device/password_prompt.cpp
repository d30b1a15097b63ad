#include "device/password_prompt.h"

#include "common/mvvm/view_model_registry.h"
#include "common/translation/string_extension.h"
#include "pages/home/home_view_model.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PasswordRequest::PasswordRequest(QString deviceName, int length, std::function<bool(const QString&)> onSubmit,
                                 std::function<void()> onCancel)
    : _state(std::make_shared<State>()) {
    _state->deviceName = std::move(deviceName);
    _state->length = length;
    _state->onSubmit = std::move(onSubmit);
    _state->onCancel = std::move(onCancel);
}

bool PasswordRequest::submit(const QString& text) const {
    if (_state->settled) return true;
    const bool taken = !_state->onSubmit || _state->onSubmit(text);
    if (taken) _state->settled = true;
    return taken;
}

void PasswordRequest::cancel() const {
    if (_state->settled) return;
    _state->settled = true;
    if (_state->onCancel) _state->onCancel();
}

namespace PasswordPrompts {

namespace {
PasswordPrompt& registered() {
    static PasswordPrompt prompt;
    return prompt;
}

QWidget* buildDialog(const PasswordRequest& request, std::weak_ptr<HomeViewModel> home) {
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
    return dialog;
}
}  // namespace

void setDefault(PasswordPrompt prompt) { registered() = std::move(prompt); }

PasswordPrompt current() { return registered() ? registered() : builtInDialog(); }

PasswordPrompt builtInDialog() {
    return [](PasswordRequest request) {
        std::shared_ptr<HomeViewModel> home = findViewModel<HomeViewModel>();
        if (!home) {
            QTimer::singleShot(0, [request] { request.cancel(); });
            return;
        }
        QWidget* dialog = buildDialog(request, home);
        // Closing it any other way than with its buttons cancels the attempt.
        home->showCustomDialog(dialog, true, [request](const QVariant&) { request.cancel(); });
    };
}

}  // namespace PasswordPrompts

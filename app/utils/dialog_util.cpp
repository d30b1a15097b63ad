#include "utils/dialog_util.h"

#include "common/mvvm/base_view_model.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/accessible.h"
#include "utils/screen_util.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Marks the "cancel" of a button row, the button Escape presses.
constexpr char kCancelRole[] = "dialogCancel";

QPushButton* shownButton(QWidget* box, bool (*is)(const QPushButton*)) {
    for (QPushButton* b : box->findChildren<QPushButton*>()) {
        if (is(b) && b->isVisibleTo(box) && b->isEnabled()) return b;
    }
    return nullptr;
}

// Escape and Enter in a dialog box: the keys reach it from whatever inside it has
// the focus and did not take them.
class DialogKeys : public QObject {
public:
    explicit DialogKeys(QWidget* box) : QObject(box), _box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        const bool escape = key->key() == Qt::Key_Escape;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!escape && !enter) return false;
        // A held key answers once, so a held Escape does not close the dialogs below too.
        if (key->isAutoRepeat()) return true;
        QPushButton* cancel = shownButton(_box, [](const QPushButton* b) { return b->property(kCancelRole).toBool(); });
        if (escape) {
            if (cancel) cancel->click();
            else Navigator::instance().closeDialog(_box);
            return true;
        }
        QPushButton* sure = shownButton(_box, [](const QPushButton* b) { return b->isDefault(); });
        QPushButton* pressed = cancel && cancel->hasFocus() ? cancel : sure;
        if (!pressed) return false;
        pressed->click();
        return true;
    }

private:
    QWidget* _box;
};

// Room a pill button needs beside its label: its round ends and the elision margin.
int labelRoom(const QPushButton* b) { return qMax(b->height() / 2, 8) + 2; }
}  // namespace

DialogUtil::ButtonRow DialogUtil::buttonRow(const ButtonRowLook& look) {
    using namespace Theme;
    ButtonRow made;
    made.row = new QWidget;
    made.row->setObjectName(QStringLiteral("dialogButtons"));
    made.row->setFixedHeight(ScreenUtil::w(Size::dialogButtonHeight));
    auto* layout = new QHBoxLayout(made.row);
    const int side = ScreenUtil::w(look.sideGap);
    layout->setContentsMargins(side, 0, side, 0);
    layout->setSpacing(ScreenUtil::w(Size::dialogButtonGap));
    QList<QPushButton*> buttons;
    if (look.cancel) {
        made.cancel = dialogButton(StringExtension::tr(QStringLiteral("cancel")), PillKind::neutral, look.cancelName);
        made.cancel->setProperty(kCancelRole, true);
        buttons << made.cancel;
    }
    made.sure = dialogButton(StringExtension::tr(QStringLiteral("sure")), PillKind::danger, look.sureName);
    made.sure->setDefault(true);
    buttons << made.sure;
    // Both as wide as the longer label needs, so they stay alike.
    int need = 0;
    for (QPushButton* b : buttons) need = qMax(need, b->fontMetrics().horizontalAdvance(b->text()) + labelRoom(b));
    for (QPushButton* b : buttons) {
        b->setMinimumWidth(need);
        layout->addWidget(b, 1);
    }
    if (look.width > 0) made.row->setFixedWidth(qMax(ScreenUtil::w(look.width), layout->minimumSize().width()));
    return made;
}

void DialogUtil::fitHeightToTexts(QWidget* content, double width) {
    content->ensurePolished();
    if (QLayout* layout = content->layout())
        content->setMinimumHeight(layout->totalHeightForWidth(ScreenUtil::w(width)));
}

DialogUtil::ButtonRow DialogUtil::buttonRow() { return buttonRow(ButtonRowLook()); }

void DialogUtil::showDialog(const QString& content, double height, std::function<void()> onSure,
                            const QString& title, ViewModelBase& viewModel, double width,
                            std::function<void()> cancelCallback, bool showCancelButton,
                            std::function<void()> onDismissed) {
    using namespace Theme;
    // Set once a button was pressed, so that closing the box afterwards is no dismissal.
    auto answered = std::make_shared<bool>(false);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, ScreenUtil::w(Size::dialogGap), 0, ScreenUtil::w(Size::dialogGap));
    column->setSpacing(0);

    const int side = ScreenUtil::w(Size::dialogSideMargin);
    QLabel* titleLabel = paragraph(title, Text::dialogTitle, QStringLiteral("dialogTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setContentsMargins(side, 0, side, 0);
    column->addWidget(titleLabel);
    column->addSpacing(ScreenUtil::w(Size::dialogGap));
    column->addWidget(rule(Color::dialogRule));
    column->addSpacing(ScreenUtil::w(Size::dialogMessageGap));
    QLabel* message = paragraph(content, Text::dialogMessage, QStringLiteral("dialogContent"));
    message->setAlignment(Qt::AlignCenter);
    message->setContentsMargins(side, 0, side, 0);
    column->addWidget(message);
    column->addStretch(1);
    column->addSpacing(ScreenUtil::w(Size::dialogGap));

    // The row never reaches past the box: a box narrower than the row keeps the
    // gaps at both ends inside it.
    ButtonRowLook look;
    look.cancel = showCancelButton;
    look.sideGap = Size::dialogButtonGap;
    look.width = qMin(Size::dialogButtonRow, width);
    const ButtonRow buttons = buttonRow(look);
    if (buttons.cancel) {
        QObject::connect(buttons.cancel, &QPushButton::clicked, buttons.cancel, [cancelCallback, answered] {
            *answered = true;
            if (cancelCallback) cancelCallback();
            // The box may outlive the view model that opened it: close it directly.
            Navigator::instance().back();
        });
    }
    QObject::connect(buttons.sure, &QPushButton::clicked, buttons.sure, [onSure, answered] {
        *answered = true;
        if (onSure) onSure();
    });
    column->addWidget(buttons.row, 0, Qt::AlignHCenter);
    fitHeightToTexts(body, width);
    std::function<void(QVariant)> onClosed;
    if (onDismissed) {
        onClosed = [onDismissed, answered](const QVariant&) {
            if (!*answered) onDismissed();
        };
    }
    showCustomDialog(body, height, viewModel, width, true, std::move(onClosed));
}

QFrame* DialogUtil::showCustomDialog(QWidget* child, double height, ViewModelBase& viewModel, double width,
                                     bool barrierDismissible, std::function<void(QVariant)> onClosed,
                                     const QString& objectName) {
    QFrame* box = Theme::dialogBox(width, height, objectName);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Never narrower than its content allows (a longer label in another language), and
    // as tall as the content asks to be with its own minimum height.
    box->ensurePolished();
    box->setFixedSize(qMax(box->width(), layout->totalMinimumSize().width()), qMax(box->height(), child->minimumHeight()));
    box->setFocusProxy(child);
    box->installEventFilter(new DialogKeys(box));
    // Read out by its title, or the first text it shows where it has none.
    AccessibleTraits traits;
    traits.role = QAccessible::Dialog;
    traits.name = [box] {
        if (auto* title = box->findChild<QLabel*>(QStringLiteral("dialogTitle")); title && !title->text().isEmpty())
            return title->text();
        for (QWidget* w : box->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(box)) continue;
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().trimmed().isEmpty()) return l->text().simplified();
            if (auto* m = qobject_cast<MarqueeText*>(w); m && !m->text().trimmed().isEmpty()) return m->text().simplified();
        }
        return QString();
    };
    Accessible::describe(box, traits);
    viewModel.showCustomDialog(box, barrierDismissible, std::move(onClosed));
    return box;
}

/*
 * Builds modal boxes from Theme parts and hands them to the view model, which shows them. The
 * confirmation box stacks title, rule, message and a button row, then grows to fit its text. Its
 * button handlers and its close handler share one flag, which tells an answer from a dismissal.
 * The custom variant only frames a widget of the caller's.
 */
#include "utils/dialog_util.h"

#include "common/mvvm/base_view_model.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "utils/screen_util.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

QFrame* DialogUtil::dialogBox(double width, double height, const QString& objectName) {
    return Theme::dialogBox(width, height, objectName);
}

QPushButton* DialogUtil::pillButton(const QString& text, const QString& color, const QString& objectName) {
    // The colour only chooses between the two button kinds; it is not itself passed on to the
    // button.
    const bool cancel = StringExtension::color(color) == Theme::Color::dialogCancel;
    return Theme::dialogButton(text, cancel ? Theme::PillKind::neutral : Theme::PillKind::danger, objectName);
}

void DialogUtil::showDialog(const QString& content, double height, std::function<void()> onSure,
                            const QString& title, ViewModelBase& viewModel, double width,
                            std::function<void()> cancelCallback, bool showCancelButton,
                            std::function<void()> onDismissed) {
    using namespace Theme;
    // Set once a button was pressed, so that closing the box afterwards is no dismissal.
    auto answered = std::make_shared<bool>(false);
    QFrame* box = Theme::dialogBox(width, height);
    auto* column = new QVBoxLayout(box);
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
    // The stretch takes up spare height and so pushes the buttons to the bottom; the fixed spacing
    // after it keeps a gap above them even when nothing is spare.
    column->addStretch(1);
    column->addSpacing(ScreenUtil::w(Size::dialogGap));

    // The row never reaches past the box: a box narrower than the row keeps the
    // gaps at both ends inside it.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("dialogButtons"));
    row->setFixedSize(qMin(ScreenUtil::w(Size::dialogButtonRow), box->width()),
                      ScreenUtil::w(Size::dialogButtonHeight));
    auto* buttons = new QHBoxLayout(row);
    const int gap = ScreenUtil::w(Size::dialogButtonGap);
    buttons->setContentsMargins(gap, 0, gap, 0);
    buttons->setSpacing(gap);
    if (showCancelButton) {
        QPushButton* cancel =
            dialogButton(StringExtension::tr(QStringLiteral("cancel")), PillKind::neutral, QStringLiteral("cancelButton"));
        // Both buttons have stretch 1 and share the row equally; without "cancel", "sure" fills it
        // alone.
        buttons->addWidget(cancel, 1);
        // The handlers run after this function has returned, so they hold copies of the callbacks
        // and share ownership of the flag. The flag is set before the callback, so a close that
        // the callback causes does not count as a dismissal.
        QObject::connect(cancel, &QPushButton::clicked, cancel, [cancelCallback, answered] {
            *answered = true;
            if (cancelCallback) cancelCallback();
            // The box may outlive the view model that opened it: close it directly.
            Navigator::instance().back();
        });
    }
    QPushButton* sure =
        dialogButton(StringExtension::tr(QStringLiteral("sure")), PillKind::danger, QStringLiteral("sureButton"));
    buttons->addWidget(sure, 1);
    // Nothing here closes the box: with an empty onSure it stays open after the click.
    QObject::connect(sure, &QPushButton::clicked, sure, [onSure, answered] {
        *answered = true;
        if (onSure) onSure();
    });
    column->addWidget(row, 0, Qt::AlignHCenter);
    // A longer text (another language) makes the box taller rather than being cut.
    box->ensurePolished();
    // The layout is asked for its height at the box's actual width, after polishing has applied
    // the style. With a box 300 high, a layout needing 340 makes it 340, while one needing 250
    // leaves it at 300.
    box->setFixedHeight(qMax(box->height(), column->totalHeightForWidth(box->width())));
    std::function<void(QVariant)> onClosed;
    if (onDismissed) {
        // The closing value is ignored, as the flag alone decides whether onDismissed runs.
        onClosed = [onDismissed, answered](const QVariant&) {
            if (!*answered) onDismissed();
        };
    }
    viewModel.showCustomDialog(box, true, std::move(onClosed));
}

void DialogUtil::showCustomDialog(QWidget* child, double height, ViewModelBase& viewModel, double width,
                                  bool barrierDismissible, std::function<void(QVariant)> onClosed) {
    QFrame* box = Theme::dialogBox(width, height);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the child to the box's layout makes the box its parent, so the child is destroyed
    // along with the box.
    layout->addWidget(child);
    viewModel.showCustomDialog(box, barrierDismissible, std::move(onClosed));
}

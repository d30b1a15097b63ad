#include "utils/dialog_util.h"

#include "common/mvvm/base_view_model.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "utils/screen_util.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

QFrame* DialogUtil::dialogBox(double width, double height, const QString& objectName) {
    auto* box = new QFrame;
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("QFrame#%1{background:#1e2c33;border-radius:%2px;}")
                           .arg(objectName)
                           .arg(ScreenUtil::w(14)));
    box->setFixedSize(ScreenUtil::w(width), ScreenUtil::w(height));
    return box;
}

QPushButton* DialogUtil::pillButton(const QString& text, const QString& color, const QString& objectName) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(ScreenUtil::w(35));
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:#f4f4ef;border:none;border-radius:%2px;"
                                    "font-size:%3px;font-weight:bold;}")
                         .arg(color)
                         .arg(ScreenUtil::w(35) / 2)
                         .arg(ScreenUtil::sp(20)));
    return b;
}

void DialogUtil::showDialog(const QString& content, double height, std::function<void()> onSure,
                            const QString& title, ViewModelBase& viewModel, double width,
                            std::function<void()> cancelCallback, bool showCancelButton,
                            std::function<void()> onDismissed) {
    // Set once a button was pressed, so that closing the box afterwards is no dismissal.
    auto answered = std::make_shared<bool>(false);
    QFrame* box = dialogBox(width, height);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, ScreenUtil::w(12), 0, ScreenUtil::w(12));
    column->setSpacing(0);

    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName("dialogTitle");
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    titleLabel->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
    titleLabel->setStyleSheet(QStringLiteral("color:#f4f4ef;font-weight:bold;font-size:%1px;").arg(ScreenUtil::sp(20)));
    column->addWidget(titleLabel);
    column->addSpacing(ScreenUtil::w(12));
    auto* rule = new QFrame;
    rule->setFixedHeight(qMax(1, ScreenUtil::w(1)));
    rule->setStyleSheet("background:#808080;");
    column->addWidget(rule);
    column->addSpacing(ScreenUtil::w(17));
    auto* message = new QLabel(content);
    message->setObjectName("dialogContent");
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
    message->setStyleSheet(QStringLiteral("color:#f4f4ef;font-weight:bold;font-size:%1px;").arg(ScreenUtil::sp(17)));
    column->addWidget(message);
    column->addStretch(1);
    column->addSpacing(ScreenUtil::w(12));

    auto* row = new QWidget;
    row->setFixedSize(ScreenUtil::w(qMin(320.0, width)), ScreenUtil::w(35));
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(ScreenUtil::w(20), 0, ScreenUtil::w(20), 0);
    buttons->setSpacing(ScreenUtil::w(20));
    if (showCancelButton) {
        auto* cancel = pillButton(StringExtension::tr("cancel"), "#2e3a3d", "cancelButton");
        buttons->addWidget(cancel, 1);
        QObject::connect(cancel, &QPushButton::clicked, cancel, [cancelCallback, answered] {
            *answered = true;
            if (cancelCallback) cancelCallback();
            // The box may outlive the view model that opened it: close it directly.
            Navigator::instance().back();
        });
    }
    auto* sure = pillButton(StringExtension::tr("sure"), "#e53935", "sureButton");
    buttons->addWidget(sure, 1);
    QObject::connect(sure, &QPushButton::clicked, sure, [onSure, answered] {
        *answered = true;
        if (onSure) onSure();
    });
    column->addWidget(row, 0, Qt::AlignHCenter);
    // A longer text (another language) makes the box taller rather than being cut.
    box->ensurePolished();
    box->setFixedHeight(qMax(box->height(), column->totalHeightForWidth(box->width())));
    std::function<void(QVariant)> onClosed;
    if (onDismissed) {
        onClosed = [onDismissed, answered](const QVariant&) {
            if (!*answered) onDismissed();
        };
    }
    viewModel.showCustomDialog(box, true, std::move(onClosed));
}

void DialogUtil::showCustomDialog(QWidget* child, double height, ViewModelBase& viewModel, double width,
                                  bool barrierDismissible, std::function<void(QVariant)> onClosed) {
    QFrame* box = dialogBox(width, height);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    viewModel.showCustomDialog(box, barrierDismissible, std::move(onClosed));
}

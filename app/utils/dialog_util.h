#pragma once
#include <QString>
#include <QVariant>
#include <functional>

class QFrame;
class QPushButton;
class QWidget;
class ViewModelBase;

// The one way dialogs are shown: a box of the theme around their content, over the
// window. In every box it shows, Escape presses the box's "cancel" (closes the box
// where it has none) and Enter presses its default button ("sure"), or "cancel" while
// that has the focus. The box takes the keyboard focus whenever it comes to the top.
class DialogUtil {
public:
    // A dialog's "cancel" / "sure" row (object name "dialogButtons"): two pill buttons
    // of the same width, Size::dialogButtonGap apart, each at least as wide as its
    // label needs, so no language's label is cut. "sure" is the default button.
    struct ButtonRowLook {
        QString cancelName = QStringLiteral("cancelButton");
        QString sureName = QStringLiteral("sureButton");
        bool cancel = true;  // false: "sure" alone
        double sideGap = 0;  // design units before the first button and after the last
        double width = 0;    // design units of the whole row; 0: the room it is given
    };
    struct ButtonRow {
        QWidget* row = nullptr;
        QPushButton* cancel = nullptr;  // null without one
        QPushButton* sure = nullptr;
    };
    static ButtonRow buttonRow(const ButtonRowLook& look);
    static ButtonRow buttonRow();  // with the default look

    // Makes `content` at least as tall as its wrapped texts need at `width` design
    // units, so that a longer text (another language) makes its box taller rather
    // than being cut.
    static void fitHeightToTexts(QWidget* content, double width);

    // Confirmation box with "cancel" and "sure". "sure" runs onSure only (which
    // closes the box with back()); "cancel" runs cancelCallback, then closes it; a
    // click outside closes it and runs neither, only `onDismissed` when given.
    static void showDialog(const QString& content, double height, std::function<void()> onSure,
                           const QString& title, ViewModelBase& viewModel, double width,
                           std::function<void()> cancelCallback = {}, bool showCancelButton = true,
                           std::function<void()> onDismissed = {});

    // A box of width x height design units named `objectName` around the caller's
    // own content, shown over the window; answers the box. It grows where its content
    // needs more room (a longer text in another language). `onClosed` gets the value
    // handed to back(), or an invalid QVariant after a click outside or Escape.
    static QFrame* showCustomDialog(QWidget* child, double height, ViewModelBase& viewModel, double width,
                                    bool barrierDismissible = true, std::function<void(QVariant)> onClosed = {},
                                    const QString& objectName = QStringLiteral("dialogBox"));
};

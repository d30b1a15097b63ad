#pragma once
#include <QString>
#include <QVariant>
#include <functional>

class QFrame;
class QPushButton;
class QWidget;
class ViewModelBase;

class DialogUtil {
public:
    // The dialogs' look (Theme::dialogBox, Theme::dialogButton): a dark rounded box of
    // width x height design units, and a pill button: "2e3a3d" gives the cancel look,
    // any other colour the "sure" look.
    static QFrame* dialogBox(double width, double height, const QString& objectName = QStringLiteral("dialogBox"));
    static QPushButton* pillButton(const QString& text, const QString& color, const QString& objectName);

    // Confirmation box with "cancel" and "sure". "sure" runs onSure only (which
    // closes the box with back()); "cancel" runs cancelCallback, then closes it; a
    // click outside closes it and runs neither, only `onDismissed` when given.
    static void showDialog(const QString& content, double height, std::function<void()> onSure,
                           const QString& title, ViewModelBase& viewModel, double width,
                           std::function<void()> cancelCallback = {}, bool showCancelButton = true,
                           std::function<void()> onDismissed = {});

    // A frame around the caller's own content. `onClosed` gets the value handed to
    // back(), or an invalid QVariant after a click outside.
    static void showCustomDialog(QWidget* child, double height, ViewModelBase& viewModel, double width,
                                 bool barrierDismissible = true, std::function<void(QVariant)> onClosed = {});
};

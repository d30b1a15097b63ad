#pragma once
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;
class ViewModelBase;

class DialogUtil {
public:
    // Confirmation box with "cancel" and "sure". "sure" runs onSure only (which
    // closes the box with back()); "cancel" runs cancelCallback, then closes it; a
    // click outside closes it and runs neither.
    static void showDialog(const QString& content, double height, std::function<void()> onSure,
                           const QString& title, ViewModelBase& viewModel, double width,
                           std::function<void()> cancelCallback = {}, bool showCancelButton = true);

    // A frame around the caller's own content. `onClosed` gets the value handed to
    // back(), or an invalid QVariant after a click outside.
    static void showCustomDialog(QWidget* child, double height, ViewModelBase& viewModel, double width,
                                 bool barrierDismissible = true, std::function<void(QVariant)> onClosed = {});
};

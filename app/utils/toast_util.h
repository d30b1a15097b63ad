#pragma once
#include <QString>
#include <functional>

class QWidget;

// Short success or error message at the bottom of the window.
class ToastUtil {
public:
    static constexpr int showDelayMs = 1000;
    static constexpr int visibleMs = 1500;

    // Shown 1 s after the call, for 1.5 s; returns at once. `message` is already translated.
    static void showPcToast(QWidget* context, const QString& message, bool showSuccess = false, double width = 300);

    // Sees every toast as it is asked for (tests, logs).
    using Observer = std::function<void(const QString& message, bool success)>;
    static void setObserver(Observer observer);
};

#pragma once
#include "common/utils/user_messages.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Short success or error message at the bottom of the window. Toasts never cover
// each other: one that comes while others show goes above them, and one that finds
// no room waits until a toast has gone. Each shows for its full time.
class ToastUtil {
public:
    static constexpr int showDelayMs = 1000;
    static constexpr int visibleMs = 1500;

    // Shown 1 s after the call, for 1.5 s; returns at once. `message` is already
    // translated; `width` in logical pixels (a longer word widens the toast).
    static void showPcToast(QWidget* context, const QString& message, bool showSuccess = false, double width = 300);

    // The message of a translation key, over the program's window.
    static void errorToast(const QString& key);
    static void successToast(const QString& key);
    // A lower layer's message (UserMessages) as a toast: a key translated, a text as it stands.
    static void show(const UserMessage& message);

    // Sees every toast as it is asked for (tests, logs).
    using Observer = std::function<void(const QString& message, bool success)>;
    static void setObserver(Observer observer);

    // Where a toast of `size` goes in a window of `window` size: centred on `centreX`
    // (kept inside the window), `bottom` above the window's bottom edge, and above any
    // of `shown` it would touch, `gap` apart. None when it would leave the window.
    static std::optional<QRect> place(const QSize& window, const QSize& size, int centreX, const QList<QRect>& shown,
                                      int bottom, int gap);
};

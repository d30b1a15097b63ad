#pragma once
#include "common/utils/cancellation.h"
#include "common/view/theme/theme.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class Clock;
class QWidget;

// Look of the busy overlay, set once by Home.
struct BusyOverlayStyle {
    int indicatorSize = 40;
    QColor indicatorColor = QColor(0x32, 0x9C, 0xFF);
    QColor progressColor = QColor(0x32, 0x9C, 0xFF);
    QColor backgroundColor = Theme::Color::busyBox;
    int radius = 10;
    bool shadow = true;
    QColor textColor = Theme::Color::busyText;
    int fontPx = 14;
    int textBottomGap = 0;  // space below the status text
    QMargins contentPadding = QMargins(20, 15, 20, 15);
    QColor maskColor = Theme::Color::barrier;  // dims the window and takes its clicks
};

// The one busy overlay over the whole window: above dialogs, below toasts. A new
// show replaces what is shown without hiding it (a run over several files keeps
// one overlay up); dismiss hides it. A new fraction or text in the progress
// form already shown is redrawn in place, at most four times a second (the state
// below follows every call at once). Work that can be stopped allows cancel: the
// box shows a "cancel" button, and Escape does the same.
class BusyOverlay {
public:
    static void setStyle(const BusyOverlayStyle& style);
    static const BusyOverlayStyle& style();

    // Ring form with an optional status text (already translated).
    static void show(const QString& status = QString());
    // Progress form: fraction 0..1 and a status text.
    static void showProgress(double fraction, const QString& status = QString());
    // Hides it and forgets the cancel.
    static void dismiss();
    // The clock that spaces the in-place redraws; unset: the system's.
    static void setClock(std::shared_ptr<Clock> clock);
    // Builds and in-place redraws of the current overlay widget (tests).
    static int draws();

    // While it shows, the "cancel" button and Escape call `onCancel` (once).
    static void allowCancel(std::function<void()> onCancel);
    static bool canCancel();
    // What the button and Escape do: calls the cancel and takes the button away.
    static void cancel();
    // Shows the ring form with `status` and a cancel that cancels the answer.
    static Cancellation showCancellable(const QString& status);

    static bool isShowing();
    static bool isProgress();
    static double progress();
    static QString status();
    // The overlay widget while it shows (tests, screenshots).
    static QWidget* widget();
};

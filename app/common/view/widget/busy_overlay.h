#pragma once
#include "common/view/theme/theme.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QString>

class QWidget;

// Look of the busy overlay, set once by Home.
struct BusyOverlayStyle {
    int indicatorSize = 40;
    QColor indicatorColor = QColor(0x32, 0x9C, 0xFF);
    QColor progressColor = QColor(0x32, 0x9C, 0xFF);
    QColor backgroundColor = Qt::white;
    int radius = 10;
    bool shadow = true;
    QColor textColor = Qt::black;
    int fontPx = 14;
    int textBottomGap = 0;  // space below the status text
    QMargins contentPadding = QMargins(20, 15, 20, 15);
    QColor maskColor = Theme::Color::barrier;  // dims the window and takes its clicks
};

// The one busy overlay over the whole window (above dialogs). A new show
// replaces what is shown; dismiss hides it.
class BusyOverlay {
public:
    static void setStyle(const BusyOverlayStyle& style);
    static const BusyOverlayStyle& style();

    // Ring form with an optional status text (already translated).
    static void show(const QString& status = QString());
    // Progress form: fraction 0..1 and a status text.
    static void showProgress(double fraction, const QString& status = QString());
    static void dismiss();

    static bool isShowing();
    static bool isProgress();
    static double progress();
    static QString status();
    // The overlay widget while it shows (tests, screenshots).
    static QWidget* widget();
};

#pragma once
#include <QColor>
#include <QPixmap>

// Small line icons drawn in code, at `size` logical pixels.
namespace Icons {
QPixmap chevronRight(int size, const QColor& color);
QPixmap arrowBack(int size, const QColor& color);
QPixmap gear(int size, const QColor& color);

// Transport and play list row icons.
QPixmap previous(int size, const QColor& color);
QPixmap play(int size, const QColor& color);
QPixmap pause(int size, const QColor& color);
QPixmap next(int size, const QColor& color);
QPixmap video(int size, const QColor& color);
QPixmap playCircle(int size, const QColor& color);
// A circular arrow: read again.
QPixmap refresh(int size, const QColor& color);
// A tick: done.
QPixmap check(int size, const QColor& color);
QPixmap minusBox(int size, const QColor& color);
QPixmap plusBox(int size, const QColor& color);
QPixmap arrowUp(int size, const QColor& color);
QPixmap arrowDown(int size, const QColor& color);
QPixmap trash(int size, const QColor& color);
QPixmap power(int size, const QColor& color);
// A cross: closes a dialog.
QPixmap close(int size, const QColor& color);
// Four corner brackets: shows a video over the whole screen.
QPixmap fullScreen(int size, const QColor& color);

// Opens a named play list.
QPixmap info(int size, const QColor& color);

// Plain plus and minus signs.
QPixmap plus(int size, const QColor& color);
QPixmap minus(int size, const QColor& color);

// The headers of the parameter screen's sections.
QPixmap devices(int size, const QColor& color);        // a monitor with a phone before it
QPixmap lightMode(int size, const QColor& color);      // a sun
QPixmap volumeUp(int size, const QColor& color);       // a loudspeaker with two waves
QPixmap controlCamera(int size, const QColor& color);  // a ring with four outward arrow heads
QPixmap timer(int size, const QColor& color);          // a stopwatch
QPixmap screenshotMonitor(int size, const QColor& color);  // a monitor with two crop corners
QPixmap networkCheck(int size, const QColor& color);   // a Wi-Fi fan with a tick
QPixmap wifiCalling(int size, const QColor& color);    // a handset with waves
QPixmap cropRotate(int size, const QColor& color);     // a crop frame with a turning arrow
QPixmap bluetooth(int size, const QColor& color);
QPixmap bedtime(int size, const QColor& color);        // a crescent moon

// A circular arrow: tries again.
QPixmap retry(int size, const QColor& color);
// A pennant on a pole: marks the host display.
QPixmap flag(int size, const QColor& color);
}  // namespace Icons

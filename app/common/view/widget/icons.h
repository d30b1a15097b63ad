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
QPixmap minusBox(int size, const QColor& color);
QPixmap plusBox(int size, const QColor& color);
QPixmap arrowUp(int size, const QColor& color);
QPixmap arrowDown(int size, const QColor& color);
QPixmap trash(int size, const QColor& color);
QPixmap power(int size, const QColor& color);
// A cross: closes a dialog.
QPixmap close(int size, const QColor& color);

// Opens a named play list.
QPixmap info(int size, const QColor& color);
// A circular arrow: tries again.
QPixmap retry(int size, const QColor& color);
// A pennant on a pole: marks the host display.
QPixmap flag(int size, const QColor& color);
}  // namespace Icons

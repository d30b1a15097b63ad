#pragma once
#include <QColor>
#include <QPixmap>

// Small line icons drawn in code, at `size` logical pixels.
namespace Icons {
QPixmap chevronRight(int size, const QColor& color);
QPixmap arrowBack(int size, const QColor& color);
QPixmap gear(int size, const QColor& color);
}

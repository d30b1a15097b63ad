#pragma once
#include <QColor>

// The colours of the union grids: the two layers and the names on them.
namespace UnionColors {
inline constexpr QColor front{0x80, 0xD8, 0xFF};
inline constexpr QColor back{0x75, 0x75, 0x75};
inline constexpr QColor name{0xFF, 0xFF, 0xFF};
}  // namespace UnionColors

#pragma once
#include "pages/union/union_view_model.h"

#include <QList>
#include <QString>
#include <functional>

// One entry of a drop-down menu of the union's main view: its text key and what it
// starts (the menus are closed first). An action that is not there yet is empty:
// its entry only closes the menus.
struct UnionMenuItem {
    QString key;
    std::function<void(UnionViewModel& vm)> action;
};

// The four menus, each under the main view's button of the same menu.
namespace UnionMenus {
inline constexpr double entryHeight = 30;  // design units: a menu is 30 per entry high
// From the button's top to the menu's top: the buttons are 40 high, so the menu
// starts just under its button's lower edge.
inline constexpr double belowButton = 45;
inline constexpr double sideMargin = 10;   // beside the widest entry

const QList<UnionMenu>& all();
// The entries of `menu`, top to bottom.
const QList<UnionMenuItem>& items(UnionMenu menu);
// The text key of the button that opens `menu`.
QString buttonKey(UnionMenu menu);
// Where a menu `menuWidth` wide goes under its button: (left, top) in the window's
// coordinates (logical pixels, like the button's anchor), centred under the button
// but kept inside a window `windowWidth` wide.
QPointF placement(const UnionMenuEntry& entry, double menuWidth, double windowWidth);
}  // namespace UnionMenus

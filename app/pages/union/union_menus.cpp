/*
 * Holds the fixed tables behind the drop-down menus: which entries each has, what they start,
 * which button opens them and where the box goes. UnionMenuLayer draws from these tables, and an
 * entry is identified by its menu and its index in the list.
 */
#include "pages/union/union_menus.h"

#include "pages/union/union_mask_action.h"
#include "pages/union/union_reset_action.h"
#include "utils/screen_util.h"

#include <QPointF>
#include <algorithm>

namespace UnionMenus {

namespace {
// The mask and reset actions need shared ownership of the view model, while a menu action gets
// only a reference. The view model must therefore already be owned by a shared pointer; otherwise
// shared_from_this throws.
std::shared_ptr<UnionViewModel> shared(UnionViewModel& vm) {
    return std::static_pointer_cast<UnionViewModel>(vm.shared_from_this());
}
}  // namespace

const QList<UnionMenu>& all() {
    static const QList<UnionMenu> menus{UnionMenu::upload, UnionMenu::background, UnionMenu::screenCorrect,
                                        UnionMenu::mask};
    return menus;
}

// The lists are static, so the returned reference stays valid for callers that keep it.
const QList<UnionMenuItem>& items(UnionMenu menu) {
    // The entries of each menu, in the order shown.
    static const QList<UnionMenuItem> upload{{"cutUpload", [](UnionViewModel& vm) { vm._cutAddVideo(); }},
                                             {"uploadVideo", [](UnionViewModel& vm) { vm._uploadVideo(); }}};
    static const QList<UnionMenuItem> background{
        {"openPureWhite", [](UnionViewModel& vm) { vm.setPureWhiteBg(true); }},
        {"closePureWhite", [](UnionViewModel& vm) { vm.setPureWhiteBg(false); }}};
    static const QList<UnionMenuItem> screenCorrect{
        {"oneKeyReset", [](UnionViewModel& vm) { UnionResetAction::start(shared(vm)); }},
        {"ucp", [](UnionViewModel& vm) { vm.uploadCorrectPicture(); }},
        {"dcp", [](UnionViewModel& vm) { vm.deleteCorrectPicture(); }}};
    static const QList<UnionMenuItem> mask{
        {"maskSetting", [](UnionViewModel& vm) { UnionMaskAction::maskSetting(shared(vm)); }},
        {"closeMask", [](UnionViewModel& vm) { UnionMaskAction::closeMask(shared(vm)); }}};
    switch (menu) {
    case UnionMenu::upload: return upload;
    case UnionMenu::background: return background;
    case UnionMenu::screenCorrect: return screenCorrect;
    // The mask case leaves the switch, so the return below also covers any value outside the enum.
    case UnionMenu::mask: break;
    }
    return mask;
}

QString buttonKey(UnionMenu menu) {
    switch (menu) {
    // One entry of this menu has the same key; different prefixes keep the object names of button
    // and entry apart.
    case UnionMenu::upload: return QStringLiteral("uploadVideo");
    case UnionMenu::background: return QStringLiteral("setBg");
    case UnionMenu::screenCorrect: return QStringLiteral("screenCorrect");
    case UnionMenu::mask: break;
    }
    return QStringLiteral("mask");
}

QPointF placement(const UnionMenuEntry& entry, double menuWidth, double windowWidth) {
    // Half the difference in width is moved to the left. A 160 wide menu under a 100 wide button
    // at x 20 would start at -10 and is held at 0; at x 900 in a 1000 wide window it would start
    // at 870 and is held at 840. The inner max keeps the upper bound from falling below 0 when the
    // menu is wider than the window, as std::clamp requires.
    const double centred = entry.buttonX - (menuWidth - entry.buttonWidth) / 2;
    return {std::clamp(centred, 0.0, std::max(0.0, windowWidth - menuWidth)), entry.buttonY + ScreenUtil::w(belowButton)};
}

}  // namespace UnionMenus

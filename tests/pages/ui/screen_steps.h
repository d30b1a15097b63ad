#pragma once
// Steps the ui tests take on Home to bring a screen up.
#include "common/view/widget/expanded_tile.h"
#include "pages/home/home_view_model.h"
#include "pages/paramsConfig/params_config_page.h"
#include "pages/playList/play_list_support.h"

#include <gtest/gtest.h>

namespace testing_support {

// Waits until no menu group or section below `top` is opening or closing.
inline bool tilesSettled(QWidget* top) {
    return waitUntil([top] {
        for (ExpandedTile* t : top->findChildren<ExpandedTile*>())
            if (t->isAnimating()) return false;
        return true;
    });
}

// Opens, from Home, the parameter page of the display Home holds, once the page has
// read it, with every section open.
inline void openParams(QWidget* root, HomeViewModel& home, playlist_test::Screen& display) {
    home.gotoParamsConfigPage();
    ParamsConfigPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = nullptr;
        for (QWidget* w : root->findChildren<QWidget*>("paramsConfigPage")) {
            auto* p = dynamic_cast<ParamsConfigPage*>(w);
            if (p && p->isVisible() && p->hasState()) page = p;
        }
        return page && display.device->pendingCommands().isEmpty() && display.device->waitingRequests() == 0 &&
               !page->viewModel().isRefreshingDevice.value();
    }, 10000));
    for (ExpandedTile* t : page->findChildren<ExpandedTile*>())
        if (!t->isExpanded()) t->controller()->toggle();
    ASSERT_TRUE(tilesSettled(page));
    turn();
}

}  // namespace testing_support

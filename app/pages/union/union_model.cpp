/*
 * Passes the search to `searcher` when one is set, otherwise to the device manager.
 */
#include "pages/union/union_model.h"

#include "device/device_manager.h"

#include <memory>

void UnionModel::searchNetDevice(SearchDone done) {
    // Shared by all copies of the callback, so later answers are dropped.
    auto answered = std::make_shared<bool>(false);
    SearchDone once = [answered, done](const QList<DeviceInfo>& found) {
        if (*answered) return;
        *answered = true;
        if (done) done(found);
    };
    if (searcher) searcher(once);
    else DeviceManager::instance().searchNetDevice(once, [](int) {});
}

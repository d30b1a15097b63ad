#include "pages/union/union_model.h"

#include <memory>

void UnionModel::searchNetDevice(SearchDone done) {
    auto answered = std::make_shared<bool>(false);
    SearchDone once = [answered, done](const QList<DeviceInfo>& found) {
        if (*answered) return;
        *answered = true;
        if (done) done(found);
    };
    if (searcher) searcher(once);
    else CommonModel::searchNetDevice(once, [](int) {});
}

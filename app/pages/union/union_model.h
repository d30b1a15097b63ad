#pragma once
#include "model/device_info.h"
#include "mvvm/common_model.h"

#include <QList>
#include <functional>

// The union screens' access to the displays: every CommonModel operation, and the
// network search of the address update and the editor.
class UnionModel : public CommonModel {
public:
    using SearchDone = std::function<void(const QList<DeviceInfo>& found)>;
    using Searcher = std::function<void(SearchDone done)>;

    // The network search (progress is not shown); tests may put their own in its place.
    Searcher searcher;

    // Calls `done` exactly once with a copy of the displays found.
    void searchNetDevice(SearchDone done);
};

#pragma once
#include "pages/union/union_data_model.h"

#include <functional>
#include <memory>

class CommonModel;
class UnionViewModel;

// What the mask actions and the one-key reset check before they touch any display.
namespace UnionPasswordCheck {

// Whether a password is kept for every display of `cells`, under the name and the
// address its login reads. Every display is asked first; `done` comes once, after
// the last answer.
void allStored(CommonModel& model, const QList<UnionCell>& cells, std::function<void(bool allStored)> done);

// Closes the menus, then runs `go` with the open layout once every one of its
// displays has a password kept. A layout without displays gives "completeScInfo" and
// one display without a password "setDevicePassword"; then nothing is sent.
void beforeAction(const std::shared_ptr<UnionViewModel>& vm, std::function<void(const UnionDataModel& layout)> go);

}  // namespace UnionPasswordCheck

#pragma once
#include "tasks/union_data_model.h"

#include <functional>
#include <memory>

class CommonModel;
class UnionViewModel;

// What the mask actions and the one-key reset check before they touch any display.
namespace UnionPasswordCheck {

// The displays of `cells` (the first cell of each, in cell order) whose login needs a
// password and has none kept under the name and the address it reads. Every display
// is asked first; `done` comes once, after the last answer.
void missing(CommonModel& model, const QList<UnionCell>& cells,
             std::function<void(const QList<UnionCell>& missing)> done);

// Logs in to each of `displays` in turn; each login asks for its password through the
// password prompt, and a password the display takes is kept. A refused one is said
// and asked for again. `done(true)` once every display is in; `done(false)` when one
// was cancelled ("setDevicePassword") or could not be reached ("connectFail"): the
// displays after it are not asked.
void askInTurn(const std::shared_ptr<UnionViewModel>& vm, QList<UnionCell> displays,
               std::function<void(bool allIn)> done);

// Closes the menus, then runs `go` with the open layout once every one of its
// displays has a password kept, asking for the missing ones first. A layout without
// displays gives "completeScInfo"; a cancelled or failed login leaves the action
// undone and nothing sent.
void beforeAction(const std::shared_ptr<UnionViewModel>& vm, std::function<void(const UnionDataModel& layout)> go);

}  // namespace UnionPasswordCheck

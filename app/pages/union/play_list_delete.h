#pragma once
#include "model/play_list_item.h"
#include "tasks/display_step_report.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CommonModel;
class HoloDevice;

// Deleting one item of a display's current play list so that a retry never deletes a
// second one. Each attempt reads the list first. The first attempt picks its item and
// deletes it by its place; an attempt that does not learn the outcome (a lost reply)
// leaves that item as pending. A retry deletes again only while the pending item's
// name is still at its place; otherwise the first delete went through and the row is
// done.
namespace PlayListDelete {

// An item of the list by its place and its name there.
struct Target {
    int index = -1;
    QString fileName;
};

// The item to delete in the list as read; nothing fails the attempt (nothing sent).
using Choose = std::function<std::optional<Target>(const QList<PlayListItem>& list)>;
// The item at `index` (by its place alone when the list is shorter).
Choose atIndex(int index);

// Per display name, the item a delete was sent for without a confirmed outcome. One
// table per run, shared by the attempts of every display.
using Pending = std::shared_ptr<QHash<QString, Target>>;
Pending newPending();

// One attempt on `device`: read the list (then `readPercent`, when given), delete,
// 100 and success on a confirmed delete; failure leaves the percent where it is.
void run(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<HoloDevice>& device,
         const Pending& pending, const Choose& choose, const DisplayStepReport& report,
         std::optional<int> readPercent = std::nullopt);

}  // namespace PlayListDelete

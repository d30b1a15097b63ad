/*
 * Chains a read of the list, the choice of an item and its deletion, each started by the answer
 * before. The shared table carries the chosen item from one attempt to the next: it is entered
 * before the delete is sent and removed once the delete is known to have worked. Every path ends
 * in one result.
 */
#include "pages/union/play_list_delete.h"

#include "device/holo_device.h"
#include "mvvm/common_model.h"

namespace PlayListDelete {

namespace {
// Place and name must both match. After "b" is deleted at place 1 of a, b, c, that place holds
// "c", so "b" counts as gone.
bool stillListed(const QList<PlayListItem>& list, const Target& target) {
    return target.index >= 0 && target.index < list.size() && list.at(target.index).fileName == target.fileName;
}

void done(const DisplayStepReport& report) {
    report.progress(100);
    report.result(true);
}
}  // namespace

Choose atIndex(int index) {
    return [index](const QList<PlayListItem>& list) -> std::optional<Target> {
        return Target{index, index >= 0 && index < list.size() ? list.at(index).fileName : QString()};
    };
}

Pending newPending() { return std::make_shared<QHash<QString, Target>>(); }

void run(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<HoloDevice>& device,
         const Pending& pending, const Choose& choose, const DisplayStepReport& report,
         std::optional<int> readPercent) {
    if (!model || !device || !pending) return report.result(false);
    const QString name = device->name;
    model->readDevicePlayList(
        [model, device, pending, choose, report, readPercent, name](const ResponseModel<QList<PlayListItem>>& r) {
            if (!r.isSuccess() || !r.data) return report.result(false);
            if (readPercent) report.progress(*readPercent);
            std::optional<Target> target;
            if (const auto earlier = pending->constFind(name); earlier != pending->cend()) {
                // An earlier delete may have gone through with its reply lost.
                if (!stillListed(*r.data, *earlier)) {
                    pending->remove(name);
                    return done(report);
                }
                target = *earlier;
            } else {
                target = choose(*r.data);
                if (!target) return report.result(false);
            }
            // A cancel may have come during the read. Checking before the insert leaves no new
            // entry for a delete that was never sent.
            if (report.cancelled()) return report.result(false);
            pending->insert(name, *target);
            model->deleteVideo(
                target->index,
                [pending, report, name](const ResponseModel<bool>& deleted) {
                    // The entry stays on failure, since the display may have deleted the item all
                    // the same; the next attempt compares it with a fresh list.
                    if (!deleted.isSuccess()) return report.result(false);
                    pending->remove(name);
                    done(report);
                },
                device);
        },
        device);
}

}  // namespace PlayListDelete

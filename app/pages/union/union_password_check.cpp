/*
 * Guards actions on the open layout: beforeAction() refuses an empty layout and lets allStored()
 * ask about each cell's password before the action runs. The answers share one counter, and the
 * last of them decides. A refusal ends in a toast.
 */
#include "pages/union/union_password_check.h"

#include "common/translation/string_extension.h"
#include "config/global_config.h"
#include "pages/union/union_view_model.h"
#include "utils/toast_util.h"

#include <QWidget>

namespace UnionPasswordCheck {

void allStored(CommonModel& model, const QList<UnionCell>& cells, std::function<void(bool allStored)> done) {
    struct Tally {
        qsizetype left = 0;
        bool all = true;
        std::function<void(bool)> done;
    };
    // The count is complete before the first question, so an answer that comes at once cannot end
    // the tally early: with three cells it leaves 2.
    auto tally = std::make_shared<Tally>(Tally{cells.size(), true, std::move(done)});
    if (cells.isEmpty()) {
        if (tally->done) tally->done(true);
        return;
    }
    for (const UnionCell& cell : cells) {
        model.hasStoredPassword(
            [tally](bool stored) {
                tally->all = tally->all && stored;
                if (--tally->left == 0 && tally->done) tally->done(tally->all);
            },
            DeviceProgressRun::plainDevice(cell));
    }
}

void beforeAction(const std::shared_ptr<UnionViewModel>& vm, std::function<void(const UnionDataModel& layout)> go) {
    vm->clearAllEntries();
    // A copy, so the action gets the layout that was checked even if another is opened while
    // answers are pending.
    const UnionDataModel layout = vm->currentUnionDataModel.value();
    const auto toast = [](const char* key) {
        ToastUtil::showPcToast(GlobalConfig::rootContext, StringExtension::tr(QString::fromLatin1(key)));
    };
    // allStored() answers true for no cells, so this case has to stop here.
    if (layout.cells.isEmpty()) {
        toast("completeScInfo");
        return;
    }
    allStored(vm->model(), layout.cells, [layout, go = std::move(go), toast](bool all) {
        if (!all) {
            toast("setDevicePassword");
            return;
        }
        go(layout);
    });
}

}  // namespace UnionPasswordCheck

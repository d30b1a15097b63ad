#include "pages/union/union_password_check.h"

#include "common/translation/string_extension.h"
#include "config/global_config.h"
#include "device/holo_device.h"
#include "pages/union/union_view_model.h"
#include "utils/toast_util.h"

#include <QWidget>

namespace UnionPasswordCheck {

namespace {
void toast(const char* key) {
    ToastUtil::showPcToast(GlobalConfig::rootContext, StringExtension::tr(QString::fromLatin1(key)));
}
}  // namespace

void missing(CommonModel& model, const QList<UnionCell>& cells, std::function<void(const QList<UnionCell>&)> done) {
    struct Tally {
        QList<UnionCell> displays;
        QList<bool> kept;
        qsizetype left = 0;
        std::function<void(const QList<UnionCell>&)> done;
    };
    auto tally = std::make_shared<Tally>();
    tally->displays = DeviceProgressRun::firstCellOfEachDisplay(cells);
    tally->kept = QList<bool>(tally->displays.size(), true);
    tally->left = tally->displays.size();
    tally->done = std::move(done);
    const auto finish = [tally] {
        QList<UnionCell> without;
        for (qsizetype i = 0; i < tally->displays.size(); ++i)
            if (!tally->kept[i]) without.append(tally->displays[i]);
        if (tally->done) tally->done(without);
    };
    if (tally->left == 0) {
        finish();
        return;
    }
    for (qsizetype i = 0; i < tally->displays.size(); ++i) {
        const DeviceProgressRun::Device device = DeviceProgressRun::plainDevice(tally->displays[i]);
        // A display reached without a login blocks nothing; it still answers in turn.
        const bool needs = model.needsPassword(device);
        model.hasStoredPassword(
            [tally, i, needs, finish](bool stored) {
                tally->kept[i] = stored || !needs;
                if (--tally->left == 0) finish();
            },
            device);
    }
}

void askInTurn(const std::shared_ptr<UnionViewModel>& vm, QList<UnionCell> displays, std::function<void(bool)> done) {
    if (displays.isEmpty()) {
        if (done) done(true);
        return;
    }
    const DeviceProgressRun::Device device = DeviceProgressRun::plainDevice(displays.first());
    vm->model().connectDevice(
        [vm, device, displays = std::move(displays), done = std::move(done)](int code) mutable {
            switch (code) {
            case HoloDevice::connected: displays.removeFirst(); break;
            case HoloDevice::loginRefused: toast("passwordError"); break;
            default:
                // Cancelled: the action needs that password, so it stays undone.
                toast(device->connectFailure() == FailReason::cancelled ? "setDevicePassword" : "connectFail");
                if (done) done(false);
                return;
            }
            askInTurn(vm, std::move(displays), std::move(done));
        },
        device);
}

void beforeAction(const std::shared_ptr<UnionViewModel>& vm, std::function<void(const UnionDataModel& layout)> go) {
    vm->clearAllEntries();
    const UnionDataModel layout = vm->currentUnionDataModel.value();
    if (layout.cells.isEmpty()) {
        toast("completeScInfo");
        return;
    }
    missing(vm->model(), layout.cells, [vm, layout, go = std::move(go)](const QList<UnionCell>& without) {
        askInTurn(vm, without, [layout, go](bool allIn) {
            if (allIn) go(layout);
        });
    });
}

}  // namespace UnionPasswordCheck

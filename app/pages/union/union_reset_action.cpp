#include "pages/union/union_reset_action.h"

#include "common/translation/string_extension.h"
#include "common/view/widget/busy_overlay.h"
#include "config/global_config.h"
#include "device/holo_device.h"
#include "pages/union/union_mask_row.h"
#include "pages/union/union_password_check.h"
#include "pages/union/union_view_model.h"
#include "utils/toast_util.h"

#include <QWidget>

namespace {
using S = StringExtension;
using Device = UnionResetAction::Device;
using Report = DeviceProgressRun::Report;

constexpr int xCentred = 25;  // then 50 with y, and the full mask fills the rest of the row
}  // namespace

UnionResetAction::UnionResetAction(Key, std::shared_ptr<UnionViewModel> vm) : _vm(std::move(vm)) {}

std::shared_ptr<UnionResetAction> UnionResetAction::start(const std::shared_ptr<UnionViewModel>& vm) {
    // Key is private, so other code comes through start(), while make_shared can still call the
    // public constructor.
    auto action = std::make_shared<UnionResetAction>(Key{}, vm);
    UnionPasswordCheck::beforeAction(vm, [action](const UnionDataModel& layout) { action->_stopMaster(layout); });
    return action;
}

UnionResetAction::Device UnionResetAction::_masterDevice() const {
    return DeviceProgressRun::networkDevice(_master);
}

void UnionResetAction::_stopMaster(const UnionDataModel& layout) {
    if (!_vm->masterDevice) {
        ToastUtil::showPcToast(GlobalConfig::rootContext, S::tr(QStringLiteral("executeFailed")));
        return;
    }
    // The action keeps its own copies, so a later change in the view model alters neither the
    // names it counts nor the master it restarts.
    _layout = layout;
    _master = *_vm->masterDevice;
    // A set, so a display used in several cells counts once, as it does in _finishedNames.
    for (const UnionCell& cell : _layout.cells) _names.insert(cell.device.wifiName);
    BusyOverlay::show(S::tr(QStringLiteral("loading")));
    auto self = shared_from_this();
    _vm->model().deviceRun(
        false,
        [self](const ResponseModel<bool>& r) {
            // Dismissed before the result is checked, so the overlay goes away after a refusal
            // too.
            BusyOverlay::dismiss();
            if (!r.isSuccess()) {
                ToastUtil::showPcToast(GlobalConfig::rootContext, S::tr(QStringLiteral("executeFailed")));
                return;
            }
            self->_vm->setDeviceRun(false);
            self->_resetAll();
        },
        _masterDevice());
}

void UnionResetAction::_resetAll() {
    auto self = shared_from_this();
    DeviceProgressRun::Options options;
    options.titleKey = QStringLiteral("oneKeyReset");
    options.retryPercent = 0;
    options.makeDevice = [self](const UnionCell& cell) {
        return DeviceProgressRun::networkDevice(cell.device, self->_layout.isTop(cell.position));
    };
    options.step = [self](const Device& device, const Report& report) { self->_reset(device, report); };
    // Held weakly, because the run's options capture this action and a strong pointer back would
    // keep both alive.
    _run = _vm->showDeviceProgressDialog(std::move(options));
}

void UnionResetAction::_reset(const Device& device, const Report& report) {
    auto self = shared_from_this();
    _centre(&CommonModel::moveX, xCentred, device, report, [self, device, report] {
        // A row shows 25 after x and UnionMaskRow::from after y; a refused x ends the row, and y
        // is not sent.
        self->_centre(&CommonModel::moveY, UnionMaskRow::from, device, report, [self, device, report] {
            const QString name = device->name;
            UnionMaskRow::run(
                self->_vm->model(), &CommonModel::setFullMask, device, report, self->_failedCodes.value(name),
                [self, name](const QList<int>& failed) { self->_failedCodes.insert(name, failed); },
                [self, name] { self->_finished(name); });
        });
    });
}

void UnionResetAction::_centre(Axis axis, int percent, const Device& device, const Report& report,
                               std::function<void()> next) {
    if (report.cancelled()) return report.setResult(false);
    (_vm->model().*axis)(
        centre,
        [report, percent, next = std::move(next)](const ResponseModel<bool>& r) {
            if (!r.isSuccess() || report.cancelled()) {  // a cancelled run sends nothing more
                report.setResult(false);
                return;
            }
            report.setProgress(percent);
            next();
        },
        device);
}

void UnionResetAction::_finished(const QString& name) {
    _finishedNames.insert(name);
    // With three displays the master waits for three different names; one that failed holds it
    // back until its retry succeeds.
    if (_finishedNames.size() != _names.size()) return;
    auto vm = _vm;
    // A refusal leaves the master stopped; its run switch can still start it.
    vm->model().deviceRun(
        true,
        [vm](const ResponseModel<bool>& r) {
            if (r.isSuccess()) vm->setDeviceRun(true);
        },
        _masterDevice());
}

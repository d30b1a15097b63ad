/*
 * Runs the two mask actions, each starting only after the password check calls back. Switching off
 * goes straight to the progress dialog. Setting first reads the offsets of all displays at once,
 * counts the answers, and only when every one has succeeded builds the prepared display objects
 * and opens the dialog. The action keeps the readings, the prepared objects and the failed codes
 * between these steps, and callbacks hold it by shared pointer so it outlives the caller's
 * interest in it.
 */
#include "pages/union/union_mask_action.h"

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
using Device = UnionMaskAction::Device;
using Report = DeviceProgressRun::Report;
}  // namespace

// Later steps call shared_from_this, so an action must be owned by a shared pointer, as both
// starters below arrange with make_shared.
UnionMaskAction::UnionMaskAction(Key, std::shared_ptr<UnionViewModel> vm) : _vm(std::move(vm)) {}

std::shared_ptr<UnionMaskAction> UnionMaskAction::closeMask(const std::shared_ptr<UnionViewModel>& vm) {
    auto action = std::make_shared<UnionMaskAction>(Key{}, vm);
    // The callback holds the action, because the menu entry that starts it drops the returned
    // pointer at once.
    UnionPasswordCheck::beforeAction(vm, [action](const UnionDataModel&) { action->_closeMask(); });
    return action;
}

std::shared_ptr<UnionMaskAction> UnionMaskAction::maskSetting(const std::shared_ptr<UnionViewModel>& vm) {
    auto action = std::make_shared<UnionMaskAction>(Key{}, vm);
    UnionPasswordCheck::beforeAction(vm, [action](const UnionDataModel& layout) { action->_read(layout); });
    return action;
}

// The step captures the view model and not the action, as switching off needs none of the action's
// stored readings.
void UnionMaskAction::_closeMask() {
    auto vm = _vm;
    DeviceProgressRun::Options options;
    options.titleKey = QStringLiteral("closeMask");
    options.retryPercent = 0;
    options.step = [vm](const Device& device, const Report& report) {
        vm->model().setMaskMode(
            0,
            [report](const ResponseModel<bool>& r) {
                if (r.isSuccess()) report.setProgress(100);
                else report.setResult(false);
            },
            device);
    };
    _run = vm->showDeviceProgressDialog(std::move(options));
}

void UnionMaskAction::_read(const UnionDataModel& layout) {
    _layout = layout;
    // Filled before the first request goes out, so even an answer that arrives at once is counted
    // against the full number of displays.
    _displays = DeviceProgressRun::firstCellOfEachDisplay(layout.cells);
    BusyOverlay::show(S::tr(QStringLiteral("loading")));
    auto self = shared_from_this();
    for (const UnionCell& cell : _displays) {
        const Device device = DeviceProgressRun::plainDevice(cell);
        _vm->model().readMaskConfig(
            [self, device](const ResponseModel<DeviceMaskConfigModel>& r) { self->_readAnswered(device, r); }, device);
    }
}

// Counts failures as well as successes, so the wait ends once every display has answered. With
// three displays and one failure, the count reaches 3 but only 2 are stored: the toast shows and
// nothing is programmed, since a missing offset would spoil the neighbours' masks too.
void UnionMaskAction::_readAnswered(const Device& device, const ResponseModel<DeviceMaskConfigModel>& response) {
    ++_readCount;
    if (response.isSuccess() && response.data) {
        device->moveX = response.data->moveX;
        device->moveY = response.data->moveY;
        _readDevices.insert(device->name, device);
    }
    if (_readCount < _displays.size()) return;
    BusyOverlay::dismiss();
    if (_readDevices.size() < _displays.size()) {
        ToastUtil::showPcToast(GlobalConfig::rootContext, S::tr(QStringLiteral("dataAqFailed")));
        return;
    }
    _program();
}

QList<Device> UnionMaskAction::prepare(const UnionDataModel& layout, const QHash<QString, Device>& read) {
    // Finds the display at a position and then its reading by name; either one missing gives null.
    const auto readAt = [&layout, &read](int row, int column) -> Device {
        const DeviceInfo* info = layout.deviceAt({row, column});
        return info ? read.value(info->wifiName) : nullptr;
    };
    QList<Device> prepared;
    for (const UnionCell& cell : layout.cells) {
        const int row = cell.position.row;
        const int column = cell.position.column;
        const Device d = DeviceProgressRun::networkDevice(cell.device, layout.isTop(cell.position));
        if (const Device own = read.value(cell.device.wifiName)) {
            d->moveX = own->moveX;
            d->moveY = own->moveY;
        }
        // Positions count from 1. In a 2 x 2 layout the cell at row 1, column 1 gets only a right
        // neighbour (1, 2) and a bottom one (2, 1). The upper bounds on the left and top checks
        // keep a cell outside the grid from taking neighbours on those sides.
        if (column > 1 && column <= layout.columns) d->leftDevice = readAt(row, column - 1);
        if (column < layout.columns) d->rightDevice = readAt(row, column + 1);
        if (row < layout.rows) d->bottomDevice = readAt(row + 1, column);
        if (row > 1 && row <= layout.rows) d->topDevice = readAt(row - 1, column);
        prepared.append(d);
    }
    return prepared;
}

Device UnionMaskAction::_prepared(const UnionCell& cell) const {
    // The first match wins, so a display that fills several cells is programmed with its first
    // cell's layer and neighbours.
    for (const Device& d : _preparedDevices) {
        if (d->name == cell.device.wifiName) return d;
    }
    return DeviceProgressRun::plainDevice(cell);
}

void UnionMaskAction::_program() {
    _preparedDevices = prepare(_layout, _readDevices);
    auto self = shared_from_this();
    DeviceProgressRun::Options options;
    options.titleKey = QStringLiteral("maskSetting");
    options.retryPercent = 0;
    options.makeDevice = [self](const UnionCell& cell) { return self->_prepared(cell); };
    options.step = [self](const Device& device, const Report& report) { self->_setMask(device, report); };
    _run = _vm->showDeviceProgressDialog(std::move(options));
}

void UnionMaskAction::_setMask(const Device& device, const Report& report) {
    auto self = shared_from_this();
    const QString name = device->name;
    // On the first run no codes are stored for the name, so the list is empty and the whole layer
    // is sent. A failure stores its codes here, and the row's next run picks them up.
    UnionMaskRow::run(_vm->model(), &CommonModel::setMask, device, report, _failedCommands.value(name),
                      [self, name](const QList<int>& failed) { self->_failedCommands.insert(name, failed); });
}

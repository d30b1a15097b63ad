/*
 * Sends a display's mask settings as one run in two batches and reports a single result. setMask
 * and setFullMask choose the side masks, runPlan builds the plan, and start sends the first batch
 * and schedules the second. Replies come back through _answered, which counts them up to the
 * expected total and then calls _finish. The callbacks given to the setters, the delay and the
 * timer hold a shared pointer to the run, which keeps it alive without an outside owner. Runs on
 * one connection share a count that governs isSettingMask.
 */
#include "mvvm/mask_sequence.h"

#include "common/utils/delay_scheduler.h"
#include "common/utils/guarded_call.h"
#include "device/device_manager.h"
#include "device/holo_device.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>
#include <vector>

namespace {

using Device = CommonModel::Device;
using Setter = void (CommonModel::*)(int, CommonModel::BoolCallback, const Device&);

// An unknown code yields nullptr, which _send turns into a badArgument answer, so the count still
// reaches its total.
Setter setterOf(int code) {
    switch (code) {
    case MaskGeometry::modeCode: return &CommonModel::setMaskMode;
    case MaskGeometry::innerDiameterCode: return &CommonModel::setInnerDiameterLength;
    case MaskGeometry::blurCode: return &CommonModel::setBlurLength;
    case MaskGeometry::rightAngleCode: return &CommonModel::setRightMaskAngle;
    case MaskGeometry::rightDistanceCode: return &CommonModel::setRightMaskDistance;
    case MaskGeometry::topAngleCode: return &CommonModel::setTopMaskAngle;
    case MaskGeometry::topDistanceCode: return &CommonModel::setTopMaskDistance;
    case MaskGeometry::leftAngleCode: return &CommonModel::setLeftMaskAngle;
    case MaskGeometry::leftDistanceCode: return &CommonModel::setLeftMaskDistance;
    case MaskGeometry::bottomAngleCode: return &CommonModel::setBottomMaskAngle;
    case MaskGeometry::bottomDistanceCode: return &CommonModel::setBottomMaskDistance;
    default: return nullptr;
    }
}

// Runs per connection: the long silence is held until the last run on it has ended,
// so a run that ends first does not cut the other's replies short.
std::vector<std::pair<std::weak_ptr<HoloDevice>, int>>& holds() {
    static std::vector<std::pair<std::weak_ptr<HoloDevice>, int>> list;
    return list;
}

void hold(const std::shared_ptr<HoloDevice>& connection) {
    auto& list = holds();
    // Expired connections are cleared on each new hold, so the list does not grow with entries
    // that can no longer be locked.
    std::erase_if(list, [](const auto& entry) { return entry.first.expired(); });
    connection->isSettingMask = true;
    for (auto& [held, runs] : list) {
        if (held.lock() == connection) {
            ++runs;
            return;
        }
    }
    list.emplace_back(connection, 1);
}

// Pairs with one hold. With two runs the count goes from 2 to 1 and the flag stays set; the second
// release erases the entry and clears the flag.
void release(const std::shared_ptr<HoloDevice>& connection) {
    auto& list = holds();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first.lock() != connection) continue;
        if (--it->second > 0) return;
        list.erase(it);
        break;
    }
    connection->isSettingMask = false;
}

MaskGeometry::Offset offsetOf(const HoloDevice& device) { return {device.moveX, device.moveY}; }

std::optional<MaskGeometry::Offset> offsetOf(const std::weak_ptr<HoloDevice>& neighbour) {
    if (const auto n = neighbour.lock()) return offsetOf(*n);
    return std::nullopt;
}

void runPlan(const Device& device, const MaskGeometry::SideMasks& sides, const QList<int>& commands,
             CommonModel::MaskResult onResult, CommonModel::MaskProgress onProgress, const Cancellation& cancel) {
    // A null device counts as the back layer with inner diameter 0, so a plan is built before
    // start looks for the connection.
    const bool front = device && device->isTop;
    const int inner = device ? MaskGeometry::innerDiameter(device->name, front) : 0;
    MaskSequence::start(device, MaskGeometry::plan(front, inner, sides, commands), std::move(onResult),
                        std::move(onProgress), cancel);
}

}  // namespace

void CommonModel::setMask(const Device& device, MaskResult onResult, MaskProgress onProgress,
                          const QList<int>& commands, const Cancellation& cancel) {
    MaskGeometry::SideMasks sides;
    // A front display keeps the default sides, as its plan has no side commands.
    if (device && !device->isTop) {
        MaskGeometry::Neighbours n;
        n.top = offsetOf(device->topDevice);
        n.bottom = offsetOf(device->bottomDevice);
        n.left = offsetOf(device->leftDevice);
        n.right = offsetOf(device->rightDevice);
        sides = MaskGeometry::fromNeighbours(device->name, offsetOf(*device), n);
    }
    runPlan(device, sides, commands, std::move(onResult), std::move(onProgress), cancel);
}

void CommonModel::setFullMask(const Device& device, MaskResult onResult, MaskProgress onProgress,
                              const QList<int>& commands, const Cancellation& cancel) {
    runPlan(device, MaskGeometry::fullyOpen(), commands, std::move(onResult), std::move(onProgress), cancel);
}

// _expected reads _plan, not the moved-from parameter, and relies on _plan being declared before
// it.
MaskSequence::MaskSequence(Key, Device device, MaskGeometry::Plan plan, CommonModel::MaskResult onResult,
                           CommonModel::MaskProgress onProgress, Cancellation cancel)
    : _device(std::move(device)),
      _plan(std::move(plan)),
      _onResult(std::move(onResult)),
      _onProgress(std::move(onProgress)),
      _cancel(std::move(cancel)),
      _expected(_plan.size()) {}

void MaskSequence::start(const Device& device, MaskGeometry::Plan plan, CommonModel::MaskResult onResult,
                         CommonModel::MaskProgress onProgress, const Cancellation& cancel) {
    auto run = std::make_shared<MaskSequence>(Key{}, device, std::move(plan), std::move(onResult),
                                              std::move(onProgress), cancel);
    run->_connection = DeviceManager::instance().getDevice(device);
    if (!run->_connection || run->_expected == 0) {
        // Nothing to send: the answer still comes later, as every answer does.
        if (!run->_connection) {
            run->_anyFailed = true;
            run->_firstFailure = FailReason::noLink;
        }
        QTimer::singleShot(0, QCoreApplication::instance(), [run] { run->_finish(); });
        return;
    }
    // The hold comes before the first command, so the flag is set by the time a setter runs.
    // _holding lets _finish give back only a hold that was taken.
    hold(run->_connection);
    run->_holding = true;
    run->_send(run->_plan.beforePause);
    if (run->_plan.afterPause.isEmpty()) return;
    // _expected counts both batches, so early replies to the first batch cannot end the run during
    // the pause.
    DelayScheduler::after(pauseMs, QCoreApplication::instance(), [run] { run->_send(run->_plan.afterPause); });
}

void MaskSequence::_send(const QList<MaskGeometry::Command>& commands) {
    auto self = shared_from_this();
    for (const MaskGeometry::Command& command : commands) {
        const int code = command.code;
        const Setter setter = setterOf(code);
        // Checked for each command, so a cancel partway through leaves those already sent to
        // answer normally and fails the rest.
        if (_cancel.isCancelled()) {
            _answered(code, false, FailReason::cancelled);  // never sent
            continue;
        }
        if (!setter) {
            _answered(code, false, FailReason::badArgument);
            continue;
        }
        (_model.*setter)(
            command.value, [self, code](const ResponseModel<bool>& r) { self->_answered(code, r.isSuccess(), r.reason); },
            _device);
    }
}

// The first failure fixes the reason; later ones add only their code. A full back layer has 11
// commands, so progress goes 9, 18 and on to 90, and the last answer brings the result instead.
void MaskSequence::_answered(int code, bool ok, FailReason why) {
    if (!ok) {
        if (!_anyFailed) _firstFailure = why;
        _anyFailed = true;
        _failed.append(code);
    }
    ++_done;
    if (_done < _expected) {
        guardedCall("mask progress", _onProgress, int(_done * 100 / _expected));
        return;
    }
    // Tests for equality, so an extra answer past the total does not finish the run twice.
    if (_done == _expected) _finish();
}

void MaskSequence::_finish() {
    // The hold is released before the result callback, so a run started from that callback takes a
    // hold of its own.
    if (_holding) release(_connection);
    _holding = false;
    const ResponseModel<QList<int>> result =
        _anyFailed ? ResponseModel<QList<int>>::fail(_failed, _firstFailure) : ResponseModel<QList<int>>::success(_failed);
    guardedCall("mask result", _onResult, result);
}

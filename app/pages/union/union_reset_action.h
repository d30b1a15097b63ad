#pragma once
#include "model/device_info.h"
#include "mvvm/common_model.h"
#include "pages/union/device_progress_run.h"
#include "tasks/union_data_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class HoloDevice;
class UnionViewModel;

// "oneKeyReset": stops the union's master display, then on every display centres the
// picture on both axes and opens the mask to its full extent, each on its row of the
// progress dialog, and starts the master again once every display has finished. A
// row's retry sends the offsets again and of the mask only the commands that failed.
class UnionResetAction : public std::enable_shared_from_this<UnionResetAction> {
    struct Key {};

public:
    using Device = std::shared_ptr<HoloDevice>;

    // The offset the display takes as centred.
    static constexpr int centre = 128;

    explicit UnionResetAction(Key, std::shared_ptr<UnionViewModel> vm);

    // Starts a reset of the open layout and answers it; a reset still running goes on.
    static std::shared_ptr<UnionResetAction> start(const std::shared_ptr<UnionViewModel>& vm);

    // The rows of the progress dialog, once it has opened and while anything holds them.
    std::shared_ptr<DeviceProgressRun> run() const { return _run.lock(); }

private:
    void _stopMaster(const UnionDataModel& layout);
    void _resetAll();
    using Axis = void (CommonModel::*)(int, CommonModel::BoolCallback, const CommonModel::Device&);
    void _reset(const Device& device, const DeviceProgressRun::Report& report);
    // Centres the picture on `axis`, then shows `percent` and goes on with `next`.
    void _centre(Axis axis, int percent, const Device& device, const DeviceProgressRun::Report& report,
                 std::function<void()> next);
    void _finished(const QString& name);
    Device _masterDevice() const;

    std::shared_ptr<UnionViewModel> _vm;
    std::weak_ptr<DeviceProgressRun> _run;
    UnionDataModel _layout;
    DeviceInfo _master;
    QSet<QString> _names;                      // every display of the layout
    QSet<QString> _finishedNames;              // those whose full mask succeeded
    QHash<QString, QList<int>> _failedCodes;  // per display, the codes of its last failed full mask
};

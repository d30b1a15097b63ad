#pragma once
#include "model/device_mask_config_model.h"
#include "mvvm/response_model.h"
#include "pages/union/device_progress_run.h"
#include "tasks/union_data_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class HoloDevice;
class UnionViewModel;

// The two entries of the union's mask menu. "closeMask" switches the mask off on every
// display. "maskSetting" reads every display's picture offset, then programs each
// one's masks from the offsets of its neighbours above, below, left and right: the
// back layer gets a mask on every side that faces a neighbour, the front layer its
// mask mode. Each display reports on its row of the progress dialog; a row's retry
// sends again only the commands that failed.
class UnionMaskAction : public std::enable_shared_from_this<UnionMaskAction> {
    struct Key {};

public:
    using Device = std::shared_ptr<HoloDevice>;

    explicit UnionMaskAction(Key, std::shared_ptr<UnionViewModel> vm);

    // Each starts the action on the open layout and answers it.
    static std::shared_ptr<UnionMaskAction> closeMask(const std::shared_ptr<UnionViewModel>& vm);
    static std::shared_ptr<UnionMaskAction> maskSetting(const std::shared_ptr<UnionViewModel>& vm);

    // The rows of the progress dialog, once it has opened and while anything holds them.
    std::shared_ptr<DeviceProgressRun> run() const { return _run.lock(); }

    // One display object per cell, in cell order: its layer by the layer rule, its
    // offsets and its neighbours taken from `read` (display objects by name, with the
    // offsets they reported). A neighbour whose cell or reading is missing stays unset.
    static QList<Device> prepare(const UnionDataModel& layout, const QHash<QString, Device>& read);

private:
    void _closeMask();
    void _read(const UnionDataModel& layout);
    void _readAnswered(const Device& device, const ResponseModel<DeviceMaskConfigModel>& response);
    void _program();
    void _setMask(const Device& device, const DeviceProgressRun::Report& report);
    Device _prepared(const UnionCell& cell) const;

    std::shared_ptr<UnionViewModel> _vm;
    std::weak_ptr<DeviceProgressRun> _run;
    UnionDataModel _layout;
    QList<UnionCell> _displays;           // the first cell of every display
    QHash<QString, Device> _readDevices;  // those read, by name; the neighbours of the prepared
    qsizetype _readCount = 0;
    QList<Device> _preparedDevices;
    QHash<QString, QList<int>> _failedCommands;  // per display, the codes its last run failed
};

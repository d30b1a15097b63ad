#pragma once
#include "mvvm/common_model.h"
#include "mvvm/mask_geometry.h"

#include <QList>
#include <functional>
#include <memory>

class HoloDevice;

// One display's run of mask settings: the commands before the pause go to its link
// back to back, the rest after the pause, and the run ends once every command sent
// has answered. While it runs, the display's registered connection waits the long
// silence before it takes a reply as complete.
class MaskSequence : public std::enable_shared_from_this<MaskSequence> {
    struct Key {};

public:
    // The display takes a while over the first settings before it takes the side masks.
    static constexpr int pauseMs = 15000;

    MaskSequence(Key, CommonModel::Device device, MaskGeometry::Plan plan, CommonModel::MaskResult onResult,
                 CommonModel::MaskProgress onProgress, Cancellation cancel);

    // onProgress(trunc(done / expected * 100)) after every answer but the last; then
    // onResult once: success, or fail when a command failed, with the failed codes
    // in the order they answered. With nothing to send it ends on the next turn.
    // Cancelled during the pause, the commands after it are not sent and fail.
    static void start(const CommonModel::Device& device, MaskGeometry::Plan plan, CommonModel::MaskResult onResult,
                      CommonModel::MaskProgress onProgress, const Cancellation& cancel = {});

private:
    void _send(const QList<MaskGeometry::Command>& commands);
    void _answered(int code, bool ok, FailReason why);
    void _finish();

    CommonModel _model;
    CommonModel::Device _device;
    std::shared_ptr<HoloDevice> _connection;  // the one whose silence is held
    bool _holding = false;
    MaskGeometry::Plan _plan;
    CommonModel::MaskResult _onResult;
    CommonModel::MaskProgress _onProgress;
    Cancellation _cancel;
    qsizetype _expected = 0;
    qsizetype _done = 0;
    bool _anyFailed = false;
    FailReason _firstFailure = FailReason::none;  // the result's reason
    QList<int> _failed;
};

#pragma once
#include "mvvm/common_model.h"
#include "pages/union/device_progress_run.h"

#include <QList>
#include <functional>

// One display's mask run on its row of the progress dialog, shared by the mask setting
// and the one-key reset: the row goes from 50 to 100 with the run's answers.
namespace UnionMaskRow {

inline constexpr int from = 50;

using Program = void (CommonModel::*)(const CommonModel::Device&, CommonModel::MaskResult, CommonModel::MaskProgress,
                                      const QList<int>&, const Cancellation&);

// Runs `program` on `device` with `codes` (empty: every code of its layer). A success
// calls `succeeded`, then shows 100; a failure hands the failed codes to `failed` and
// marks the row failed at the percent it had reached. A cancelled run sends nothing
// after the pause.
void run(CommonModel& model, Program program, const CommonModel::Device& device, const DeviceProgressRun::Report& report,
         const QList<int>& codes, std::function<void(const QList<int>& failedCodes)> failed,
         std::function<void()> succeeded = {});

}  // namespace UnionMaskRow

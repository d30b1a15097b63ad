#include "pages/union/union_mask_row.h"

namespace UnionMaskRow {

void run(CommonModel& model, Program program, const CommonModel::Device& device, const DeviceProgressRun::Report& report,
         const QList<int>& codes, std::function<void(const QList<int>& failedCodes)> failed,
         std::function<void()> succeeded) {
    report.setProgress(from);
    (model.*program)(
        device,
        [report, failed = std::move(failed), succeeded = std::move(succeeded)](const ResponseModel<QList<int>>& r) {
            if (r.isSuccess()) {
                if (succeeded) succeeded();
                report.setProgress(100);
                return;
            }
            if (failed) failed(r.data.value_or(QList<int>{}));
            report.setResult(false);
        },
        [report](int percent) { report.setProgress(from + percent / 2); }, codes, report.cancellation());
}

}  // namespace UnionMaskRow

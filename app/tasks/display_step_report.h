#pragma once
#include "common/utils/cancellation.h"

#include <functional>

// What one display's part of a union action tells its row of the progress dialog:
// a percent as it goes and, once it has ended, whether it succeeded. Once `cancel`
// is cancelled the part sends nothing more.
struct DisplayStepReport {
    std::function<void(int percent)> setProgress;
    std::function<void(bool ok)> setResult;
    Cancellation cancel;

    bool cancelled() const { return cancel.isCancelled(); }
    void progress(int percent) const {
        if (setProgress) setProgress(percent);
    }
    void result(bool ok) const {
        if (setResult) setResult(ok);
    }
};

#include "common/utils/delay_scheduler.h"

#include <QTimer>

namespace {
DelayScheduler::Scheduler& current() {
    static DelayScheduler::Scheduler scheduler;
    return scheduler;
}
}  // namespace

void DelayScheduler::after(int ms, QObject* context, Work work) {
    if (current()) {
        current()(ms, context, std::move(work));
        return;
    }
    // Precise: timed steps such as a serial frame 100 ms after another never run early.
    QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(work));
}

void DelayScheduler::setScheduler(Scheduler scheduler) { current() = std::move(scheduler); }

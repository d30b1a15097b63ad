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
    QTimer::singleShot(ms, context, std::move(work));
}

void DelayScheduler::setScheduler(Scheduler scheduler) { current() = std::move(scheduler); }

/*
 * Runs tasks on precise single-shot timers with the application object as context, so a task is
 * dropped once that object is gone.
 */
#include "pages/tool/delay_scheduler.h"

#include <QCoreApplication>
#include <QTimer>

void TimerScheduler::after(int ms, std::function<void()> task) {
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(task));
}

std::shared_ptr<DelayScheduler> TimerScheduler::shared() {
    static const auto scheduler = std::make_shared<TimerScheduler>();
    return scheduler;
}

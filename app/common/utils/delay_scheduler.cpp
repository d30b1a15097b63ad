#include "common/utils/delay_scheduler.h"

#include "common/utils/clock.h"

#include <QObject>
#include <memory>

namespace {
DelayScheduler::Scheduler& current() {
    static DelayScheduler::Scheduler scheduler;
    return scheduler;
}

// One delay on a clock: freed after its work, or with its context (like a single-shot
// timer with a context, it is no child of it).
class Delay : public QObject {
public:
    Delay(Clock& clock, QObject* context, DelayScheduler::Work work)
        : _work(std::move(work)), _timer(clock.timer([this] { run(); })) {
        if (context) _contextGone = QObject::connect(context, &QObject::destroyed, this, [this] { delete this; });
    }
    // The work may hold the last reference to its own context: once it is freed here,
    // the context's end must not free this a second time.
    ~Delay() override { QObject::disconnect(_contextGone); }
    void start(int ms) { _timer->start(ms); }

private:
    void run() {
        // The work may destroy the context: that must not free this while it runs.
        QObject::disconnect(_contextGone);
        std::unique_ptr<Delay> self(this);
        DelayScheduler::Work work = std::move(_work);
        if (work) work();
    }

    DelayScheduler::Work _work;
    std::unique_ptr<ClockTimer> _timer;
    QMetaObject::Connection _contextGone;
};
}  // namespace

void DelayScheduler::after(int ms, QObject* context, Work work) {
    if (current()) {
        current()(ms, context, std::move(work));
        return;
    }
    // Precise: timed steps such as a serial frame 100 ms after another never run early.
    afterOn(*Clock::system(), ms, context, std::move(work));
}

QObject* DelayScheduler::afterOn(Clock& clock, int ms, QObject* context, Work work) {
    auto* delay = new Delay(clock, context, std::move(work));
    delay->start(ms);
    return delay;
}

void DelayScheduler::setScheduler(Scheduler scheduler) { current() = std::move(scheduler); }

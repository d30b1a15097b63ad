// The clock seam: delays on a hand clock, and the system clock's timers on the event loop.
#include "common/utils/clock.h"
#include "common/utils/delay_scheduler.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QObject>
#include <memory>

using testing_support::ManualClock;

namespace {

// A delay runs once at its time, in the order delays fall due; one whose context goes
// first never runs and leaves no timer behind; the work may destroy its own context.
TEST(DelaySchedulerOnAClock, RunsOnceAtItsTimeAndGoesWithItsContext) {
    ManualClock clock;
    QList<int> ran;
    auto kept = std::make_unique<QObject>();
    auto dropped = std::make_unique<QObject>();
    DelayScheduler::afterOn(clock, 300, kept.get(), [&] { ran << 300; });
    DelayScheduler::afterOn(clock, 100, nullptr, [&] { ran << 100; });
    DelayScheduler::afterOn(clock, 200, dropped.get(), [&] { ran << 200; });
    DelayScheduler::afterOn(clock, 300, kept.get(), [&] {
        ran << 301;
        kept.reset();  // the work ends its own context
    });
    dropped.reset();
    EXPECT_EQ(clock.dues(), (std::vector<qint64>{100, 300, 300}));
    clock.advance(99);
    EXPECT_TRUE(ran.isEmpty());
    clock.advance(1);
    EXPECT_EQ(ran, QList<int>{100});
    clock.advance(200);
    EXPECT_EQ(ran, (QList<int>{100, 300, 301}));
    EXPECT_FALSE(kept);
    EXPECT_FALSE(clock.nextDue());
}

// A pending delay whose work holds the last reference to its own context: freeing the
// delay frees the work, the work frees the context, and the delay is freed only once.
TEST(DelaySchedulerOnAClock, AWorkThatOwnsItsContextFreesTheDelayOnce) {
    ManualClock clock;
    bool ran = false;
    auto context = std::make_shared<QObject>();
    QObject* delay = DelayScheduler::afterOn(clock, 100, context.get(), [owner = context, &ran] { ran = true; });
    std::weak_ptr<QObject> watch = context;
    context.reset();
    delete delay;
    EXPECT_TRUE(watch.expired()) << "the work and its context went with the delay";
    clock.advance(200);
    EXPECT_FALSE(ran);
}

// With no scheduler set, delays run on the system clock's timers, never early, and a
// destroyed context drops them.
TEST(DelaySchedulerOnTheSystemClock, RunsOnTheEventLoopNeverEarly) {
    const std::shared_ptr<Clock> clock = Clock::system();
    const qint64 asked = clock->nowMs();
    qint64 ranAt = -1;
    bool droppedRan = false;
    auto dropped = std::make_unique<QObject>();
    DelayScheduler::after(30, nullptr, [&] { ranAt = clock->nowMs(); });
    DelayScheduler::after(0, dropped.get(), [&] { droppedRan = true; });
    dropped.reset();
    ASSERT_TRUE(testing_support::waitUntil([&] { return ranAt >= 0; }));
    EXPECT_GE(ranAt - asked, 30);
    EXPECT_FALSE(droppedRan);
}

// A system timer restarted before it fires counts from the restart, may be stopped,
// and may be destroyed inside its own callback.
TEST(SystemClock, TimersRestartStopAndMayEndInTheirCallback) {
    const std::shared_ptr<Clock> clock = Clock::system();
    EXPECT_EQ(Clock::orSystem(nullptr), clock);
    int fired = 0;
    std::unique_ptr<ClockTimer> once = clock->timer([&] {
        ++fired;
        once.reset();
    });
    int stoppedFired = 0;
    std::unique_ptr<ClockTimer> stopped = clock->timer([&] { ++stoppedFired; });
    stopped->start(0);
    stopped->stop();
    EXPECT_FALSE(stopped->isActive());
    once->start(5000);
    once->start(0);
    EXPECT_TRUE(once->isActive());
    ASSERT_TRUE(testing_support::waitUntil([&] { return fired > 0; }));
    EXPECT_FALSE(once);
    ASSERT_TRUE(testing_support::drainQueued());
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(stoppedFired, 0);
}

}  // namespace

#pragma once
#include <functional>

class Clock;
class QObject;

// Runs work once after a delay on the event loop, dropped if `context` is destroyed
// first. Screens that wait seconds on purpose (toasts, refreshes) go through here so
// that tests can step the time themselves.
class DelayScheduler {
public:
    using Work = std::function<void()>;
    using Scheduler = std::function<void(int ms, QObject* context, Work work)>;

    // On the system clock's timers unless a scheduler is set.
    static void after(int ms, QObject* context, Work work);
    // The same on `clock`'s timers, whatever the scheduler. Answers the delay, which frees
    // itself after the work or with `context`; deleting it drops the work.
    static QObject* afterOn(Clock& clock, int ms, QObject* context, Work work);
    // Replaces how delays are kept; an empty scheduler puts the event loop's timers back.
    static void setScheduler(Scheduler scheduler);
};

#pragma once
#include <functional>

class QObject;

// Runs work once after a delay on the event loop, dropped if `context` is destroyed
// first. Screens that wait seconds on purpose (toasts, refreshes) go through here so
// that tests can step the time themselves.
class DelayScheduler {
public:
    using Work = std::function<void()>;
    using Scheduler = std::function<void(int ms, QObject* context, Work work)>;

    static void after(int ms, QObject* context, Work work);
    // Replaces how delays are kept; an empty scheduler puts the event loop's timers back.
    static void setScheduler(Scheduler scheduler);
};

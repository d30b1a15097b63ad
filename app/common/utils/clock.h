#pragma once
#include <QtGlobal>
#include <functional>
#include <memory>

// A one-shot timer of a Clock.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    // (Re)starts it: the callback runs once, `ms` from now, unless stopped first.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The time and the timers every deadline is decided by: the request engine's gaps,
// silences and time-outs, the search windows and probe waits, the file links'
// connect, silence and stall time-outs and the screens' delays. The system's clock
// unless a test drives its own.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock.
    virtual qint64 nowMs() const = 0;
    // A stopped timer; it may be destroyed inside its own callback.
    virtual std::unique_ptr<ClockTimer> timer(std::function<void()> onTimeout) = 0;

    // The event loop's precise timers and a monotonic clock.
    static std::shared_ptr<Clock> system();
    // `clock`, or the system's when it is unset.
    static std::shared_ptr<Clock> orSystem(const std::shared_ptr<Clock>& clock);
};

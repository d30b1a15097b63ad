#pragma once
#include <QtGlobal>
#include <functional>
#include <memory>

// A one-shot timer of the request engine.
class EngineTimer {
public:
    virtual ~EngineTimer() = default;
    // (Re)starts it: the callback runs once, `ms` from now, unless stopped first.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The time and the timers the request engine decides by: the gap between requests,
// the silence that ends a reply and the reply time-outs. The system's clock unless a
// test drives its own.
class EngineClock {
public:
    virtual ~EngineClock() = default;
    // Milliseconds on a monotonic clock.
    virtual qint64 nowMs() const = 0;
    // A stopped timer; it may be destroyed inside its own callback.
    virtual std::unique_ptr<EngineTimer> timer(std::function<void()> onTimeout) = 0;

    // The event loop's timers and a monotonic clock.
    static std::shared_ptr<EngineClock> system();
};

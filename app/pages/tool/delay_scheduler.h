#pragma once
#include <functional>
#include <memory>

// Runs a task once after a wait, on the event loop. The tool's timed steps go through
// one, so tests can run them on a clock of their own.
class DelayScheduler {
public:
    virtual ~DelayScheduler() = default;
    virtual void after(int ms, std::function<void()> task) = 0;
};

// Qt's precise timers: a step never runs before its wait is over.
class TimerScheduler : public DelayScheduler {
public:
    void after(int ms, std::function<void()> task) override;
    static std::shared_ptr<DelayScheduler> shared();
};

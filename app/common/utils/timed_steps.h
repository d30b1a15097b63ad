#pragma once
#include <QObject>
#include <functional>
#include <memory>

// The timed steps of one owner (through DelayScheduler), which cancelAll() drops at
// once: a dropped step never runs, and a reply wrapped by guard() before the cancel
// does nothing after it. Used where a stop must leave nothing behind that still
// writes a frame or sends a command.
class TimedSteps {
public:
    TimedSteps();
    ~TimedSteps();
    TimedSteps(const TimedSteps&) = delete;
    TimedSteps& operator=(const TimedSteps&) = delete;

    // Runs `step` after `ms` milliseconds unless cancelAll() comes first.
    void after(int ms, std::function<void()> step);
    // `callback` as it is until the next cancelAll(), and a no-op from then on.
    template <class F>
    auto guard(F callback) const {
        return [state = std::weak_ptr<State>(_state), round = _state->round,
                callback = std::move(callback)](auto&&... args) {
            const auto alive = state.lock();
            if (alive && alive->round == round) callback(std::forward<decltype(args)>(args)...);
        };
    }
    // Drops every step still waiting and disarms every guarded callback.
    void cancelAll();
    // Steps waiting now.
    int pending() const { return _state->pending; }

private:
    struct State {
        quint64 round = 0;
        int pending = 0;
    };
    std::shared_ptr<State> _state;
    // The steps' context: replaced at every cancel, which drops their timers with it.
    std::unique_ptr<QObject> _context;
};

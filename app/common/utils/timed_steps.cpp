#include "common/utils/timed_steps.h"

#include "common/utils/delay_scheduler.h"

TimedSteps::TimedSteps() : _state(std::make_shared<State>()), _context(std::make_unique<QObject>()) {}

TimedSteps::~TimedSteps() = default;

void TimedSteps::after(int ms, std::function<void()> step) {
    ++_state->pending;
    DelayScheduler::after(ms, _context.get(),
                          [state = std::weak_ptr<State>(_state), round = _state->round, step = std::move(step)] {
                              const auto alive = state.lock();
                              if (!alive || alive->round != round) return;
                              --alive->pending;
                              if (step) step();
                          });
}

void TimedSteps::cancelAll() {
    ++_state->round;
    _state->pending = 0;
    _context = std::make_unique<QObject>();
}

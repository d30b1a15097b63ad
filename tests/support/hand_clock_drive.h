#pragma once
// Runs real sockets against the hand clock: time moves only when nothing else can.
#include "support/event_loop.h"
#include "support/manual_clock.h"

#include <functional>

namespace testing_support {

// Runs the event loop until `done` (answers it). Whenever `settled` holds (the test's
// peers have done all they do until a timer ends) and what is queued has run, time
// jumps to the next timer of `clock`.
inline bool driveClock(ManualClock& clock, const std::function<bool()>& done, const std::function<bool()>& settled,
                       int realTimeoutMs = 20000) {
    return waitUntil([&] {
        if (done()) return true;
        if (settled() && drainQueued(2) && !done()) {
            if (const auto due = clock.nextDue()) clock.advance(*due);
        }
        return done();
    }, realTimeoutMs);
}

}  // namespace testing_support

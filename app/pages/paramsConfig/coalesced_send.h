#pragma once
#include <optional>

// The sends of one setting to a display: at most one is in flight; a newer value
// replaces the one waiting behind it, so a fast drag never fills the display's
// request queue. It also keeps the value the display is known to hold (last reported
// or last accepted), which is what a refusal puts back.
class CoalescedSend {
public:
    explicit CoalescedSend(int confirmed = 0) : _confirmed(confirmed) {}

    // true: `value` is to go out now; false: it waits behind the send in flight.
    bool offer(int value);

    struct Outcome {
        std::optional<int> next;     // send this now
        std::optional<int> restore;  // the display refused and nothing newer waits: show this again
    };
    // The display's answer to the send in flight.
    Outcome answered(bool ok);

    // The display reported `value`.
    void reported(int value) { _confirmed = value; }

    int confirmed() const { return _confirmed; }
    bool busy() const { return _inFlight.has_value(); }
    std::optional<int> inFlight() const { return _inFlight; }
    std::optional<int> waiting() const { return _waiting; }

private:
    int _confirmed;
    std::optional<int> _inFlight;
    std::optional<int> _waiting;
};

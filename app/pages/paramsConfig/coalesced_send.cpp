/*
 * Holds one value in flight and one waiting, and releases the next only when an answer comes in.
 */
#include "pages/paramsConfig/coalesced_send.h"

bool CoalescedSend::offer(int value) {
    if (_inFlight) {
        _waiting = value;
        return false;
    }
    _inFlight = value;
    return true;
}

CoalescedSend::Outcome CoalescedSend::answered(bool ok) {
    Outcome out;
    if (!_inFlight) return out;  // an answer nobody waits for
    if (ok) _confirmed = *_inFlight;
    _inFlight.reset();
    if (_waiting) {
        _inFlight = _waiting;
        _waiting.reset();
        out.next = _inFlight;
        return out;
    }
    // Reached only with nothing waiting, so a restore never competes with a newer value.
    if (!ok) out.restore = _confirmed;
    return out;
}

/*
 * Counts each write until its reply arrives, then runs the waiting callbacks when none is left.
 */
#include "secret_writes.h"

void SecretWrites::write(const QString& key, const QString& value, std::function<void(bool ok)> done) {
    ++_inFlight;
    _store->write(key, value, [this, done = std::move(done)](bool ok) {
        if (done) done(ok);
        if (--_inFlight > 0) return;
        std::vector<std::function<void()>> waiting;
        // Emptied before the calls, so a callback may wait again without changing the list being
        // walked.
        waiting.swap(_waiting);
        for (const auto& then : waiting) then();
    });
}

void SecretWrites::whenIdle(std::function<void()> then) {
    if (_inFlight == 0) {
        then();
        return;
    }
    _waiting.push_back(std::move(then));
}

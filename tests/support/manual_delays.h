#pragma once
#include "common/utils/delay_scheduler.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

namespace testing_support {

// Keeps the delays asked of DelayScheduler on a hand clock of its own that the test
// moves on, so a test of "after 1.5 s" neither waits 1.5 s nor fails on a busy machine.
class ManualDelays {
public:
    ManualDelays() {
        DelayScheduler::setScheduler([this](int ms, QObject* context, DelayScheduler::Work work) {
            _asked.append({ms, context, steadyClockMs()});
            const quint64 id = ++_lastId;
            QObject* delay = DelayScheduler::afterOn(_clock, ms, context, [this, id, work = std::move(work)] {
                _pending.removeIf([id](const Pending& p) { return p.id == id; });
                work();
            });
            _pending.append({id, _clock.nowMs() + ms, ms, delay});
        });
    }
    ~ManualDelays() {
        DelayScheduler::setScheduler({});
        // Delays that never ran go with the clock they waited on.
        for (const Pending& p : std::as_const(_pending)) delete p.delay.data();
    }
    ManualDelays(const ManualDelays&) = delete;
    ManualDelays& operator=(const ManualDelays&) = delete;

    // The delays asked for and not yet run, in milliseconds as asked, oldest first.
    QList<int> pending() const {
        QList<int> out;
        for (const Pending& p : _pending) out.append(p.ms);
        return out;
    }
    // Milliseconds until the next delay falls due; none while none is pending.
    std::optional<qint64> nextDue() const {
        std::optional<qint64> next;
        for (const Pending& p : _pending) {
            if (!next || p.dueMs < *next) next = p.dueMs;
        }
        if (next) return *next - _clock.nowMs();
        return std::nullopt;
    }
    // Milliseconds the clock has been moved on since it was made.
    qint64 now() const { return _clock.nowMs() - _start; }
    bool idle() const { return _pending.isEmpty(); }

    // Every delay asked for, with when it was asked on the steady clock.
    struct Asked {
        int ms;
        const QObject* context;  // only to tell the askers apart
        qint64 atMs;
    };
    const QList<Asked>& asked() const { return _asked; }
    QList<Asked> asked(int ms, const QObject* context) const {
        QList<Asked> out;
        for (const Asked& a : _asked) {
            if (a.ms == ms && a.context == context) out.append(a);
        }
        return out;
    }

    // Moves the clock on by `ms`, running every delay that falls due (also those the
    // work itself asks for) in the order they fall due.
    void advance(qint64 ms) {
        _clock.advance(ms);
        // Delays whose context went first never run; their time has passed all the same.
        _pending.removeIf([this](const Pending& p) { return p.dueMs <= _clock.nowMs(); });
    }

private:
    struct Pending {
        quint64 id;
        qint64 dueMs;
        int ms;
        QPointer<QObject> delay;
    };
    ManualClock _clock;
    const qint64 _start = _clock.nowMs();
    QList<Pending> _pending;
    QList<Asked> _asked;
    quint64 _lastId = 0;
};

}  // namespace testing_support

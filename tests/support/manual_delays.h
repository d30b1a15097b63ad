#pragma once
#include "common/utils/delay_scheduler.h"
#include "support/event_loop.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <optional>

namespace testing_support {

// Keeps the delays asked of DelayScheduler on a clock of its own that the test moves
// on, so a test of "after 1.5 s" neither waits 1.5 s nor fails on a busy machine.
class ManualDelays {
public:
    ManualDelays() {
        DelayScheduler::setScheduler([this](int ms, QObject* context, DelayScheduler::Work work) {
            _asked.append({ms, context, steadyClockMs()});
            _pending.append({_now + ms, ms, context, context != nullptr, std::move(work)});
        });
    }
    ~ManualDelays() { DelayScheduler::setScheduler({}); }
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
        if (next) return *next - _now;
        return std::nullopt;
    }
    // Milliseconds the clock has been moved on since it was made.
    qint64 now() const { return _now; }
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
        const qint64 until = _now + ms;
        for (;;) {
            auto next = std::min_element(_pending.begin(), _pending.end(),
                                         [](const Pending& a, const Pending& b) { return a.dueMs < b.dueMs; });
            if (next == _pending.end() || next->dueMs > until) break;
            Pending p = std::move(*next);
            _pending.erase(next);
            _now = p.dueMs;
            if (!p.hadContext || p.context) p.work();
        }
        _now = until;
    }

private:
    struct Pending {
        qint64 dueMs;
        int ms;
        QPointer<QObject> context;
        bool hadContext;
        DelayScheduler::Work work;
    };
    QList<Pending> _pending;
    QList<Asked> _asked;
    qint64 _now = 0;
};

}  // namespace testing_support

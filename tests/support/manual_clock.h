#pragma once
// The hand clock: a Clock that moves only when the test moves it, so tests check the
// decisions made by time (gaps, silences, time-outs, windows, stalls) and not the
// machine's speed.

#include "common/utils/clock.h"

#include <algorithm>
#include <map>
#include <vector>
#include <memory>
#include <optional>

namespace testing_support {

class ManualClock : public Clock {
public:
    qint64 nowMs() const override { return _state->now; }

    std::unique_ptr<ClockTimer> timer(std::function<void()> onTimeout) override {
        return std::make_unique<Timer>(_state, std::move(onTimeout));
    }

    // Moves time on by `ms`: every timer that falls due on the way runs, at its own
    // time and in the order they fall due (started first, first).
    void advance(qint64 ms) {
        const qint64 target = _state->now + ms;
        while (runNext(target)) {
        }
        // A timer's work may have moved the clock further itself.
        _state->now = std::max(_state->now, target);
    }
    // Milliseconds until the next timer falls due; none while no timer runs.
    std::optional<qint64> nextDue() const {
        std::optional<qint64> next;
        for (const auto& [id, e] : _state->entries) {
            if (e.active && (!next || e.due < *next)) next = e.due;
        }
        if (next) return *next - _state->now;
        return std::nullopt;
    }
    // Milliseconds until each running timer falls due, soonest first.
    std::vector<qint64> dues() const {
        std::vector<qint64> out;
        for (const auto& [id, e] : _state->entries)
            if (e.active) out.push_back(e.due - _state->now);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Runs every timer there is, however far ahead, until none is left running
    // (timers that re-arm themselves for ever stop after `limit` runs).
    void runAll(int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            const auto due = nextDue();
            if (!due) return;
            advance(*due);
        }
    }

private:
    struct Entry {
        qint64 due = 0;
        quint64 order = 0;
        bool active = false;
        std::function<void()> fire;
    };
    struct State {
        qint64 now = 1000000;
        quint64 nextId = 0;
        quint64 nextOrder = 0;
        std::map<quint64, Entry> entries;
    };

    class Timer : public ClockTimer {
    public:
        Timer(std::shared_ptr<State> state, std::function<void()> fire) : _state(std::move(state)), _id(++_state->nextId) {
            _state->entries[_id].fire = std::move(fire);
        }
        ~Timer() override { _state->entries.erase(_id); }
        void start(int ms) override {
            Entry& e = _state->entries[_id];
            e.due = _state->now + std::max(0, ms);
            e.order = ++_state->nextOrder;
            e.active = true;
        }
        void stop() override { _state->entries[_id].active = false; }
        bool isActive() const override {
            const auto it = _state->entries.find(_id);
            return it != _state->entries.end() && it->second.active;
        }

    private:
        std::shared_ptr<State> _state;
        quint64 _id;
    };

    bool runNext(qint64 target) {
        Entry* next = nullptr;
        for (auto& [id, e] : _state->entries) {
            if (!e.active || e.due > target) continue;
            if (!next || e.due < next->due || (e.due == next->due && e.order < next->order)) next = &e;
        }
        if (!next) return false;
        _state->now = std::max(_state->now, next->due);
        next->active = false;
        // The timer may be destroyed by its own callback.
        const std::function<void()> fire = next->fire;
        fire();
        return true;
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace testing_support

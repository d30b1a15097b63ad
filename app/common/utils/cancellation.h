#pragma once
#include <functional>
#include <map>
#include <memory>
#include <utility>

// A request to stop a piece of long work, shared by whoever may ask for it (a cancel
// button) and the work that listens (an ffmpeg run, an upload, a run over displays).
// Copies share one state; a default-made one is never cancelled and takes no handlers.
class Cancellation {
public:
    // A fresh one that can be cancelled.
    static Cancellation make() {
        Cancellation c;
        c._state = std::make_shared<State>();
        return c;
    }

    bool canCancel() const { return bool(_state); }
    bool isCancelled() const { return _state && _state->cancelled; }

    // Once: the handlers that are still registered run, in the order they came.
    void cancel() const {
        if (!_state || _state->cancelled) return;
        _state->cancelled = true;
        const auto handlers = std::exchange(_state->handlers, {});
        for (const auto& [id, handler] : handlers) {
            if (handler) handler();
        }
    }

    // Runs `handler` on cancel (at once when already cancelled). Answers an id for
    // forget(); 0 when nothing was kept.
    int onCancel(std::function<void()> handler) const {
        if (!_state) return 0;
        if (_state->cancelled) {
            if (handler) handler();
            return 0;
        }
        const int id = ++_state->nextId;
        _state->handlers.emplace(id, std::move(handler));
        return id;
    }
    // Drops a handler whose work has ended.
    void forget(int id) const {
        if (_state) _state->handlers.erase(id);
    }

private:
    struct State {
        bool cancelled = false;
        int nextId = 0;
        std::map<int, std::function<void()>> handlers;
    };
    std::shared_ptr<State> _state;
};

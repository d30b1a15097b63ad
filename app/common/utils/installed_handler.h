#pragma once
#include <algorithm>
#include <memory>
#include <vector>

// A handler that a higher layer installs for a lower one (a seam): each install
// holds for as long as its returned handle lives, and the latest live one answers.
template <class Handler>
class InstalledHandler {
public:
    [[nodiscard]] std::shared_ptr<void> install(Handler handler) {
        auto held = std::make_shared<Handler>(std::move(handler));
        std::erase_if(_installed, [](const std::weak_ptr<Handler>& h) { return h.expired(); });
        _installed.push_back(held);
        return held;
    }
    // The latest live one; empty when none is.
    Handler current() const {
        for (auto it = _installed.rbegin(); it != _installed.rend(); ++it) {
            if (const auto handler = it->lock()) return *handler;
        }
        return {};
    }

private:
    std::vector<std::weak_ptr<Handler>> _installed;
};

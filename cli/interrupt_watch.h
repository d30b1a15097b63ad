#pragma once
#include <functional>
#include <memory>

// Ctrl-C (SIGINT) as an event of the loop: the handler only writes a byte to a pipe,
// a socket notifier reads it and calls `onInterrupt` there. While the handle lives a
// Ctrl-C no longer ends the program at once; the default comes back when it goes.
namespace InterruptWatch {
[[nodiscard]] std::shared_ptr<void> install(std::function<void()> onInterrupt);
}  // namespace InterruptWatch

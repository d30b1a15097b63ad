#pragma once
#include <QDebug>
#include <exception>
#include <type_traits>
#include <utility>

// Runs a caller's callback so that nothing it throws leaves the code that called it:
// the exception is logged under `what` and the call reports false. An empty
// callback counts as run.
template <class F, class... A>
bool guardedCall(const char* what, const F& callback, A&&... args) {
    if constexpr (std::is_constructible_v<bool, const F&>) {
        if (!callback) return true;
    }
    try {
        callback(std::forward<A>(args)...);
        return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << what << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << what << "failed";
    }
    return false;
}

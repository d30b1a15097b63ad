/*
 * Carries a password question from a connection to whoever can ask it, and keeps the list of
 * installed prompts. Copies of a request share one state, so an accepted text or a cancel settles
 * them all. The list holds weak references: a prompt stays usable only while its handle lives.
 */
#include "device/password_prompt.h"

#include <vector>

PasswordRequest::PasswordRequest(QString deviceName, int length, std::function<bool(const QString&)> onSubmit,
                                 std::function<void()> onCancel)
    : _state(std::make_shared<State>()) {
    _state->deviceName = std::move(deviceName);
    _state->length = length;
    _state->onSubmit = std::move(onSubmit);
    _state->onCancel = std::move(onCancel);
}

bool PasswordRequest::submit(const QString& text) const {
    if (_state->settled) return true;
    const bool taken = !_state->onSubmit || _state->onSubmit(text);
    // Settled only after onSubmit has accepted the text, so a refused one can be tried again.
    if (taken) _state->settled = true;
    return taken;
}

void PasswordRequest::cancel() const {
    if (_state->settled) return;
    // Set before the callback runs, so an answer given from inside onCancel is ignored.
    _state->settled = true;
    if (_state->onCancel) _state->onCancel();
}

namespace PasswordPrompts {

namespace {
std::vector<std::weak_ptr<PasswordPrompt>>& installed() {
    static std::vector<std::weak_ptr<PasswordPrompt>> prompts;
    return prompts;
}
}  // namespace

std::shared_ptr<void> install(PasswordPrompt prompt) {
    auto held = std::make_shared<PasswordPrompt>(std::move(prompt));
    auto& prompts = installed();
    std::erase_if(prompts, [](const std::weak_ptr<PasswordPrompt>& p) { return p.expired(); });
    prompts.push_back(held);
    return held;
}

PasswordPrompt current() {
    auto& prompts = installed();
    // Newest first; once its handle is gone, the one installed before it answers again.
    for (auto it = prompts.rbegin(); it != prompts.rend(); ++it) {
        if (const auto prompt = it->lock()) return *prompt;
    }
    return {};
}

}  // namespace PasswordPrompts

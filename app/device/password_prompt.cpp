#include "device/password_prompt.h"

#include "common/utils/installed_handler.h"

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
InstalledHandler<PasswordPrompt>& installed() {
    static InstalledHandler<PasswordPrompt> prompts;
    return prompts;
}
}  // namespace

std::shared_ptr<void> install(PasswordPrompt prompt) { return installed().install(std::move(prompt)); }

PasswordPrompt current() { return installed().current(); }

}  // namespace PasswordPrompts

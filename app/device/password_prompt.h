#pragma once
#include <QString>
#include <functional>
#include <memory>

// One request for a display's password, answered once by the prompt: submit() for
// "sure", cancel() for "cancel" or any other way of closing the prompt.
class PasswordRequest {
public:
    PasswordRequest(QString deviceName, int length, std::function<bool(const QString&)> onSubmit,
                    std::function<void()> onCancel);

    const QString& deviceName() const { return _state->deviceName; }
    // Characters the password has; the prompt cuts typing beyond it.
    int length() const { return _state->length; }

    // The typed text. True: taken, the prompt closes. False: refused (a toast told the
    // user why), the prompt stays open for another try.
    bool submit(const QString& text) const;
    void cancel() const;
    // Submitted and taken, or cancelled: further answers are ignored.
    bool isSettled() const { return _state->settled; }

private:
    struct State {
        QString deviceName;
        int length = 8;
        std::function<bool(const QString&)> onSubmit;
        std::function<void()> onCancel;
        bool settled = false;
    };
    std::shared_ptr<State> _state;
};

// Shows a password request to the user. The device link only declares it; the screen
// that can ask (Home) installs one.
using PasswordPrompt = std::function<void(PasswordRequest request)>;

namespace PasswordPrompts {
// Installs the prompt that connections use when they have none of their own, for as
// long as the returned handle lives; the latest live one answers.
[[nodiscard]] std::shared_ptr<void> install(PasswordPrompt prompt);
// The installed prompt; empty when none is (a connection then cancels its request).
PasswordPrompt current();
}  // namespace PasswordPrompts

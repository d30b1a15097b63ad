#pragma once
#include "device/password_prompt.h"

#include <memory>

class HomeViewModel;
class QWidget;

// The password dialog over the Home screen: title, prompt with the display's name,
// an entry of at most the password's length, "cancel" and "sure". The entry has the
// focus whenever the dialog is on top; Enter presses "sure", Escape "cancel". Closing
// it any other way cancels the request.
class PasswordDialog {
public:
    // Design units of the dialog box ("passwordDialog").
    static constexpr double width = 460;
    static constexpr double height = 300;

    // Shows `request` over the Home screen of `home`; without one the request is cancelled.
    static void show(const PasswordRequest& request, const std::weak_ptr<HomeViewModel>& home);
    // A prompt for the device link that shows the dialog over `home`.
    static PasswordPrompt prompt(std::weak_ptr<HomeViewModel> home);

    // The dialog's content alone.
    static QWidget* build(const PasswordRequest& request);
};

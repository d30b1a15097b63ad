#pragma once
#include <QString>
#include <memory>
#include <optional>

class SecretText;

// Answers the library's password requests without a window: with the line read from
// stdin (--password-stdin), else by cancelling. The password is never printed; it is
// overwritten when the program ends.
class PasswordSource {
public:
    // Reads the first line of stdin when `fromStdin`; false when it gave no line.
    bool read(bool fromStdin);
    // Installs the prompt for as long as the handle lives.
    [[nodiscard]] std::shared_ptr<void> install();

    bool hasPassword() const { return bool(_password); }
    // A request came and was answered by cancelling (no password to give).
    bool askedWithoutPassword() const { return _askedWithout; }
    // The password was offered and not taken (the library said why).
    bool rejected() const { return _rejected; }
    // Requests answered with the password.
    int answered() const { return _answered; }

private:
    std::shared_ptr<const SecretText> _password;
    bool _askedWithout = false;
    bool _rejected = false;
    int _answered = 0;
};

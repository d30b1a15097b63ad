#include "password_source.h"

#include "common/utils/secret_text.h"
#include "device/password_prompt.h"

#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {
// Typing on a terminal is not echoed while the password is read.
class NoEcho {
public:
    NoEcho() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &_saved) != 0) return;
        termios quiet = _saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSANOW: a password typed ahead of the prompt stays in the input.
        _active = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        if (_active) std::fputs("Password: ", stderr);
    }
    ~NoEcho() {
        if (!_active) return;
        tcsetattr(STDIN_FILENO, TCSANOW, &_saved);
        std::fputc('\n', stderr);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios _saved{};
    bool _active = false;
};
}  // namespace

bool PasswordSource::read(bool fromStdin) {
    if (!fromStdin) return true;
    const NoEcho noEcho;
    QByteArray line;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        line.append(buffer, qsizetype(std::strlen(buffer)));
        if (line.endsWith('\n')) break;
    }
    std::memset(buffer, 0, sizeof buffer);
    if (line.isEmpty()) return false;
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    QString text = QString::fromUtf8(line);
    wipeSecret(line);
    _password = std::make_shared<const SecretText>(text);
    wipeSecret(text);
    return true;
}

std::shared_ptr<void> PasswordSource::install() {
    return PasswordPrompts::install([this](PasswordRequest request) {
        if (!_password) {
            _askedWithout = true;
            request.cancel();
            return;
        }
        ++_answered;
        // A password of the wrong length is refused with a message; nothing else is tried.
        if (request.submit(_password->text())) return;
        _rejected = true;
        request.cancel();
    });
}

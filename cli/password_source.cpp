#include "password_source.h"

#include "common/utils/secret_text.h"
#include "device/password_prompt.h"

#include <cstdio>
#include <cstring>

bool PasswordSource::read(bool fromStdin) {
    if (!fromStdin) return true;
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

#include "common/utils/secret_text.h"

#include <utility>

namespace {
// Writes through a volatile pointer, so the stores stay even though the memory is
// released right after.
void zero(void* data, qsizetype bytes) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    for (qsizetype i = 0; i < bytes; ++i) p[i] = 0;
}
}  // namespace

void wipeSecret(QString& text) {
    // data() of a buffer held only here writes in place; a shared one would be copied.
    if (text.isDetached() && !text.isEmpty()) zero(text.data(), text.size() * qsizetype(sizeof(QChar)));
    text = QString();
}

void wipeSecret(QByteArray& bytes) {
    if (bytes.isDetached() && !bytes.isEmpty()) zero(bytes.data(), bytes.size());
    bytes = QByteArray();
}

// A deep copy: the caller's string may share its buffer with the secret store's answer.
SecretText::SecretText(const QString& text) : _text(text.constData(), text.size()) {}

SecretText::~SecretText() { wipeSecret(_text); }

SecretBytes::SecretBytes(QByteArray bytes) : _bytes(std::move(bytes)) {
    // Held only here from now on, so that the wipe reaches it.
    if (!_bytes.isDetached()) _bytes = QByteArray(_bytes.constData(), _bytes.size());
}

SecretBytes::~SecretBytes() { wipeSecret(_bytes); }

#pragma once
#include <QByteArray>
#include <QString>

// Passwords are overwritten before their memory is let go, so that they do not stay
// readable in the process (or a dump of it) after the work that needed them.

// Overwrites the characters of `text` with zeros and empties it. A buffer that another
// holder still shares is only let go: its last holder overwrites it.
void wipeSecret(QString& text);
void wipeSecret(QByteArray& bytes);

// One secret held in one place for as long as some work needs it; overwritten when it
// goes. Hand it around in a shared_ptr, never its text by value.
class SecretText {
public:
    explicit SecretText(const QString& text);
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const QString& text() const { return _text; }
    bool isEmpty() const { return _text.isEmpty(); }
    // A fresh UTF-8 copy that only the caller holds; wipe it once it is sent.
    QByteArray toUtf8() const { return _text.toUtf8(); }

private:
    QString _text;
};

// The same for bytes (a frame that carries a password).
class SecretBytes {
public:
    explicit SecretBytes(QByteArray bytes);
    ~SecretBytes();
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    // A copy that only the caller holds; wipe it once it is sent.
    QByteArray copy() const { return QByteArray(_bytes.constData(), _bytes.size()); }

private:
    QByteArray _bytes;
};

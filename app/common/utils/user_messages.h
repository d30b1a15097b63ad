#pragma once
#include <QString>
#include <functional>
#include <memory>

// A short message for the user from code below the screens: an error or a success,
// named by its translation key or, for a fixed text, given as it stands.
struct UserMessage {
    QString key;   // a translation key; empty for a fixed text
    QString text;  // the fixed text (an error's own words); empty with a key
    bool success = false;

    bool operator==(const UserMessage&) const = default;
};

// The seam through which lower layers tell the user something. They only declare
// what to tell; whoever can show it installs a handler: the screens show a toast, a
// program without windows prints it. With none installed a message goes to the log.
namespace UserMessages {
using Handler = std::function<void(const UserMessage& message)>;

// Installs `handler` for as long as the returned handle lives; the latest live one answers.
[[nodiscard]] std::shared_ptr<void> install(Handler handler);

void error(const QString& key);
void success(const QString& key);
// A text shown as it stands, untranslated.
void text(const QString& text, bool success = false);
}  // namespace UserMessages

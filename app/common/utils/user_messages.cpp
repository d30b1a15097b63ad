#include "common/utils/user_messages.h"

#include "common/utils/guarded_call.h"
#include "common/utils/installed_handler.h"

#include <QDebug>

namespace UserMessages {

namespace {
InstalledHandler<Handler>& installed() {
    static InstalledHandler<Handler> handlers;
    return handlers;
}

void tell(const UserMessage& message) {
    if (const Handler handler = installed().current()) {
        guardedCall("user message", handler, message);
        return;
    }
    qInfo().noquote() << "message for the user (nobody shows it):"
                      << (message.key.isEmpty() ? message.text : message.key);
}
}  // namespace

std::shared_ptr<void> install(Handler handler) { return installed().install(std::move(handler)); }

void error(const QString& key) { tell({key, QString(), false}); }
void success(const QString& key) { tell({key, QString(), true}); }
void text(const QString& text, bool success) { tell({QString(), text, success}); }

}  // namespace UserMessages

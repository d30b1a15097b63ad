#pragma once
#include "common/utils/user_messages.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

namespace testing_support {

// The handler of the user-message seam while it lives (the latest installed): every
// message a lower layer tells the user, as it was told.
struct UserMessageRecorder {
    UserMessageRecorder() {
        _handle = UserMessages::install([this](const UserMessage& m) {
            list.append(m);
            if (also) also(m);
        });
    }
    UserMessageRecorder(const UserMessageRecorder&) = delete;
    UserMessageRecorder& operator=(const UserMessageRecorder&) = delete;

    // Each message by its key, or by its text when it has none.
    QStringList keysOrTexts() const {
        QStringList out;
        for (const UserMessage& m : list) out.append(m.key.isEmpty() ? m.text : m.key);
        return out;
    }

    QList<UserMessage> list;
    std::function<void(const UserMessage&)> also;  // called after each is recorded

private:
    std::shared_ptr<void> _handle;
};

}  // namespace testing_support

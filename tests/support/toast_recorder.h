#pragma once
#include "common/translation/string_extension.h"
#include "support/event_loop.h"
#include "support/user_message_recorder.h"
#include "utils/toast_util.h"

#include <QList>
#include <QStringList>

namespace testing_support {

// Every toast asked for while it lives, with the time it was asked for on the steady
// clock (the clock the fake display stamps its records with). It also records the
// user-message seam (see UserMessageRecorder): a lower layer's message is listed as
// the toast the screens would show for it, in the user's language.
struct ToastRecorder {
    struct Toast {
        QString message;
        bool success = false;
        qint64 atMs = 0;
    };

    ToastRecorder() {
        ToastUtil::setObserver([this](const QString& m, bool s) { list.append({m, s, steadyClockMs()}); });
        seam.also = [this](const UserMessage& m) {
            list.append({m.key.isEmpty() ? m.text : StringExtension::tr(m.key), m.success, steadyClockMs()});
        };
    }
    ~ToastRecorder() { ToastUtil::setObserver({}); }
    ToastRecorder(const ToastRecorder&) = delete;
    ToastRecorder& operator=(const ToastRecorder&) = delete;

    QStringList messages() const {
        QStringList out;
        for (const Toast& t : list) out.append(t.message);
        return out;
    }
    bool has(const QString& m) const { return messages().contains(m); }
    const Toast* find(const QString& m) const {
        for (const Toast& t : list) {
            if (t.message == m) return &t;
        }
        return nullptr;
    }

    QList<Toast> list;
    UserMessageRecorder seam;  // what lower layers told, as they told it
};

}  // namespace testing_support

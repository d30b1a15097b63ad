#pragma once
#include "support/event_loop.h"
#include "utils/toast_util.h"

#include <QList>
#include <QStringList>

namespace testing_support {

// Every toast asked for while it lives, with the time it was asked for on the steady
// clock (the clock the fake display stamps its records with).
struct ToastRecorder {
    struct Toast {
        QString message;
        bool success = false;
        qint64 atMs = 0;
    };

    ToastRecorder() {
        ToastUtil::setObserver([this](const QString& m, bool s) { list.append({m, s, steadyClockMs()}); });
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
};

}  // namespace testing_support

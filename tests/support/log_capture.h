#pragma once
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace testing_support {

// Records every Qt log line while it lives (one at a time), and passes each on to the
// handler that was there before.
class LogCapture {
public:
    LogCapture() { _previous = qInstallMessageHandler(&LogCapture::record); }
    ~LogCapture() {
        qInstallMessageHandler(_previous);
        _previous = nullptr;
        QMutexLocker lock(&mutex());
        lines().clear();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(const QString& part) const {
        QMutexLocker lock(&mutex());
        for (const QString& line : lines()) {
            if (line.contains(part)) return true;
        }
        return false;
    }
    QStringList all() const {
        QMutexLocker lock(&mutex());
        return lines();
    }
    void clear() {
        QMutexLocker lock(&mutex());
        lines().clear();
    }

private:
    // Libraries may log from their own threads.
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        {
            QMutexLocker lock(&mutex());
            lines().append(message);
        }
        if (_previous) _previous(type, context, message);
    }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static inline QtMessageHandler _previous = nullptr;
};

}  // namespace testing_support

#pragma once
// Records the warnings logged while it lives (tests run on one thread).
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace discovery_test {

class LogCapture {
public:
    LogCapture() : _previous(qInstallMessageHandler(&LogCapture::handle)) { lines().clear(); }
    ~LogCapture() { qInstallMessageHandler(_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Warnings so far, in order.
    static QStringList& lines() {
        static QStringList recorded;
        return recorded;
    }
    // The warnings that contain `text`.
    static QStringList containing(const QString& text) { return lines().filter(text); }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg) lines() << message;
    }
    QtMessageHandler _previous;
};

}  // namespace discovery_test

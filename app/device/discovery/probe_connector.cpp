#include "device/discovery/probe_connector.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

namespace {

// Owns the socket until it is handed over; deletes itself when done.
class ConnectAttempt : public QObject {
public:
    ConnectAttempt(QObject* context, ProbeConnector::Callback done)
        : _context(context), _hasContext(context != nullptr), _done(std::move(done)), _socket(new QTcpSocket(this)) {
        _timer.setSingleShot(true);
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] { finish(false); });
        QObject::connect(_socket, &QTcpSocket::connected, this, [this] { finish(true); });
        QObject::connect(_socket, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
        if (context) QObject::connect(context, &QObject::destroyed, this, [this] { abandon(); });
    }

    void start(const QString& host, quint16 port, int timeoutMs) {
        const QHostAddress address(host);
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            QTimer::singleShot(0, this, [this] { finish(false); });
            return;
        }
        _timer.start(timeoutMs);
        _starting = true;
        _socket->connectToHost(address, port);
        _starting = false;
        if (_pendingResult) {
            const bool ok = *_pendingResult;
            QTimer::singleShot(0, this, [this, ok] { finish(ok); });
        }
    }

private:
    void finish(bool ok) {
        if (_finished) return;
        if (_starting) {
            _pendingResult = ok;
            return;
        }
        _finished = true;
        _timer.stop();
        _socket->disconnect(this);
        QTcpSocket* socket = nullptr;
        if (ok && _socket->state() == QAbstractSocket::ConnectedState) {
            socket = _socket;
            socket->setParent(nullptr);
        } else {
            _socket->abort();
        }
        deleteLater();
        if (_hasContext && !_context) {
            delete socket;
            return;
        }
        ProbeConnector::Callback done = std::move(_done);
        if (done) done(socket);
    }

    void abandon() {
        if (_finished) return;
        _finished = true;
        _timer.stop();
        _socket->disconnect(this);
        _socket->abort();
        deleteLater();
    }

    QPointer<QObject> _context;
    bool _hasContext;
    ProbeConnector::Callback _done;
    QTcpSocket* _socket;
    QTimer _timer;
    std::optional<bool> _pendingResult;
    bool _starting = false;
    bool _finished = false;
};

}  // namespace

void ProbeConnector::connect(const QString& host, quint16 port, int timeoutMs, QObject* context, Callback done) {
    auto* attempt = new ConnectAttempt(context, std::move(done));
    attempt->start(host, port, timeoutMs);
}

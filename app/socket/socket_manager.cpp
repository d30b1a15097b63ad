#include "socket/socket_manager.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

QString toString(ConnectState state) {
    return state == ConnectState::success ? QStringLiteral("ConnectState.success")
                                          : QStringLiteral("ConnectState.fail");
}

// Connections are cut first, so signals emitted by abort() reach no receiver while the owner is
// letting go.
void SocketDeleter::operator()(QTcpSocket* socket) const {
    if (!socket) return;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

namespace {

// One connect in flight; frees itself once it has answered.
class ConnectAttempt : public QObject {
public:
    ConnectAttempt(SocketManager::ConnectCallback callback, QObject* context, Clock& clock)
        : _callback(std::move(callback)),
          _context(context),
          _hasContext(context != nullptr),
          _timer(clock.timer([this] { finish(false); })) {
        if (context) QObject::connect(context, &QObject::destroyed, this, [this] { abandon(); });
    }

    void start(const QHostAddress& address, quint16 port, int timeoutMs, QIODevice::OpenMode mode) {
        _socket.reset(new QTcpSocket);
        QTcpSocket* socket = _socket.get();
        QObject::connect(socket, &QTcpSocket::connected, this, [this] { finish(true); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
        _timer->start(std::max(0, timeoutMs));
        socket->connectToHost(address, port, mode);
    }

    void fail() { finish(false); }

    // The caller is gone: nothing more is reported.
    void abandon() {
        _callback = nullptr;
        _timer->stop();
        _socket.reset();
        _done = true;
        deleteLater();
    }

private:
    // Answers on a later turn, never inside connectToHost or a socket signal.
    void finish(bool ok) {
        if (_done) return;
        _done = true;
        _timer->stop();
        if (_socket) QObject::disconnect(_socket.get(), nullptr, this, nullptr);
        SocketHandle socket = ok ? std::move(_socket) : SocketHandle();
        _socket.reset();
        auto shared = std::make_shared<SocketHandle>(std::move(socket));
        QTimer::singleShot(0, this, [this, ok, shared] {
            auto callback = std::move(_callback);
            deleteLater();
            if (_hasContext && !_context) return;  // the socket closes with its handle
            if (callback) callback(ok ? ConnectState::success : ConnectState::fail, std::move(*shared));
        });
    }

    SocketManager::ConnectCallback _callback;
    QPointer<QObject> _context;
    bool _hasContext;
    SocketHandle _socket;
    std::unique_ptr<ClockTimer> _timer;
    bool _done = false;
};

}  // namespace

void SocketManager::connect(const QString& host, quint16 port, ConnectCallback callback, int timeoutMs,
                            QObject* context, QIODevice::OpenMode mode, const std::shared_ptr<Clock>& clock) {
    auto* attempt = new ConnectAttempt(std::move(callback), context, *Clock::orSystem(clock));
    QHostAddress address;
    if (!address.setAddress(host) || port == 0) {
        attempt->fail();
        return;
    }
    attempt->start(address, port, timeoutMs, mode);
}

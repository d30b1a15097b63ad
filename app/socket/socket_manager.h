#pragma once
#include "common/utils/clock.h"

#include <QIODevice>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QObject;
class QTcpSocket;

// Outcome of a TCP connect.
enum class ConnectState { success, fail };
QString toString(ConnectState state);

// Owns a socket: closing and freeing it (later, so it may happen inside one of the
// socket's own signals).
struct SocketDeleter {
    void operator()(QTcpSocket* socket) const;
};
using SocketHandle = std::unique_ptr<QTcpSocket, SocketDeleter>;

class SocketManager {
public:
    using ConnectCallback = std::function<void(ConnectState state, SocketHandle socket)>;

    static constexpr int defaultConnectTimeoutMs = 3000;

    // Opens a TCP connection to `host` (an IP address; names are not looked up) and
    // calls `callback` once, on a later turn of the event loop: success with the open
    // socket (no parent), or fail without one (refused, unreachable, time-out, bad
    // address). When `context` is destroyed first, the attempt is dropped at once and
    // nothing is called. The socket is opened in `mode` (Unbuffered: writes go
    // straight to the system). The time-out runs on `clock` (unset: the system's).
    static void connect(const QString& host, quint16 port, ConnectCallback callback,
                        int timeoutMs = defaultConnectTimeoutMs, QObject* context = nullptr,
                        QIODevice::OpenMode mode = QIODevice::ReadWrite,
                        const std::shared_ptr<Clock>& clock = nullptr);
};

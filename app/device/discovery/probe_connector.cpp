#include "device/discovery/probe_connector.h"

#include "socket/socket_manager.h"

#include <QHostAddress>
#include <QTcpSocket>

void ProbeConnector::connect(const QString& host, quint16 port, int timeoutMs, QObject* context, Callback done,
                             const std::shared_ptr<Clock>& clock) {
    // Probes go to IPv4 hosts of the local network only.
    const QString address = QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol ? host : QString();
    SocketManager::connect(
        address, port,
        [done = std::move(done)](ConnectState state, SocketHandle socket) {
            QTcpSocket* open = state == ConnectState::success ? socket.release() : nullptr;
            if (done) done(open);
        },
        timeoutMs, context, QIODevice::ReadWrite, clock);
}

#pragma once
#include "common/utils/clock.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;
class QTcpSocket;

// TCP connect with a time-out for the probe connections (SocketManager::connect,
// IPv4 hosts only), handing over a plain socket.
namespace ProbeConnector {
// Called once, never from inside connect(): the connected socket (the callee owns it,
// no parent) or nullptr when the connect was refused, failed or took longer than
// `timeoutMs` on `clock` (unset: the system's). When `context` is destroyed first, the
// attempt ends without a call.
using Callback = std::function<void(QTcpSocket* socket)>;

void connect(const QString& host, quint16 port, int timeoutMs, QObject* context, Callback done,
             const std::shared_ptr<Clock>& clock = nullptr);
}

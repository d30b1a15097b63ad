#include "device/discovery/ssdp_search.h"

#include "device/discovery/discovery_log.h"

#include <QNetworkInterface>
#include <QUdpSocket>
#include <QVariant>

namespace {
constexpr int requestCount = 3;
// Datagrams read per turn of the event loop, so that a flood cannot hold off the window's end.
constexpr int datagramsPerTurn = 64;
}

SsdpSearch::SsdpSearch(DiscoveryConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)), _clock(Clock::orSystem(_config.clock)) {
    _window = _clock->timer([this] { finishNow(); });
    _sendTimer = _clock->timer([this] { sendTick(); });
}

SsdpSearch::~SsdpSearch() { closeSocket(); }

// The search has no parent, so its own callback has to free it. That callback runs inside
// finishNow() of the same object, hence deleteLater() instead of a plain delete.
void SsdpSearch::udpBroadCast(const QByteArray& payload, RepliesCallback callback, const DiscoveryConfig& config) {
    auto* search = new SsdpSearch(config);
    search->start(payload, [search, callback = std::move(callback)](const QStringList& replies) {
        search->deleteLater();
        if (callback) callback(replies);
    });
}

void SsdpSearch::start(const QByteArray& payload, RepliesCallback callback) {
    if (_running) return;
    _running = true;
    _payload = payload;
    _callback = std::move(callback);
    _collector = SsdpReplyCollector(_config.ssdpMaxDisplays, _config.ssdpMaxDatagramBytes);
    _datagram.resize(qMax(0, _config.ssdpMaxDatagramBytes) + 1);
    _ticks = 0;
    _startMs = _clock->nowMs();
    _window->start(_config.ssdpWindowMs);
    _socketOpened = openSocket();
    if (!_socketOpened) {
        closeSocket();
        return;
    }
    armSend();
}

// The next send, counted from the start so that the intervals do not drift.
void SsdpSearch::armSend() {
    const qint64 due = _startMs + qint64(_ticks + 1) * _config.ssdpSendIntervalMs;
    _sendTimer->start(int(std::max<qint64>(0, due - _clock->nowMs())));
}

bool SsdpSearch::openSocket() {
    _socket = new QUdpSocket(this);
    // No address sharing: a second search must not bind the same port beside this one.
    if (!_socket->bind(_config.ssdpLocalAddress, _config.ssdpLocalPort, QAbstractSocket::DontShareAddress))
        return false;
    if (_config.ssdpGroupAddress.isMulticast()) {
        if (!_config.multicastInterface.isEmpty()) {
            const QNetworkInterface iface = QNetworkInterface::interfaceFromName(_config.multicastInterface);
            // Never fall back to another interface than the one asked for.
            if (!iface.isValid()) return false;
            _socket->setMulticastInterface(iface);
            if (_socket->multicastInterface().name() != iface.name()) return false;
        }
        // A negative TTL leaves the system's default in place.
        if (_config.multicastTtl >= 0)
            _socket->setSocketOption(QAbstractSocket::MulticastTtlOption, _config.multicastTtl);
    }
    connect(_socket, &QUdpSocket::readyRead, this, &SsdpSearch::readDatagrams);
    return true;
}

void SsdpSearch::readDatagrams() {
    if (!_socket) return;
    // A datagram longer than the buffer is cut by the read, which the one spare byte shows.
    for (int i = 0; i < datagramsPerTurn && _socket->hasPendingDatagrams(); ++i) {
        const qint64 size = _socket->readDatagram(_datagram.data(), _datagram.size());
        if (size < 0) break;
        _collector.take(QByteArrayView(_datagram.constData(), size), size);
    }
}

void SsdpSearch::sendTick() {
    ++_ticks;
    if (!_socket) return;
    _socket->writeDatagram(_payload, _config.ssdpGroupAddress, _config.ssdpGroupPort);
    if (_ticks < requestCount) armSend();
}

void SsdpSearch::closeSocket() {
    _sendTimer->stop();
    if (!_socket) return;
    _socket->disconnect(this);
    _socket->close();
    _socket->deleteLater();
    _socket = nullptr;
}

void SsdpSearch::finishNow() {
    if (!_running) return;
    readDatagrams();
    _running = false;
    _window->stop();
    closeSocket();
    RepliesCallback callback = std::move(_callback);
    _callback = nullptr;
    const QString summary = _collector.summary();
    if (!summary.isEmpty()) qCWarning(lcDiscovery).noquote() << summary;
    const QStringList replies = _collector.replies();
    _collector = SsdpReplyCollector(0, 0);
    _datagram = QByteArray();
    if (callback) callback(replies);
}

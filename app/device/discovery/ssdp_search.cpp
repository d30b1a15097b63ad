#include "device/discovery/ssdp_search.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QVariant>

namespace {
constexpr int requestCount = 3;
}

SsdpSearch::SsdpSearch(DiscoveryConfig config, QObject* parent) : QObject(parent), _config(std::move(config)) {
    _window.setSingleShot(true);
    _window.setTimerType(Qt::PreciseTimer);
    connect(&_window, &QTimer::timeout, this, &SsdpSearch::finishNow);
    _sendTimer.setTimerType(Qt::PreciseTimer);
    connect(&_sendTimer, &QTimer::timeout, this, &SsdpSearch::sendTick);
}

SsdpSearch::~SsdpSearch() { closeSocket(); }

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
    _replies.clear();
    _ticks = 0;
    _window.start(_config.ssdpWindowMs);
    _socketOpened = openSocket();
    if (!_socketOpened) {
        closeSocket();
        return;
    }
    _sendTimer.start(_config.ssdpSendIntervalMs);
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
        if (_config.multicastTtl >= 0)
            _socket->setSocketOption(QAbstractSocket::MulticastTtlOption, _config.multicastTtl);
    }
    connect(_socket, &QUdpSocket::readyRead, this, &SsdpSearch::readDatagrams);
    return true;
}

void SsdpSearch::readDatagrams() {
    if (!_socket) return;
    while (_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket->receiveDatagram();
        if (!datagram.isValid()) break;
        _replies << QString::fromLatin1(datagram.data());
    }
}

void SsdpSearch::sendTick() {
    ++_ticks;
    if (_ticks > requestCount || !_socket) {
        _sendTimer.stop();
        return;
    }
    _socket->writeDatagram(_payload, _config.ssdpGroupAddress, _config.ssdpGroupPort);
}

void SsdpSearch::closeSocket() {
    _sendTimer.stop();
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
    _window.stop();
    closeSocket();
    RepliesCallback callback = std::move(_callback);
    _callback = nullptr;
    const QStringList replies = std::exchange(_replies, {});
    if (callback) callback(replies);
}

/*
 * Answers UDP search requests with scripted texts. start() binds the socket, joins the multicast
 * group if one is given, and hooks up readyRead; from then on readPending() logs each valid
 * datagram in `requests` and writes `replies` back to its sender. reply() builds one such text
 * without touching any object state, so replies can be prepared before start().
 */
#include "fake_discovery/ssdp_responder.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

FakeSsdpResponder::FakeSsdpResponder(QObject* parent) : QObject(parent) { _clock.start(); }

FakeSsdpResponder::~FakeSsdpResponder() = default;

bool FakeSsdpResponder::start(const Options& options) {
    delete _socket;
    _socket = new QUdpSocket(this);
    // A group port is bound shared, since other sockets on the same machine may already hold it.
    const auto mode = options.group.isNull() ? QAbstractSocket::DefaultForPlatform
                                             : QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    if (!_socket->bind(options.bindAddress, options.port, mode)) return false;
    if (!options.group.isNull()) {
        const QNetworkInterface iface = QNetworkInterface::interfaceFromName(options.interfaceName);
        if (!iface.isValid() || !_socket->joinMulticastGroup(options.group, iface)) return false;
    }
    connect(_socket, &QUdpSocket::readyRead, this, &FakeSsdpResponder::readPending);
    _clock.restart();
    return true;
}

quint16 FakeSsdpResponder::port() const { return _socket ? _socket->localPort() : 0; }

QByteArray FakeSsdpResponder::reply(const QByteArray& location, const QByteArray& name, const Style& style) {
    const QByteArray end = style.lfOnly ? "\n" : "\r\n";
    const QByteArray gap = style.spaceAfterColon ? " " : "";
    QByteArray text = style.statusLine + end;
    text += "CACHE-CONTROL:max-age=1800" + end;
    if (style.withLocation) text += "LOCATION:" + gap + location + end;
    if (style.withServer) text += "SERVER:" + gap + name + end;
    // The second line end makes the empty line that closes an HTTP-style header block.
    text += "ST:ssdp:orvanta_client" + end + end;
    return text;
}

void FakeSsdpResponder::readPending() {
    while (_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket->receiveDatagram();
        if (!datagram.isValid()) break;
        requests.append({datagram.data(), _clock.elapsed(), datagram.senderAddress(), quint16(datagram.senderPort())});
        // The request is already logged here, so the first one sees size 1 and is answered;
        // clearing `requests` arms it again.
        if (answerFirstOnly && requests.size() > 1) continue;
        for (const QByteArray& r : replies) _socket->writeDatagram(r, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

/*
 * Accepts connections, collects what each one sends and, once six bytes are there, plays the
 * script's mode on it: the name reply whole, cut, split or delayed, other bytes, or no reply.
 * listen() wires accept(), which adds an entry to `connections` and hooks the socket's signals;
 * the read handler does the rest. Delayed steps run on `clock`, or the system's when unset, and
 * `settled` lets a test see that a probe was handled before it moves time.
 */
#include "fake_discovery/probe_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

FakeProbeServer::FakeProbeServer(Script s, QObject* parent) : QObject(parent), script(std::move(s)) {
    _clock.start();
}

FakeProbeServer::~FakeProbeServer() = default;

bool FakeProbeServer::listen(const QHostAddress& address, quint16 port) {
    delete _server;
    _server = new QTcpServer(this);
    if (!_server->listen(address, port)) return false;
    connect(_server, &QTcpServer::newConnection, this, &FakeProbeServer::accept);
    return true;
}

quint16 FakeProbeServer::port() const { return _server ? _server->serverPort() : 0; }
QHostAddress FakeProbeServer::address() const { return _server ? _server->serverAddress() : QHostAddress(); }

QByteArray FakeProbeServer::nameReply(const QByteArray& name) {
    QByteArray reply = QByteArray::fromHex("0535a4");
    // A single length byte, so a name may have at most 255 bytes; "A_ke51" gives 06 and a reply of
    // 10 bytes.
    reply.append(char(quint8(name.size())));
    reply.append(name);
    return reply;
}

void FakeProbeServer::accept() {
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        // An index, not a reference: a later append may move the entries.
        const qsizetype index = connections.size();
        connections.append({{}, _clock.elapsed()});
        connect(socket, &QTcpSocket::disconnected, this, [this] { ++_closed; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index, answered] {
            connections[index].received += socket->readAll();
            // The probe may arrive in pieces; what follows the answered part is recorded but gets
            // no second answer.
            if (*answered || connections[index].received.size() < 6) return;
            *answered = true;
            // The socket is deleted after a disconnect, so a delayed step may find it gone; the
            // pointer is then null.
            QPointer<QTcpSocket> s(socket);
            const Script sc = script;
            auto finish = [s, sc] {
                if (s && sc.closeAfterReply) s->disconnectFromHost();
            };
            const auto later = [this](int ms, std::function<void()> step) {
                _delays.push_back(Clock::orSystem(clock)->timer(std::move(step)));
                _delays.back()->start(ms);
            };
            ++settled;
            const QByteArray full = nameReply(sc.name);
            switch (sc.mode) {
            case Mode::fine:
                socket->write(full);
                finish();
                break;
            case Mode::shortReply: {
                QByteArray cut = full;
                // A 9-byte name is announced as 12, so the reader is left waiting for 3 bytes.
                cut[3] = char(quint8(qMin(255, int(sc.name.size()) + 3)));
                socket->write(cut);
                finish();
                break;
            }
            case Mode::split: {
                // Header plus half the name: with a 9-byte name, 8 bytes go now and 5 after the
                // delay.
                const qsizetype half = 4 + sc.name.size() / 2;
                socket->write(full.left(half));
                socket->flush();
                later(sc.delayMs, [s, full, half, finish] {
                    if (!s) return;
                    s->write(full.mid(half));
                    finish();
                });
                break;
            }
            case Mode::late:
                later(sc.delayMs, [s, full, finish] {
                    if (!s) return;
                    s->write(full);
                    finish();
                });
                break;
            case Mode::silent:
                break;
            case Mode::closeAtOnce:
                socket->disconnectFromHost();
                break;
            case Mode::raw:
                socket->write(sc.rawReply);
                finish();
                break;
            }
        });
    }
}

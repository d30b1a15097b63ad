/*
 * Serves prepared messages over TCP and logs each request byte with its time. An accepted socket
 * gets a Connection; its bytes go through _onRead, which parses the request and calls _serve,
 * which loads one message and hands it to _sendSome. _sendSome writes a piece and books its own
 * next call through _later until the message is done, stalled or cut by its script. Connections
 * stay in _connections after their sockets are gone, so the accessors still answer by order of
 * acceptance.
 */
#include "fake_download_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <algorithm>

// Shared by _connections and by the lambdas of sockets and timers, so a delayed step can still run
// after the link closed. The QPointer turns null once the socket is deleted, which is why each use
// checks it.
struct FakeDownloadServer::Connection {
    QPointer<QTcpSocket> socket;
    QList<LoggedByte> log;
    int count = -1;           // N of the request, -1 until it came
    QList<int> wanted;        // the request's indexes
    int next = 0;             // position of the next index to serve
    QList<int> served;
    QList<qint64> finishedAt;
    bool closedByClient = false;
    bool closedByServer = false;
    // The message being sent.
    QByteArray out;
    qint64 pos = 0;
    DownloadScript script;
    // Set when pauseAt is reached, so that the resumed send does not stop at the same place again;
    // _serve clears it for each message.
    bool paused = false;
    // Stays true through a pause or a stall: a request for the next file at that time is a
    // protocol error.
    bool sending = false;
};

FakeDownloadServer::FakeDownloadServer(QObject* parent) : QObject(parent), _server(new QTcpServer(this)) {
    _clock.start();
    connect(_server, &QTcpServer::newConnection, this, &FakeDownloadServer::_onNewConnection);
}

FakeDownloadServer::~FakeDownloadServer() = default;

void FakeDownloadServer::setClock(std::shared_ptr<Clock> clock) {
    _handClock = std::move(clock);
    _handStart = _handClock ? _handClock->nowMs() : 0;
}

qint64 FakeDownloadServer::now() const { return _handClock ? _handClock->nowMs() - _handStart : _clock.elapsed(); }

// Looks at Qt's write buffers alone; pieces a script has yet to write are not counted.
bool FakeDownloadServer::flushed() const {
    for (const auto& c : _connections)
        if (c->socket && c->socket->bytesToWrite() > 0) return false;
    return true;
}

void FakeDownloadServer::_later(int ms, std::function<void()> step) {
    if (!_handClock) {
        QTimer::singleShot(ms, this, std::move(step));
        return;
    }
    // The timer comes in a unique_ptr and would be destroyed on return, so _delays owns it for as
    // long as the server lives.
    _delays.push_back(_handClock->timer(std::move(step)));
    _delays.back()->start(ms);
}

// T counts the two length fields too: a name of 3 bytes and data of 25 give T = 8 + 3 + 25 = 36.
QByteArray FakeDownloadServer::message(const QByteArray& name, const QByteArray& data) {
    return message(quint32(8 + name.size() + data.size()), qint32(name.size()), name, data);
}

QByteArray FakeDownloadServer::message(quint32 total, qint32 nameLength, const QByteArray& name,
                                       const QByteArray& data) {
    char head[8];
    qToBigEndian(total, head);
    qToBigEndian(nameLength, head + 4);
    return QByteArray(head, 8) + name + data;
}

bool FakeDownloadServer::listen(const QHostAddress& address, quint16 port) {
    if (!_server->listen(address, port)) return false;
    _address = _server->serverAddress();
    _port = _server->serverPort();
    return true;
}

// Replaces what the index had before. A message already being sent goes on unchanged, as its
// connection holds its own copy.
void FakeDownloadServer::setItem(int index, const QByteArray& message, const DownloadScript& script) {
    _messages[index] = message;
    _scripts[index] = script;
}

const FakeDownloadServer::Connection* FakeDownloadServer::_at(int connection) const {
    if (connection < 0 || connection >= int(_connections.size())) return nullptr;
    return _connections[size_t(connection)].get();
}

QByteArray FakeDownloadServer::requestBytes(int connection) const {
    QByteArray out;
    if (const Connection* c = _at(connection))
        for (const LoggedByte& b : c->log) out.append(char(b.byte));
    return out;
}

QList<FakeDownloadServer::LoggedByte> FakeDownloadServer::requestLog(int connection) const {
    const Connection* c = _at(connection);
    return c ? c->log : QList<LoggedByte>{};
}

QList<int> FakeDownloadServer::served(int connection) const {
    const Connection* c = _at(connection);
    return c ? c->served : QList<int>{};
}

QList<qint64> FakeDownloadServer::finishedSendingAt(int connection) const {
    const Connection* c = _at(connection);
    return c ? c->finishedAt : QList<qint64>{};
}

bool FakeDownloadServer::closedByClient(int connection) const {
    const Connection* c = _at(connection);
    return c && c->closedByClient;
}

void FakeDownloadServer::_onNewConnection() {
    // Several connections may be waiting by the time the slot runs, so the queue is drained.
    while (_server->hasPendingConnections()) {
        QTcpSocket* socket = _server->nextPendingConnection();
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        _connections.push_back(c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { _onRead(c); });
        connect(socket, &QTcpSocket::disconnected, this, [c] {
            if (!c->closedByServer) c->closedByClient = true;
        });
        // Bytes that came before readyRead was connected would raise no signal of their own.
        if (socket->bytesAvailable() > 0) _onRead(c);
    }
}

// Parses byte by byte, so it doesn't matter how TCP splits the request. For 02 02 05, count
// becomes 2, wanted becomes {2, 5} and index 2 is served; a later 02 then serves index 5.
void FakeDownloadServer::_onRead(const std::shared_ptr<Connection>& c) {
    if (!c->socket) return;
    const QByteArray bytes = c->socket->readAll();
    for (char ch : bytes) {
        const quint8 b = quint8(ch);
        c->log.append({now(), b});
        if (c->count < 0) {
            c->count = b;
            if (c->count == 0) _errors << QStringLiteral("request for no files");
            continue;
        }
        if (c->wanted.size() < c->count) {
            c->wanted.append(b);
            if (c->wanted.size() == c->count) _serve(c, c->wanted[c->next++]);
            continue;
        }
        // Asking for the next file: the byte N alone, and only when one is left.
        if (b != c->count) {
            _errors << QStringLiteral("unexpected byte %1 after the request").arg(b);
        } else if (c->sending) {
            _errors << QStringLiteral("next file asked for while one is being sent");
        } else if (c->next >= c->wanted.size()) {
            _errors << QStringLiteral("next file asked for after the last one");
        } else {
            _serve(c, c->wanted[c->next++]);
        }
    }
}

void FakeDownloadServer::_serve(const std::shared_ptr<Connection>& c, int index) {
    // Noted before the lookup, so an index without an item shows up in served() as well as in the
    // errors.
    c->served.append(index);
    std::optional<QByteArray> message;
    // An item that was set goes before the source. Items from the source get a default script
    // unless setItem gave one for that index.
    if (_messages.contains(index)) message = _messages.value(index);
    else if (_source) message = _source(index);
    if (!message) {
        _errors << QStringLiteral("no item %1").arg(index);
        return;
    }
    c->script = _scripts.value(index);
    c->out = *message + c->script.trailing;
    c->pos = 0;
    c->paused = false;
    c->sending = true;
    _sendSome(c);
}

// Each call moves pos to the nearest limit: 38 bytes with chunkSize 10 go out as 10, 10, 10 and 8,
// with gapMs between them.
void FakeDownloadServer::_sendSome(const std::shared_ptr<Connection>& c) {
    if (!c->socket || c->socket->state() != QAbstractSocket::ConnectedState) return;
    const DownloadScript& s = c->script;
    qint64 limit = c->out.size();
    if (s.chunkSize > 0) limit = std::min(limit, c->pos + s.chunkSize);
    // Cuts the piece short so that pos lands exactly on pauseAt, which the equality test below
    // relies on: chunks of 10 with pauseAt 25 stop at 10, 20 and 25.
    if (s.pauseAt >= 0 && !c->paused && c->pos < s.pauseAt) limit = std::min(limit, s.pauseAt);
    if (s.closeAt >= 0 && c->pos < s.closeAt) limit = std::min(limit, s.closeAt);
    if (limit > c->pos) {
        c->socket->write(c->out.constData() + c->pos, limit - c->pos);
        c->socket->flush();
    }
    c->pos = limit;
    // Tested before the end of the message, so a scripted close leaves no entry in finishedAt,
    // even when closeAt equals the full size.
    if (s.closeAt >= 0 && c->pos >= s.closeAt) {
        c->sending = false;
        // Must be set before disconnecting, as the disconnected handler reads it to tell who
        // closed.
        c->closedByServer = true;
        c->socket->disconnectFromHost();
        return;
    }
    if (c->pos >= c->out.size()) {
        c->sending = false;
        c->finishedAt.append(now());
        return;
    }
    if (s.pauseAt >= 0 && !c->paused && c->pos == s.pauseAt) {
        c->paused = true;
        if (s.pauseMs < 0) return;  // stalls for good
        _later(s.pauseMs, [this, c] { _sendSome(c); });
        return;
    }
    _later(s.gapMs, [this, c] { _sendSome(c); });
}

/*
 * Accepts uploads, parses each message as it arrives and files one ReceivedUpload for each
 * connection that ends. Reads are driven by readyRead or, for a slow reader, by a clock timer;
 * _read limits them to what the faults allow, _take parses the bytes and _complete closes or keeps
 * the link once the message is whole. Endings go through _finish, which files the record and emits
 * uploadEnded. Buffer sizes and the slow timer are set up on acceptance, so those faults must be
 * chosen before a client connects, while the reset and die limits are looked up on each read.
 */
#include "fake_upload_server.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <utility>

#include <sys/ioctl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr qint64 headBytes = 17;  // type, T, L
// Bounds how much _take buffers on the word of the sender, and keeps 16 + L far from overflow.
constexpr quint64 longestName = 1 << 20;
}  // namespace

// For the name a.mp4 and 10 data bytes, T is 16 + 5 + 10 = 31, so dataBytes must be 10 and
// totalBytes 32. An empty problem with a complete header means T is at least 16 + L, so the
// subtraction cannot wrap.
bool ReceivedUpload::complete() const {
    return problem.isEmpty() && headerComplete && !resetByServer && type == 0x01 &&
           quint64(dataBytes) == declaredTotal - 16 - declaredNameLength &&
           quint64(totalBytes) == 1 + declaredTotal;
}

struct FakeUploadServer::Connection {
    QPointer<QTcpSocket> socket;
    QElapsedTimer clock;
    std::unique_ptr<ClockTimer> tick;  // a slow reader's next portion
    ReceivedUpload record;
    // The 17 fixed bytes, then the name; file data does not go in here.
    QByteArray head;
    bool fieldsKnown = false;
    bool ended = false;
};

FakeUploadServer::FakeUploadServer(QObject* parent) : QObject(parent), _server(new QTcpServer(this)) {
    // One buffer serves the reads of all connections, as its content is used up before the next
    // read. Its size is also the most a single arrival can hold.
    _scratch.resize(256 * 1024);
    connect(_server, &QTcpServer::newConnection, this, &FakeUploadServer::_onNewConnection);
}

FakeUploadServer::~FakeUploadServer() {
    // These duplicates are what kept finished links open, so their senders see the end here.
    for (int fd : _keptLinks) ::close(fd);
    if (_held >= 0) ::close(_held);
}

void FakeUploadServer::readSlowly(qint64 bytesPerTick, int tickMs, std::shared_ptr<Clock> clock) {
    _slowBytes = bytesPerTick;
    _slowTickMs = tickMs;
    _slowClock = Clock::orSystem(clock);
}

bool FakeUploadServer::listen(const QHostAddress& address, quint16 port) {
    // A port held after refuse() is this server's to listen on again.
    if (_held >= 0) ::close(std::exchange(_held, -1));
    if (!_server->listen(address, port)) return false;
    _address = _server->serverAddress();
    _port = _server->serverPort();
    return true;
}

void FakeUploadServer::refuse() {
    // A second call returns here and leaves the held socket in place.
    if (!_server->isListening()) return;
    _server->close();
    // The port stays bound without a listener: connections to it are refused, and no
    // other server (another test beside this one) can take it and accept them.
    _held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(_port);
    addr.sin_addr.s_addr = htonl(_address.toIPv4Address());
    if (_held < 0 || ::bind(_held, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // The port has no listener in this case either; what is lost is the hold on it.
        qWarning() << "fake upload server: port" << _port << "could not be held after refusing";
        if (_held >= 0) ::close(_held);
        _held = -1;
    }
}

void FakeUploadServer::stopReadingAfter(qint64 bytes, int buffer) {
    _stopAfter = bytes;
    _stopBuffer = buffer;
    // Set on the listener, the small buffer is what the new connections advertise
    // from their first segment on.
    const int size = std::max(buffer, 1);
    if (_server->isListening())
        ::setsockopt(int(_server->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

void FakeUploadServer::_onNewConnection() {
    while (_server->hasPendingConnections()) {
        QTcpSocket* socket = _server->nextPendingConnection();
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        c->clock.start();
        ++_accepted;
        _open.push_back(c);
        connect(socket, &QTcpSocket::disconnected, this, [this, c] { _finish(c); });
        // The sizes are raised to at least 1 because Qt takes a read buffer size of 0 as
        // unlimited, the opposite of what is wanted.
        if (_stopAfter >= 0) {
            // Qt keeps at most this much unread, so the kernel's window closes too.
            socket->setReadBufferSize(std::max<qint64>(_stopBuffer, 1));
            const int size = std::max(_stopBuffer, 1);
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
        if (_slowBytes > 0) {
            // Small buffers make the sender wait for the reader.
            socket->setReadBufferSize(_slowBytes);
            const int size = int(std::max<qint64>(_slowBytes, 4096));
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
            // The connection owns this timer, so a strong capture would be a cycle that keeps both
            // alive. The lock inside holds the connection while _read may drop it from _open.
            std::weak_ptr<Connection> weak = c;
            c->tick = _slowClock->timer([this, weak] {
                const auto c = weak.lock();
                if (!c || c->ended) return;
                _read(c);
                if (!c->ended) c->tick->start(_slowTickMs);
            });
            c->tick->start(_slowTickMs);
        } else {
            connect(socket, &QTcpSocket::readyRead, this, [this, c] { _read(c); });
        }
        // Catches bytes that came before readyRead was connected; a slow reader leaves them for
        // its first tick.
        if (socket->bytesAvailable() > 0 && _slowBytes == 0) _read(c);
    }
}

void FakeUploadServer::_read(const std::shared_ptr<Connection>& c) {
    while (!c->ended && c->socket && c->socket->bytesAvailable() > 0) {
        qint64 cap = _scratch.size();
        // Reading stops exactly on a limit: with resetAfter(1000) and 900 bytes read, the cap is
        // 100. Once a stop limit is reached the cap is 0, nothing is read, and the unread bytes
        // fill the buffers.
        if (_resetAfter >= 0) cap = std::min(cap, std::max<qint64>(_resetAfter - c->record.totalBytes, 0));
        if (_stopAfter >= 0) cap = std::min(cap, std::max<qint64>(_stopAfter - c->record.totalBytes, 0));
        if (_dieAfter >= 0) cap = std::min(cap, std::max<qint64>(_dieAfter - c->record.totalBytes, 0));
        if (_slowBytes > 0) cap = std::min(cap, _slowBytes);
        const qint64 n = cap > 0 ? c->socket->read(_scratch.data(), cap) : 0;
        if (n > 0) {
            c->record.arrivals.append({c->clock.elapsed(), n});
            _take(*c, _scratch.constData(), n);
            _complete(c);
            // _complete ends the connection at once when the link is to be kept.
            if (c->ended) return;
        }
        if (_resetAfter >= 0 && c->record.totalBytes >= _resetAfter) {
            // SO_LINGER 0: closing sends RST instead of FIN.
            const linger off{1, 0};
            ::setsockopt(int(c->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &off, sizeof off);
            c->record.resetByServer = true;
            // Aborting can run _finish through the disconnected signal, so resetByServer has to be
            // set by now to get into the filed record. The call after it then does nothing.
            c->socket->abort();
            _finish(c);
            return;
        }
        if (_dieAfter >= 0 && c->record.totalBytes >= _dieAfter) {
            // What is left unread goes with the socket, as when its process is killed.
            c->record.diedMidway = true;
            c->socket->close();
            _finish(c);
            return;
        }
        if (n <= 0 || _slowBytes > 0) break;  // a slow reader takes one portion per tick
    }
}

qint64 FakeUploadServer::bytesReadOnOpenConnections() const {
    qint64 total = 0;
    for (const auto& c : _open) total += c->record.totalBytes;
    return total;
}

qint64 FakeUploadServer::bytesHeldOnOpenConnections() const {
    qint64 total = 0;
    for (const auto& c : _open) {
        total += c->record.totalBytes;
        if (!c->socket) continue;
        // Adds Qt's unread buffer and then the kernel's queue, so a reader that stopped still
        // shows what its sender got rid of.
        total += c->socket->bytesAvailable();
        int queued = 0;
        if (::ioctl(int(c->socket->socketDescriptor()), FIONREAD, &queued) == 0) total += queued;
    }
    return total;
}

// Copes with any split of the message. At the first problem parsing stops, but totalBytes and raw
// go on growing with later reads.
void FakeUploadServer::_take(Connection& c, const char* bytes, qint64 n) {
    ReceivedUpload& r = c.record;
    r.totalBytes += n;
    if (_keepData) r.raw.append(bytes, n);
    qint64 pos = 0;
    while (pos < n && r.problem.isEmpty()) {
        if (!r.headerComplete) {
            // First 17 bytes, then 17 + L: the name a.mp4 makes it 22. Taking no more than this
            // leaves the data bytes for the branch below.
            const qint64 want = c.fieldsKnown ? headBytes + qint64(r.declaredNameLength) : headBytes;
            const qint64 take = std::min(want - c.head.size(), n - pos);
            c.head.append(bytes + pos, take);
            pos += take;
            if (!c.fieldsKnown && c.head.size() == headBytes) {
                c.fieldsKnown = true;
                r.type = quint8(c.head.at(0));
                r.declaredTotal = qFromBigEndian<quint64>(c.head.constData() + 1);
                r.declaredNameLength = qFromBigEndian<quint64>(c.head.constData() + 9);
                // The name length is bounded before it enters 16 + L, so that sum cannot wrap and
                // let a huge L pass.
                if (r.type != 0x01)
                    r.problem = QStringLiteral("first byte is %1, not 1").arg(r.type);
                else if (r.declaredNameLength > longestName)
                    r.problem = QStringLiteral("name length %1").arg(r.declaredNameLength);
                else if (r.declaredTotal < 16 + r.declaredNameLength)
                    r.problem = QStringLiteral("T %1 is below 16 + L").arg(r.declaredTotal);
            }
            // Tested in the same pass that decodes the fields: with an empty name no further byte
            // has to come to complete the header.
            if (r.problem.isEmpty() && c.fieldsKnown && c.head.size() == headBytes + qint64(r.declaredNameLength)) {
                r.nameBytes = c.head.mid(headBytes);
                r.name = QString::fromUtf8(r.nameBytes);
                r.headerComplete = true;
            }
            continue;
        }
        const qint64 expected = qint64(r.declaredTotal - 16 - r.declaredNameLength);
        // Zero once all declared data is in; whatever is left over is then reported as a problem,
        // which also ends the loop.
        const qint64 take = std::min(expected - r.dataBytes, n - pos);
        if (take > 0) {
            if (_keepData) r.data.append(bytes + pos, take);
            r.dataBytes += take;
            pos += take;
        }
        if (pos < n) r.problem = QStringLiteral("bytes past the declared length");
    }
}

// Acts when totalBytes is exactly 1 + T. A malformed message is left open until its sender closes
// or a fault ends it.
void FakeUploadServer::_complete(const std::shared_ptr<Connection>& c) {
    if (c->ended || !c->socket || !c->record.headerComplete || !c->record.problem.isEmpty() ||
        quint64(c->record.totalBytes) != 1 + c->record.declaredTotal)
        return;
    if (_keepLink) {
        // The connection lives on in a descriptor nobody reads, so it never ends.
        const int fd = ::dup(int(c->socket->socketDescriptor()));
        // The duplicate refers to the same socket, so the connection outlives the descriptor that
        // Qt closes. The record is filed right away although the sender still sees an open link.
        if (fd >= 0) _keptLinks.push_back(fd);
        _finish(c);
        return;
    }
    if (_closeWhenComplete) {
        // Everything declared is read: the close is an orderly one.
        QPointer<QTcpSocket> socket = c->socket;
        // Put off to the event loop so that the socket is not closed in the middle of _read; by
        // then it may be gone, hence the QPointer.
        QTimer::singleShot(0, this, [socket] {
            if (socket) socket->disconnectFromHost();
        });
    }
}

// Can be reached from the signal, _read and _complete for the same connection; the ended flag
// keeps it to one record.
void FakeUploadServer::_finish(const std::shared_ptr<Connection>& c) {
    if (c->ended) return;
    // After a reset the rest is not drained, so totalBytes stays at the reset limit.
    if (c->socket && !c->record.resetByServer) {
        // What is still buffered arrived before the end.
        while (c->socket->bytesAvailable() > 0) {
            const qint64 n = c->socket->read(_scratch.data(), _scratch.size());
            if (n <= 0) break;
            c->record.arrivals.append({c->clock.elapsed(), n});
            _take(*c, _scratch.constData(), n);
        }
    }
    c->ended = true;
    // Stores a copy, so anything the record should say must be set before this point.
    _uploads.append(c->record);
    if (c->socket) {
        // Drops the lambdas that hold the connection. The socket is deleted later because this may
        // be running inside one of its own signals.
        QObject::disconnect(c->socket, nullptr, this, nullptr);
        c->socket->deleteLater();
    }
    _open.erase(std::remove(_open.begin(), _open.end(), c), _open.end());
    // Comes last, when uploads() has the record and _open no longer has the connection. The index
    // follows the order of ending, not of acceptance.
    emit uploadEnded(int(_uploads.size()) - 1);
}

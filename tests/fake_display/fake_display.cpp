/*
 * Plays the display's side of the command link over TCP. Bytes from each connection collect in its
 * Link buffer, pass the login stage if a password is set, and are then cut into frames. A frame is
 * logged, matched against the queued faults, applied to the state by answer(), and its reply goes
 * through deliver(), which reshapes, splits and times it. Delayed work finds its connection again
 * by number in `_links`, because an entry vanishes as soon as its socket disconnects. Signals and
 * timers drive it all, so it needs a running event loop.
 */
#include "fake_display.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace fake {

// Taken from the steady clock, so two stamps can be subtracted even if the system time is changed
// between them.
qint64 monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

constexpr quint8 kLogin = 0xFF;

// Bytes a 0x0A reply of `level` holds.
int configLength(int level) {
    // Each level from 10 to 24 needs an entry, as at() throws on a missing key. Lengths include
    // the three header bytes: level 10 gives 46, of which 43 are payload.
    static const std::map<int, int> lengths{{10, 46}, {11, 46}, {12, 48}, {13, 49}, {14, 50}, {15, 51}, {16, 51},
                                            {17, 53}, {18, 54}, {19, 55}, {20, 55}, {21, 57}, {22, 58}, {23, 59},
                                            {24, 60}};
    if (level < 10) return 42;
    if (level >= 25) return 61;
    return lengths.at(level);
}

// Overwrites two existing bytes, high byte first: 360 (0x0168) becomes 01 68. The caller sizes the
// array beforehand.
void putU16(QByteArray& bytes, int at, int value) {
    bytes[at] = char((value >> 8) & 0xFF);
    bytes[at + 1] = char(value & 0xFF);
}

// High byte first: 300 is appended as 00 00 01 2C.
void appendU32(QByteArray& bytes, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(char((value >> shift) & 0xFF));
}

// Invalid from the start: C3 must be followed by a continuation byte, which 28 is not, and FF and
// FE never occur in UTF-8.
const QByteArray kBadUtf8("\xC3\x28\xFF\xFE", 4);

// Matches a code anywhere in the name, case-sensitively. The default name holds none of them, so
// lfLineEnds() falls back to "\r\n" for it.
bool isAndroidName(const QString& name) {
    for (const char* code : {"KB21", "KD40", "KE52", "KF60", "KH80", "kj1", "kj2", "kj3", "kj4", "kw9"}) {
        if (name.contains(QLatin1String(code))) return true;
    }
    return false;
}

}  // namespace

FakeDisplay::FakeDisplay(Options options) : _options(std::move(options)) {}

// Stops while the members still exist: aborting a socket runs its disconnected handler, which
// writes to `_events` and `_links`.
FakeDisplay::~FakeDisplay() { stop(); }

bool FakeDisplay::start() {
    // Never listens anywhere but on loopback.
    if (!_options.address.isLoopback()) {
        _error = QStringLiteral("not a loopback address: ") + _options.address.toString();
        return false;
    }
    _server = new QTcpServer(this);
    // Port 0 lets the system choose; commandPort() then reports the real number.
    if (!_server->listen(_options.address, _options.ports.command)) {
        _error = _server->errorString();
        delete _server;
        _server = nullptr;
        return false;
    }
    QObject::connect(_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
    return true;
}

// Connections are dropped before the server goes, because the accepted sockets are its children
// and would be destroyed with it before their closing could be logged in the normal way.
void FakeDisplay::stop() {
    closeConnections();
    if (_server) {
        _server->close();
        delete _server;
        _server = nullptr;
    }
}

quint16 FakeDisplay::commandPort() const { return _server ? _server->serverPort() : 0; }

// Faults queue in the order they are added, and takeFault() searches from the front, so an earlier
// general fault wins over a later specific one.
void FakeDisplay::addFault(FakeFault fault, std::optional<quint8> code, int times) {
    _faults.push_back({code, std::move(fault), times});
}

QList<ReceivedFrame> FakeDisplay::framesWithCode(quint8 code) const {
    QList<ReceivedFrame> out;
    for (const ReceivedFrame& f : _frames) {
        if (f.code == code) out.append(f);
    }
    return out;
}

// Connections are numbered upwards from 1, so the latest one is `_connectionCount`; its frames
// still count after it has closed.
int FakeDisplay::framesOnLatestConnection() const {
    return int(std::count_if(_frames.begin(), _frames.end(),
                             [this](const ReceivedFrame& f) { return f.connection == _connectionCount; }));
}

// Empties the three lists only. Byte and garbage counters, queued faults and the connection
// numbering carry on.
void FakeDisplay::clearLog() {
    _frames.clear();
    _replies.clear();
    _events.clear();
}

int FakeDisplay::openConnections() const {
    int open = 0;
    for (const auto& [number, link] : _links) {
        if (link.socket && link.socket->state() == QAbstractSocket::ConnectedState) ++open;
    }
    return open;
}

void FakeDisplay::closeConnections() {
    // Works on a copy, since abort() emits disconnected at once and that handler erases the entry
    // from `_links`, which would break a loop over the map itself.
    std::vector<QPointer<QTcpSocket>> sockets;
    for (auto& [number, link] : _links) sockets.push_back(link.socket);
    for (const QPointer<QTcpSocket>& socket : sockets) {
        if (socket) socket->abort();
    }
}

void FakeDisplay::push(const QByteArray& bytes) {
    for (auto& [number, link] : _links) {
        if (!link.socket) continue;
        link.socket->write(bytes);
        link.socket->flush();
        _sentSinceFrame += bytes.size();
        // Code 0 marks bytes that answer no request.
        _replies.append({monotonicMs(), number, 0, bytes});
    }
}

// Takes a number instead of a Link pointer because timers and the held queue may call it long
// after the connection closed; the piece is then dropped without a log entry. flush() hands each
// piece to the system right away, so that pieces do not gather in the socket's buffer.
void FakeDisplay::sendPiece(int connection, quint8 code, const QByteArray& piece) {
    auto it = _links.find(connection);
    if (it == _links.end() || !it->second.socket) return;
    QTcpSocket* socket = it->second.socket;
    socket->write(piece);
    socket->flush();
    _sentSinceFrame += piece.size();
    _replies.append({monotonicMs(), connection, code, piece});
}

// A new call replaces whatever was left of the previous flood, and stays tied to the connection
// that is the latest now, even if another one opens later.
void FakeDisplay::flood(qint64 bytes) {
    _floodLeft = bytes;
    _floodConnection = _connectionCount;
    pumpFlood(_floodConnection);
}

// Refills the socket each time bytesWritten reports progress, so a large flood never sits in
// memory as a whole. A write starts only below 256 KiB waiting and adds at most 64 KiB, which
// keeps the buffer under 320 KiB. Calls from other connections are ignored by number.
void FakeDisplay::pumpFlood(int connection) {
    constexpr qint64 piece = 64 * 1024;
    constexpr qint64 mostWaiting = 256 * 1024;
    if (connection != _floodConnection) return;
    auto it = _links.find(connection);
    if (it == _links.end() || !it->second.socket) return;
    QTcpSocket* socket = it->second.socket;
    static const QByteArray junk(piece, char(0x5A));
    while (_floodLeft > 0 && socket->bytesToWrite() < mostWaiting) {
        const qint64 n = std::min(piece, _floodLeft);
        socket->write(junk.constData(), n);
        _floodLeft -= n;
        _sentSinceFrame += n;
    }
}

// True means that a piece left the queue; if its connection has gone meanwhile, sendPiece()
// discards it.
bool FakeDisplay::releasePiece() {
    if (_held.empty()) return false;
    const HeldPiece piece = _held.front();
    _held.pop_front();
    sendPiece(piece.connection, piece.code, piece.bytes);
    return true;
}

void FakeDisplay::onConnection() {
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        const int number = ++_connectionCount;
        Link& link = _links[number];
        link.number = number;
        link.socket = socket;
        // Decided once on accept: setting a password later does not lock a connection that was
        // opened without one.
        link.loggedIn = _options.password.isEmpty();
        _events.append({monotonicMs(), number, true});
        // The handlers capture the number and look the link up again, as the map entry may have
        // been erased by the time they run.
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, number] {
            auto it = _links.find(number);
            if (it != _links.end()) onData(&it->second);
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this, number] { pumpFlood(number); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, number, socket] {
            _events.append({monotonicMs(), number, false});
            auto it = _links.find(number);
            if (it != _links.end()) {
                // The timer has no parent, so it must be deleted here together with its link.
                delete it->second.loginTimer;
                _links.erase(it);
            }
            // The socket is still emitting this signal, so its deletion waits for the event loop.
            socket->deleteLater();
        });
    }
}

// Until the login succeeds, everything in the buffer is one password attempt and no frame is
// looked for. With a four-byte password, four bytes are judged at once, while three wait for the
// pause timer.
void FakeDisplay::onData(Link* link) {
    if (!link->socket) return;
    const QByteArray bytes = link->socket->readAll();
    _received += bytes.size();
    link->buffer.append(bytes);
    if (!link->loggedIn) {
        const qsizetype expected = _options.password.toUtf8().size();
        if (link->buffer.size() >= expected) {
            evaluateLogin(link);
        } else {
            // A shorter attempt is judged once the sender has paused.
            if (!link->loginTimer) {
                link->loginTimer = new QTimer;
                link->loginTimer->setSingleShot(true);
                const int number = link->number;
                QObject::connect(link->loginTimer, &QTimer::timeout, this, [this, number] {
                    auto it = _links.find(number);
                    if (it != _links.end() && !it->second.loggedIn && !it->second.buffer.isEmpty())
                        evaluateLogin(&it->second);
                });
            }
            // Restarts the countdown with every new chunk, so the 150 ms run from the last bytes
            // received.
            link->loginTimer->start(150);
        }
        return;
    }
    parseFrames(link);
}

// Judges the whole buffer as one attempt, then logs it without its bytes. When no answer is due,
// the link stays logged out and the next bytes form a fresh attempt.
void FakeDisplay::evaluateLogin(Link* link) {
    if (link->loginTimer) link->loginTimer->stop();
    const QByteArray attempt = link->buffer;
    // Cleared whatever the outcome, or a refused attempt would become the start of the next one.
    link->buffer.clear();
    bool accept = false;
    bool answer = true;
    switch (_loginAnswer) {
    case LoginAnswer::check: accept = attempt == _options.password.toUtf8(); break;
    case LoginAnswer::accept: accept = true; break;
    case LoginAnswer::refuse: accept = false; break;
    case LoginAnswer::silent: answer = false; break;
    case LoginAnswer::close: answer = false; break;
    }
    ReceivedFrame frame;
    frame.atMs = monotonicMs();
    frame.connection = link->number;
    frame.login = true;
    frame.accepted = answer && accept;
    frame.code = kLogin;
    _frames.append(frame);
    _sentSinceFrame = 0;

    if (_loginAnswer == LoginAnswer::close) {
        QPointer<QTcpSocket> socket = link->socket;
        // Deferred because this runs inside the socket's readyRead handler, and a disconnect here
        // could erase the link while callers still use it.
        QTimer::singleShot(0, this, [socket] {
            if (socket) socket->disconnectFromHost();
        });
        return;
    }
    if (!answer) return;
    // Set before the fault applies: a silenced or altered answer leaves an accepted link logged
    // in.
    link->loggedIn = accept;
    deliver(link, kLogin, QByteArray(accept ? "1" : "0"), takeFault(kLogin));
}

// Cuts complete frames off the front of the buffer and leaves an incomplete one for the next
// readyRead. Example: 05 35 A4 03 00 08 counts five bytes after the first, so the frame is six
// long. Where the 35 A4 mark is missing, one byte is dropped and the search resumes, which finds a
// frame behind any amount of garbage.
void FakeDisplay::parseFrames(Link* link) {
    QByteArray& buffer = link->buffer;
    while (!buffer.isEmpty()) {
        if (buffer.size() < 4) return;
        if (quint8(buffer.at(1)) != 0x35 || quint8(buffer.at(2)) != 0xA4) {
            buffer.remove(0, 1);
            ++_garbage;
            continue;
        }
        const quint8 code = quint8(buffer.at(3));
        // Byte 0 counts the bytes that follow it; the Wi-Fi frame's counts itself too.
        const int total = code == 0x12 ? quint8(buffer.at(0)) : quint8(buffer.at(0)) + 1;
        // Such a count cannot even cover the four header bytes. Dropping a byte guarantees
        // progress; a Wi-Fi frame with count 0 would otherwise remove nothing from the buffer.
        if (total < 4) {
            buffer.remove(0, 1);
            ++_garbage;
            continue;
        }
        if (buffer.size() < total) return;
        const QByteArray frame = buffer.left(total);
        buffer.remove(0, total);
        handleFrame(link, frame);
        if (!link->socket) return;
    }
}

// A fault changes only what is sent back: answer() still applies the command to the state, even
// when the reply is silenced.
void FakeDisplay::handleFrame(Link* link, const QByteArray& frame) {
    ReceivedFrame received;
    received.atMs = monotonicMs();
    received.connection = link->number;
    received.code = quint8(frame.at(3));
    // High byte first, so 01 04 gives 0x0104. In frames with variable content these two bytes can
    // be text lengths instead.
    if (frame.size() >= 6) received.data = quint16((quint8(frame.at(4)) << 8) | quint8(frame.at(5)));
    received.bytes = frame;
    if (received.code == 0x12) received.bytes = frame.left(6);  // keeps the Wi-Fi password out of the log
    _frames.append(received);
    // Reset before the reply goes out, so the counter covers what is sent from this frame on.
    _sentSinceFrame = 0;
    std::optional<FakeFault> fault = takeFault(received.code);
    deliver(link, received.code, answer(frame), fault);
}

// Returns the first queued fault whose code matches or is unset; an unset code matches logins too.
// A positive count goes down by one per use and the entry is removed at zero, while a count that
// starts at zero or below is never used up.
std::optional<FakeFault> FakeDisplay::takeFault(quint8 code) {
    for (auto it = _faults.begin(); it != _faults.end(); ++it) {
        if (it->code && *it->code != code) continue;
        // Copied first, because the erase below destroys the entry.
        FakeFault fault = it->fault;
        if (it->times > 0 && --it->times == 0) _faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

bool FakeDisplay::lfLineEnds() const {
    return _state.lfLineEnds ? *_state.lfLineEnds : isAndroidName(_options.name);
}

// Header, four-byte length, then the text. The length counts bytes, not characters: code 0x0B with
// "a\n" gives 35 A4 0B 00 00 00 02 61 0A.
QByteArray FakeDisplay::textReply(quint8 code, const QByteArray& text) const {
    QByteArray reply;
    reply.append(char(0x35));
    reply.append(char(0xA4));
    reply.append(char(code));
    appendU32(reply, quint32(text.size()));
    reply.append(text);
    return reply;
}

// Changes the state and builds the undisturbed reply; faults come later in deliver(). Replies lack
// the leading count byte of requests: 05 35 A4 03 00 08 sets the light to 8 and is confirmed with
// 35 A4 03 00 08. Setters store the 16-bit value without a range check.
std::optional<QByteArray> FakeDisplay::answer(const QByteArray& frame) {
    if (frame.size() < 4) return std::nullopt;
    FakeDisplayState& s = _state;
    const quint8 code = quint8(frame.at(3));
    const int data = frame.size() >= 6 ? (quint8(frame.at(4)) << 8) | quint8(frame.at(5)) : 0;
    const int high = data >> 8;
    const int low = data & 0xFF;
    QByteArray confirm;
    confirm.append(char(0x35));
    confirm.append(char(0xA4));
    confirm.append(char(code));
    confirm.append(char(high));
    confirm.append(char(low));
    const QString lineEnd = lfLineEnds() ? QStringLiteral("\n") : QStringLiteral("\r\n");
    // Every line gets an ending, the last one included; an empty list gives an empty text.
    auto joinLines = [&lineEnd](const QStringList& lines) {
        QString text;
        for (const QString& line : lines) text += line + lineEnd;
        return text.toUtf8();
    };
    // Length bytes come from the sender, so a range that reaches past the frame yields an empty
    // string.
    auto text = [&frame](int at, int length) -> QString {
        if (at < 0 || length < 0 || at + length > frame.size()) return QString();
        return QString::fromUtf8(frame.mid(at, length));
    };

    switch (code) {
    case 0x01: s.runStatus = 1; return confirm;
    case 0x02: s.runStatus = 0; return confirm;
    case 0x03: s.light = data; return confirm;
    // High byte 1 removes a library entry by the low byte, so 0x0104 drops the fifth one.
    // Otherwise the whole value indexes the play list. An index out of range changes nothing but
    // is still confirmed.
    case 0x04:
        if (high == 0x01) {
            if (low < s.library.size()) s.library.removeAt(low);
        } else if (data < s.playList.size()) {
            s.playList.removeAt(data);
        }
        return confirm;
    case 0x05:
        // High byte 1 clears the library in addition to the play list, not instead of it.
        if (high == 0x01) s.library.clear();
        s.playList.clear();
        return confirm;
    case 0x06: s.playState = 2; return confirm;
    case 0x07: s.playState = 3; return confirm;
    case 0x08: s.currentPlayIndex = data; return confirm;
    case 0x0A: {
        // `q` is the reply without its three header bytes, so index 0 is byte 3 of what is sent.
        QByteArray q(configLength(s.configLevel) - 3, '\0');
        // Writes past the end are ignored, which lets one list of fields serve every layout level.
        // Below level 10 there are 42 - 3 = 39 bytes, so fields from index 39 on simply drop out.
        auto set = [&q](int i, int v) { if (i < q.size()) q[i] = char(v & 0xFF); };
        set(0, s.runStatus);
        set(1, s.configLevel);
        set(2, s.light);
        // Nothing playing is reported as 1000, sent as 03 E8.
        const int playing = s.currentPlayIndex < 0 ? 1000 : s.currentPlayIndex;
        set(3, playing >> 8);
        set(4, playing);
        set(6, s.timingState);
        // Eight bytes, highest first, at 7 to 14. The default of 2^43 bytes puts 08 at index 9 and
        // zeros elsewhere.
        for (int i = 0; i < 8; ++i) set(7 + i, int((quint64(s.sdAvailable) >> (56 - 8 * i)) & 0xFF));
        // Cut to eight bytes each, so both times fit into 17 to 32 and end just before the angle
        // at 33. They are written back to back, and only when both are set.
        const QByteArray open = s.openTime.toUtf8().left(8);
        const QByteArray close = s.closeTime.toUtf8().left(8);
        if (!open.isEmpty() && !close.isEmpty()) {
            set(15, int(open.size()));
            set(16, int(close.size()));
            for (int i = 0; i < open.size(); ++i) set(17 + i, quint8(open.at(i)));
            for (int i = 0; i < close.size(); ++i) set(17 + int(open.size()) + i, quint8(close.at(i)));
        }
        set(33, s.angle >> 8);
        set(34, s.angle);
        set(35, s.volume);
        set(36, s.breath);
        set(38, s.autoPlay);
        set(39, s.baseVersion[0]);
        set(40, s.baseVersion[1]);
        set(41, s.coreVersion[0]);
        set(42, s.coreVersion[1]);
        set(43, s.fpgaVersion[0]);
        set(44, s.fpgaVersion[1]);
        set(45, s.serverType);
        set(46, s.playGap);
        set(47, s.multiListFlag);
        set(48, s.rotateSpeed);
        set(49, s.remote);
        set(51, s.playState);
        set(54, s.deviceRole);
        set(56, s.hotspotState);
        set(57, s.g4State);
        return QByteArray("\x35\xA4\x0A", 3) + q;
    }
    // The data word picks the list: 0x0000 the play list, 0x0200 the names of the stored lists,
    // 0x0300 the library, and 0x01nn the lines of stored list nn, counted from 0. Anything else
    // gets a text of length zero.
    case 0x0B: {
        if (data == 0x0000) return textReply(code, joinLines(s.playList));
        if (data == 0x0200) {
            QStringList names;
            for (const NamedPlayList& list : s.namedPlayLists) names.append(list.name);
            return textReply(code, joinLines(names));
        }
        if (data == 0x0300) return textReply(code, joinLines(s.library));
        if (high == 0x01) {
            const QStringList lines = low < s.namedPlayLists.size() ? s.namedPlayLists.at(low).lines : QStringList();
            return textReply(code, joinLines(lines));
        }
        return textReply(code, QByteArray());
    }
    // 0x0200 asks for the index of the list in use, returned as one byte. Other values get its
    // name, which runs to the end of the reply with no length in front; an index without a list
    // leaves the name out.
    case 0x0C: {
        QByteArray reply("\x35\xA4\x0C", 3);
        reply.append(char(high));
        if (data == 0x0200) {
            reply.append(char(s.usingPlayList));
            return reply;
        }
        reply.append(char(0));
        if (s.usingPlayList >= 0 && s.usingPlayList < s.namedPlayLists.size())
            reply.append(s.namedPlayLists.at(s.usingPlayList).name.toUtf8());
        return reply;
    }
    // Bytes 4 to 6 give three text lengths and the texts follow without gaps. With lengths 19, 8
    // and 8 they start at 7, 26 and 34.
    case 0x0D: {
        if (frame.size() < 7) return std::nullopt;
        const int l1 = quint8(frame.at(4)), l2 = quint8(frame.at(5)), l3 = quint8(frame.at(6));
        s.lastClock = text(7, l1);
        s.openTime = text(7 + l1, l2);
        s.closeTime = text(7 + l1 + l2, l3);
        s.timingState = 1;
        // The explicit size is needed, since the constructor would otherwise stop at the first
        // zero byte.
        return QByteArray("\x35\xA4\x0D\x00\x00", 5);
    }
    case 0x0E: s.timingState = 0; return confirm;
    case 0x11: s.angle = data; return confirm;
    // Two lengths at bytes 4 and 5, then both texts from byte 6 on.
    case 0x12: {
        if (frame.size() < 6) return std::nullopt;
        const int l1 = quint8(frame.at(4)), l2 = quint8(frame.at(5));
        s.wifiSsid = text(6, l1);
        s.wifiPassword = text(6 + l1, l2);
        return QByteArray("\x35\xA4\x12\x00\x00", 5);
    }
    case 0x14: s.volume = data; return confirm;
    case 0x15: s.breath = data; return confirm;
    case 0x17: s.autoPlay = data; return confirm;
    // Only counted; no mode changes.
    case 0x18: ++s.apModeRequests; return confirm;
    case 0x20: s.moveX = data; return confirm;
    case 0x21: s.moveY = data; return confirm;
    case 0x22: s.maskMode = data; return confirm;
    case 0x23: s.pureWhiteBg = data; return confirm;
    case 0x24: s.innerDiameterLength = data; return confirm;
    case 0x25: s.blurLength = data; return confirm;
    case 0x26: s.rightMaskAngle = data; return confirm;
    case 0x27: s.rightMaskDistance = data; return confirm;
    case 0x28: s.topMaskAngle = data; return confirm;
    case 0x29: s.topMaskDistance = data; return confirm;
    case 0x2A: s.leftMaskAngle = data; return confirm;
    case 0x2B: s.leftMaskDistance = data; return confirm;
    case 0x2C: s.bottomMaskAngle = data; return confirm;
    case 0x2D: s.bottomMaskDistance = data; return confirm;
    // Packs the values of 0x20 to 0x2D into 23 bytes. The fields at 0 to 3 and 6 keep just the low
    // byte, so 256 would read back as 0; the others take two bytes, as in 1536 becoming 06 00.
    case 0x2E: {
        QByteArray reply("\x35\xA4\x2E\x00", 4);
        QByteArray p(23, '\0');
        p[0] = char(s.moveX & 0xFF);
        p[1] = char(s.moveY & 0xFF);
        p[2] = char(s.maskMode & 0xFF);
        p[3] = char(s.pureWhiteBg & 0xFF);
        putU16(p, 4, s.innerDiameterLength);
        p[6] = char(s.blurLength & 0xFF);
        putU16(p, 7, s.rightMaskAngle);
        putU16(p, 9, s.rightMaskDistance);
        putU16(p, 11, s.topMaskAngle);
        putU16(p, 13, s.topMaskDistance);
        putU16(p, 15, s.leftMaskAngle);
        putU16(p, 17, s.leftMaskDistance);
        putU16(p, 19, s.bottomMaskAngle);
        putU16(p, 21, s.bottomMaskDistance);
        return reply + p;
    }
    case 0x2F: {
        // An empty list is reported as a text of length zero, not as the JSON "[]".
        if (s.bluetooth.isEmpty()) return QByteArray("\x35\xA4\x2F\x00\x00\x00\x00", 7);
        QJsonArray devices;
        for (const FakeBluetoothDevice& d : s.bluetooth) {
            devices.append(QJsonObject{{QStringLiteral("name"), d.name}, {QStringLiteral("address"), d.address}});
        }
        return textReply(code, QJsonDocument(devices).toJson(QJsonDocument::Compact));
    }
    case 0x30: {
        if (frame.size() < 5) return std::nullopt;
        s.bluetoothConnected = text(5, quint8(frame.at(4)));
        return QByteArray("\x35\xA4\x30\x00\x00", 5);
    }
    case 0x31: s.serverType = data; return confirm;
    case 0x32: s.audioSync = data; return confirm;
    // Counts the request but leaves the state and the connection as they are.
    case 0x33: ++s.reboots; return confirm;
    case 0x34:
        if (data < s.namedPlayLists.size()) s.namedPlayLists.removeAt(data);
        return confirm;
    case 0x35: s.usingPlayList = data; return confirm;
    case 0x36: s.playGap = data; return confirm;
    case 0x37: s.rotateSpeed = data; return confirm;
    case 0x38: s.remote = data; return confirm;
    case 0x43: s.hotspotState = data; return confirm;
    case 0x44: s.g4State = data; return confirm;
    default: return std::nullopt;
    }
}

// Applies the fault in a fixed order: replacement reply, corruption, wrong code, truncation,
// splitting, closing. A replacement also gives an answer to codes that answer() does not know, but
// `silent` overrides it.
void FakeDisplay::deliver(Link* link, quint8 code, std::optional<QByteArray> reply, std::optional<FakeFault> fault) {
    FakeFault f = fault.value_or(FakeFault{});
    if (!f.reply.isEmpty()) reply = f.reply;
    QByteArray bytes = reply.value_or(QByteArray());
    if (f.silent || !reply) bytes.clear();

    if (!bytes.isEmpty()) {
        if (f.corruption == FakeFault::Corruption::utf8) {
            if (code == 0x0B || code == 0x2F) {
                bytes = textReply(code, kBadUtf8);
            } else if (code == 0x0C && bytes.size() >= 5) {
                // Keeps the five header bytes and damages the name alone.
                bytes = bytes.left(5) + kBadUtf8;
            } else if (code == 0x0A && bytes.size() >= 3 + 33) {
                bytes[3 + 15] = char(8);
                bytes[3 + 16] = char(8);
                for (int i = 0; i < 16; ++i) bytes[3 + 17 + i] = char(0xFF);
            }
        } else if (f.corruption == FakeFault::Corruption::json && code == 0x2F) {
            // The JSON breaks off early, but its length field is right, so the reply is complete
            // as a frame and fails only when parsed.
            bytes = textReply(code, QByteArray("[{\"name\":\"x\",\"address\":"));
        }
        // Comes after the corruption, which may have rebuilt the header with the real code.
        if (f.code && bytes.size() >= 3) bytes[2] = char(*f.code);
        // Cut last, so a text reply still announces its full length while fewer bytes follow.
        if (f.keepBytes) bytes = bytes.left(std::max(0, *f.keepBytes));
    }

    // Pieces and when each goes out.
    QList<QByteArray> pieces;
    qsizetype at = 0;
    // Ten bytes with chunks {3, 4} give pieces of 3, 4 and 3. Sizes left over once the bytes run
    // out are ignored.
    for (int size : f.chunks) {
        if (at >= bytes.size()) break;
        pieces.append(bytes.mid(at, size));
        at += size;
    }
    if (at < bytes.size()) pieces.append(bytes.mid(at));

    const int number = link->number;
    int when = f.delayMs;
    // `when` adds up from the start of the reply. With a delay of 100, gaps {50} and chunkGapMs
    // 20, three pieces leave at 100, 150 and 170 ms.
    for (int i = 0; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i);
        // The first piece follows the normal timing; the rest wait in one queue shared by all
        // connections, in sending order.
        if (f.held && i > 0) {
            _held.push_back({number, code, piece});
            continue;
        }
        // Without a delay the piece is written and logged before this function returns.
        if (when <= 0) {
            sendPiece(number, code, piece);
        } else {
            QTimer::singleShot(when, Qt::PreciseTimer, this, [this, number, code, piece] { sendPiece(number, code, piece); });
        }
        if (i + 1 < pieces.size()) when += i < f.gaps.size() ? f.gaps.at(i) : f.chunkGapMs;
    }
    // disconnectFromHost() lets bytes already written go out first, where abort() would discard
    // them. The lookup by number covers a link that closed in the meantime.
    auto closeLink = [this, number] {
        auto it = _links.find(number);
        if (it != _links.end() && it->second.socket) it->second.socket->disconnectFromHost();
    };
    // Closed from the event loop, never inside this link's own handlers.
    if (f.closeLink) QTimer::singleShot(std::max(0, when), Qt::PreciseTimer, this, closeLink);
}

}  // namespace fake

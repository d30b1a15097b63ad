#pragma once
// A display on loopback sockets for tests and manual runs: it answers the command
// link like a display does, from a small state model, with scripted faults, and keeps
// a time-stamped log of what it received.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace fake {

// Milliseconds on a monotonic clock shared by the fake and the tests.
qint64 monotonicMs();

// Ports the display listens on. The command link is served here; the upload,
// download and probe links belong to the issues that add them.
struct FakeDisplayPorts {
    quint16 command = 8000;
    quint16 upload = 8002;
    quint16 probe = 8005;
    quint16 download = 8006;

    // Every link on a port the system picks.
    static FakeDisplayPorts ephemeral() { return {0, 0, 0, 0}; }
};

struct NamedPlayList {
    QString name;
    QStringList lines;  // play-list lines as the display sends them
};

struct FakeBluetoothDevice {
    QString name;
    QString address;
};

// What the display knows; commands change it and the read commands report it.
struct FakeDisplayState {
    int runStatus = 1;
    int light = 8;
    int currentPlayIndex = 0;  // -1: nothing plays
    int timingState = 0;
    qint64 sdAvailable = 8LL * 1024 * 1024 * 1024;
    QString openTime;  // "HH:mm:ss"
    QString closeTime;
    QString lastClock;  // date and time the last 0x0D frame carried
    int angle = 0;
    int volume = 5;
    int breath = 0;
    int autoPlay = 1;
    int baseVersion[2] = {1, 2};
    int coreVersion[2] = {3, 4};
    int fpgaVersion[2] = {5, 6};
    int serverType = 0;
    int playGap = 6;
    int multiListFlag = 0;
    int rotateSpeed = 0;
    int remote = 0;
    int playState = 3;
    int deviceRole = 0;
    int hotspotState = 0;
    int g4State = 0;
    int audioSync = 0;
    int configLevel = 25;  // layout level of the 0x0A reply

    // Offsets and masks as sent (raw values of commands 0x20 to 0x2D).
    int moveX = 128, moveY = 128, maskMode = 0, pureWhiteBg = 0, innerDiameterLength = 0, blurLength = 0;
    int rightMaskAngle = 0, rightMaskDistance = 360, topMaskAngle = 512, topMaskDistance = 360;
    int leftMaskAngle = 1024, leftMaskDistance = 360, bottomMaskAngle = 1536, bottomMaskDistance = 360;

    QStringList playList{"demo1.mp4,12M,1", "demo2.mp4,8M,2"};
    QStringList library{"demo1.mp4;12M", "demo2.mp4;8M"};
    QList<NamedPlayList> namedPlayLists;
    int usingPlayList = 0;
    QList<FakeBluetoothDevice> bluetooth;
    QString bluetoothConnected;
    QString wifiSsid;
    QString wifiPassword;
    int apModeRequests = 0;
    int reboots = 0;
    std::optional<bool> lfLineEnds;  // unset: "\n" for Android-based names, else "\r\n"
};

// What the fake does instead of a plain reply to one request.
struct FakeFault {
    enum class Corruption { none, utf8, json };

    bool silent = false;           // no reply at all
    bool closeLink = false;        // close the connection after whatever is sent
    int delayMs = 0;               // before the first byte
    QList<int> chunks;             // sizes of the pieces; the rest goes last
    int chunkGapMs = 0;            // between the pieces
    QList<int> gaps;               // per space between pieces; overrides chunkGapMs where given
    std::optional<quint8> code;    // byte 2 of the reply
    std::optional<int> keepBytes;  // only this many bytes of the reply
    Corruption corruption = Corruption::none;
    QByteArray reply;  // when not empty: sent instead of the display's reply
    bool held = false;  // pieces after the first wait for releasePiece(), one per call

    static FakeFault silence() { FakeFault f; f.silent = true; return f; }
    static FakeFault late(int ms) { FakeFault f; f.delayMs = ms; return f; }
    static FakeFault chunked(QList<int> sizes, int gapMs, int delayMs = 0) {
        FakeFault f; f.chunks = std::move(sizes); f.chunkGapMs = gapMs; f.delayMs = delayMs; return f;
    }
    static FakeFault wrongCode(quint8 c) { FakeFault f; f.code = c; return f; }
    static FakeFault shortReply(int keep) { FakeFault f; f.keepBytes = keep; return f; }
    static FakeFault malformedUtf8() { FakeFault f; f.corruption = Corruption::utf8; return f; }
    static FakeFault malformedJson() { FakeFault f; f.corruption = Corruption::json; return f; }
    static FakeFault closeConnection() { FakeFault f; f.silent = true; f.closeLink = true; return f; }
    static FakeFault customReply(QByteArray bytes) { FakeFault f; f.reply = std::move(bytes); return f; }
    // The reply in pieces of `sizes` (the rest last); each after the first when released.
    static FakeFault stepwise(QList<int> sizes, QByteArray bytes = {}) {
        FakeFault f; f.chunks = std::move(sizes); f.reply = std::move(bytes); f.held = true; return f;
    }
};

// How the display answers a login.
enum class LoginAnswer { check, accept, refuse, silent, close };

// One frame the display received.
struct ReceivedFrame {
    qint64 atMs = 0;     // when its last byte arrived
    int connection = 0;  // 1 for the first connection, and so on
    bool login = false;  // a password attempt; its bytes are not kept
    bool accepted = false;
    quint8 code = 0;     // 0xFF for a login
    quint16 data = 0;    // data of a fixed frame
    QByteArray bytes;    // the whole frame; empty for a login
};

// One reply (or piece of one) the display sent.
struct SentReply {
    qint64 atMs = 0;
    int connection = 0;
    quint8 code = 0;
    QByteArray bytes;
};

struct ConnectionEvent {
    qint64 atMs = 0;
    int connection = 0;
    bool opened = false;
};

struct FakeDisplayOptions {
    QString name = QStringLiteral("Orvanta_KE51_0001");
    QHostAddress address = QHostAddress(QStringLiteral("127.0.0.1"));
    FakeDisplayPorts ports;
    QString password;  // empty: no login
};

class FakeDisplay : public QObject {
public:
    using Options = FakeDisplayOptions;

    explicit FakeDisplay(Options options = {});
    ~FakeDisplay() override;

    // Binds the command link (loopback addresses only).
    bool start();
    void stop();
    QString errorString() const { return _error; }

    const Options& options() const { return _options; }
    QString host() const { return _options.address.toString(); }
    quint16 commandPort() const;

    FakeDisplayState& state() { return _state; }
    void setPassword(const QString& password) { _options.password = password; }
    void setLoginAnswer(LoginAnswer answer) { _loginAnswer = answer; }

    // The next `times` requests with `code` (any code when unset; 0xFF is the login)
    // meet `fault`; times < 0: every such request.
    void addFault(FakeFault fault, std::optional<quint8> code = std::nullopt, int times = 1);
    void clearFaults() { _faults.clear(); }

    const QList<ReceivedFrame>& frames() const { return _frames; }
    QList<ReceivedFrame> framesWithCode(quint8 code) const;
    // Frames (logins included) received on the latest connection.
    int framesOnLatestConnection() const;
    const QList<SentReply>& replies() const { return _replies; }
    const QList<ConnectionEvent>& connectionEvents() const { return _events; }
    void clearLog();
    int connectionCount() const { return _connectionCount; }
    int openConnections() const;
    // Bytes that did not start a frame (dropped while looking for one).
    int garbageBytes() const { return _garbage; }
    // Every byte received on the command link, on any connection.
    qint64 bytesReceived() const { return _received; }
    // Drops every open connection.
    void closeConnections();
    // Sends bytes nobody asked for on every open connection.
    void push(const QByteArray& bytes);
    // Sends `bytes` bytes nobody asked for on the latest connection, as fast as the
    // computer takes them (the fake never holds more than a few hundred KiB of them).
    void flood(qint64 bytes);
    qint64 floodLeft() const { return _floodLeft; }
    // Sends the next held piece of a stepwise reply; false when none is held.
    bool releasePiece();
    int heldPieces() const { return int(_held.size()); }
    // Reply bytes sent since the last frame (or login) was received, on any connection.
    qint64 bytesSentSinceLastFrame() const { return _sentSinceFrame; }

    // The display's reply to a frame, after the state change the frame asks for;
    // nothing for codes it does not know. Public for the program's own use.
    std::optional<QByteArray> answer(const QByteArray& frame);

private:
    struct Link {
        int number = 0;
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool loggedIn = false;
        QTimer* loginTimer = nullptr;
    };

    void onConnection();
    void onData(Link* link);
    void evaluateLogin(Link* link);
    void parseFrames(Link* link);
    void handleFrame(Link* link, const QByteArray& frame);
    void deliver(Link* link, quint8 code, std::optional<QByteArray> reply, std::optional<FakeFault> fault);
    void sendPiece(int connection, quint8 code, const QByteArray& piece);
    void pumpFlood(int connection);
    std::optional<FakeFault> takeFault(quint8 code);
    bool lfLineEnds() const;
    QByteArray textReply(quint8 code, const QByteArray& text) const;

    Options _options;
    FakeDisplayState _state;
    LoginAnswer _loginAnswer = LoginAnswer::check;
    QTcpServer* _server = nullptr;
    std::map<int, Link> _links;
    struct ScriptedFault {
        std::optional<quint8> code;
        FakeFault fault;
        int times = 1;
    };
    std::deque<ScriptedFault> _faults;
    struct HeldPiece {
        int connection = 0;
        quint8 code = 0;
        QByteArray bytes;
    };
    std::deque<HeldPiece> _held;
    QList<ReceivedFrame> _frames;
    QList<SentReply> _replies;
    QList<ConnectionEvent> _events;
    int _connectionCount = 0;
    int _garbage = 0;
    qint64 _sentSinceFrame = 0;
    qint64 _received = 0;
    qint64 _floodLeft = 0;
    int _floodConnection = 0;
    QString _error;
};

}  // namespace fake

#pragma once
#include "common/utils/clock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

// One connection to the fake upload link, as the display would have seen it.
struct ReceivedUpload {
    struct Arrival {
        qint64 atMs;   // since the connection was accepted
        qint64 bytes;  // bytes read at that moment
    };
    quint8 type = 0;                // first byte (0x01 expected)
    quint64 declaredTotal = 0;      // T
    quint64 declaredNameLength = 0; // L
    QByteArray nameBytes;
    QString name;                   // nameBytes as UTF-8
    QByteArray data;                // the file bytes (only when data is kept)
    QByteArray raw;                 // every byte as it came (only when data is kept)
    qint64 dataBytes = 0;           // file bytes received, within T
    qint64 totalBytes = 0;          // every byte read on the connection
    bool headerComplete = false;
    bool resetByServer = false;
    bool diedMidway = false;        // closed by dieAfter
    QString problem;                // first thing wrong with the message, "" when none
    QList<Arrival> arrivals;

    // A well-formed message of exactly 1 + T bytes, closed by the sender.
    bool complete() const;
};

// Plays the display's upload link (one message per connection: 0x01, 64-bit T,
// 64-bit L, name, data) on a loopback address. Like the display, it reads the declared
// length and then closes the connection. Checks every message and keeps what arrived,
// with faults: refusing connections, resetting a connection after some bytes, reading
// slowly, stopping, dying, keeping the link.
class FakeUploadServer : public QObject {
    Q_OBJECT
public:
    explicit FakeUploadServer(QObject* parent = nullptr);
    ~FakeUploadServer() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    QHostAddress address() const { return _address; }
    quint16 port() const { return _port; }

    // Stops listening; the port then refuses connections, and stays held so that no
    // other server takes it until this one listens again (IPv4 addresses only).
    void refuse();
    // Resets every later connection (RST) once it has read this many bytes; -1: never.
    void resetAfter(qint64 bytes) { _resetAfter = bytes; }
    // Reads at most bytesPerTick every tickMs of `clock` (unset: the system's); 0 bytes:
    // at full speed.
    void readSlowly(qint64 bytesPerTick, int tickMs, std::shared_ptr<Clock> clock = nullptr);
    // False: file bytes are counted, not kept.
    void keepData(bool keep) { _keepData = keep; }
    // Stops reading for good once a connection has read this many bytes (0: reads
    // nothing), with its receive buffers cut to `buffer` bytes, as a display that
    // freezes; -1: reads on.
    void stopReadingAfter(qint64 bytes, int buffer = 4096);
    // Closes a connection the way a killed process's socket closes, once it has read
    // this many bytes: unread bytes make it a reset; -1: never.
    void dieAfter(qint64 bytes) { _dieAfter = bytes; }
    // Closes each connection itself once its message is whole (on by default, as the
    // display does); off: only when the sender closes it.
    void closeWhenComplete(bool on) { _closeWhenComplete = on; }
    // Once a message is whole, keeps its connection open for as long as the server
    // lives, reading nothing more, where it would close it.
    void keepLinkWhenComplete(bool on) { _keepLink = on; }
    // Bytes read so far on the connections still open.
    qint64 bytesReadOnOpenConnections() const;
    // Bytes the connections still open have taken from the link: read, and waiting
    // unread in their buffers and in the system's receive queues.
    qint64 bytesHeldOnOpenConnections() const;

    // Connections that have ended, in the order they ended.
    const QList<ReceivedUpload>& uploads() const { return _uploads; }
    int connectionCount() const { return _accepted; }

signals:
    void uploadEnded(int index);

private:
    struct Connection;
    void _onNewConnection();
    void _read(const std::shared_ptr<Connection>& c);
    void _take(Connection& c, const char* bytes, qint64 n);
    void _finish(const std::shared_ptr<Connection>& c);
    void _complete(const std::shared_ptr<Connection>& c);

    QTcpServer* _server = nullptr;
    QHostAddress _address;
    quint16 _port = 0;
    int _held = -1;  // socket bound to the port without listening, after refuse()
    qint64 _resetAfter = -1;
    qint64 _slowBytes = 0;
    int _slowTickMs = 0;
    std::shared_ptr<Clock> _slowClock;
    bool _keepData = true;
    qint64 _stopAfter = -1;
    int _stopBuffer = 4096;
    qint64 _dieAfter = -1;
    bool _closeWhenComplete = true;
    bool _keepLink = false;
    std::vector<int> _keptLinks;  // descriptors of the connections kept open
    int _accepted = 0;
    QByteArray _scratch;
    std::vector<std::shared_ptr<Connection>> _open;
    QList<ReceivedUpload> _uploads;
};

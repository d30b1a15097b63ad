#pragma once
#include "common/utils/clock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

// How the fake sends one item's message.
struct DownloadScript {
    int chunkSize = 0;     // bytes per write; 0: the whole message at once
    int gapMs = 0;         // pause between two writes
    qint64 pauseAt = -1;   // after this many bytes of the message, pause ...
    int pauseMs = -1;      // ... for this long; -1: the rest is never sent
    qint64 closeAt = -1;   // close the connection after this many bytes
    QByteArray trailing;   // sent right after the message, beyond its declared length
};

// Plays the display's download link on a loopback address: reads the request
// (N, then N indexes), sends the message of the first index, and the next one each
// time the single byte N comes. Items are whole messages, so tests can serve
// malformed ones; every byte the computer sends is logged with its time.
class FakeDownloadServer : public QObject {
    Q_OBJECT
public:
    struct LoggedByte {
        qint64 atMs;  // on the server's clock
        quint8 byte;
    };

    explicit FakeDownloadServer(QObject* parent = nullptr);
    ~FakeDownloadServer() override;

    // T (4 bytes, unsigned big-endian, whole message), L (4 bytes, signed), name, data.
    static QByteArray message(const QByteArray& name, const QByteArray& data);
    // The same with T and L as given, whatever the name and data.
    static QByteArray message(quint32 total, qint32 nameLength, const QByteArray& name, const QByteArray& data);

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    QHostAddress address() const { return _address; }
    quint16 port() const { return _port; }

    void setItem(int index, const QByteArray& message, const DownloadScript& script = {});
    // Asked for the message of an index no item was set for (a program that serves its
    // play list as it stands); nothing: there is no such item.
    using ItemSource = std::function<std::optional<QByteArray>(int index)>;
    void setItemSource(ItemSource source) { _source = std::move(source); }

    // Where the scripts' gaps and pauses run and the log's times come from; unset: the
    // system's clock. Set it before the first connection.
    void setClock(std::shared_ptr<Clock> clock);
    // The server's clock, in ms since it was made (or since setClock).
    qint64 now() const;
    // Every byte written so far has been handed to the system.
    bool flushed() const;
    int connectionCount() const { return int(_connections.size()); }
    // Bytes the computer sent on a connection, in order.
    QByteArray requestBytes(int connection = 0) const;
    QList<LoggedByte> requestLog(int connection = 0) const;
    // Indexes served on a connection, in order, and when each message's last byte was written.
    QList<int> served(int connection = 0) const;
    QList<qint64> finishedSendingAt(int connection = 0) const;
    // The computer closed the connection.
    bool closedByClient(int connection = 0) const;
    QStringList protocolErrors() const { return _errors; }

private:
    struct Connection;
    void _onNewConnection();
    void _onRead(const std::shared_ptr<Connection>& c);
    void _serve(const std::shared_ptr<Connection>& c, int index);
    void _sendSome(const std::shared_ptr<Connection>& c);
    const Connection* _at(int connection) const;

    QTcpServer* _server = nullptr;
    QHostAddress _address;
    quint16 _port = 0;
    void _later(int ms, std::function<void()> step);

    QElapsedTimer _clock;
    std::shared_ptr<Clock> _handClock;
    qint64 _handStart = 0;
    std::vector<std::unique_ptr<ClockTimer>> _delays;
    QHash<int, QByteArray> _messages;
    QHash<int, DownloadScript> _scripts;
    ItemSource _source;
    std::vector<std::shared_ptr<Connection>> _connections;
    QStringList _errors;
};

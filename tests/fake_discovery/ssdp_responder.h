#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QUdpSocket;

// Answers SSDP search requests like a display: every request gets the scripted replies,
// sent to the address and port it came from. Records each request with its arrival time.
class FakeSsdpResponder : public QObject {
public:
    struct Options {
        QHostAddress bindAddress{QHostAddress::LocalHost};
        quint16 port = 0;            // 0 = a free one
        QHostAddress group;          // multicast group to join; null = unicast only
        QString interfaceName;       // interface to join the group on ("lo")
    };
    // How one reply text is written.
    struct Style {
        QByteArray statusLine = "HTTP/1.1 200 OK";
        bool lfOnly = false;           // "\n" instead of "\r\n"
        bool spaceAfterColon = false;  // "LOCATION: x" instead of "LOCATION:x"
        bool withLocation = true;
        bool withServer = true;
    };
    struct Request {
        QByteArray data;
        qint64 atMs = 0;  // since start() or restartClock()
        QHostAddress from;
        quint16 fromPort = 0;
    };

    explicit FakeSsdpResponder(QObject* parent = nullptr);
    ~FakeSsdpResponder() override;

    // False when the socket cannot be bound or the group cannot be joined.
    bool start(const Options& options);
    bool start() { return start(Options{}); }
    quint16 port() const;
    void restartClock() { _clock.restart(); }

    // A reply as a display writes it; `name` and `location` as raw bytes.
    static QByteArray reply(const QByteArray& location, const QByteArray& name, const Style& style);
    static QByteArray reply(const QByteArray& location, const QByteArray& name) { return reply(location, name, Style{}); }

    QList<QByteArray> replies;   // sent, in order, for every request
    bool answerFirstOnly = false;
    QList<Request> requests;

private:
    void readPending();

    QUdpSocket* _socket = nullptr;
    QElapsedTimer _clock;
};

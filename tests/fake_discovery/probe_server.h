#pragma once
#include "common/utils/clock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QTcpServer;

// A display's discovery port: after the probe frame it answers with its name, or with
// one of the faults of the script.
class FakeProbeServer : public QObject {
public:
    enum class Mode {
        fine,        // 05 35 A4 n name, at once
        shortReply,  // the length byte announces more than is sent
        split,       // the reply in two writes, `delayMs` apart
        late,        // the reply after `delayMs`
        silent,      // accepts, reads, never answers
        closeAtOnce, // closes the connection on the probe, without a reply
        raw,         // sends `rawReply` as it stands
    };
    struct Script {
        Mode mode = Mode::fine;
        QByteArray name;          // UTF-8 bytes of the name
        int delayMs = 100;
        QByteArray rawReply;
        bool closeAfterReply = false;
    };
    struct Connection {
        QByteArray received;
        qint64 acceptedAtMs = 0;
    };

    explicit FakeProbeServer(Script script, QObject* parent = nullptr);
    ~FakeProbeServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QHostAddress address() const;
    void restartClock() { _clock.restart(); }

    // 05 35 A4 n followed by the n name bytes.
    static QByteArray nameReply(const QByteArray& name);

    Script script;
    QList<Connection> connections;
    // Connections that have done all they do until a delay of the script ends (their
    // probe is answered, or the answer waits for `delayMs`).
    int settled = 0;
    // Connections the computer's side has closed (or reset).
    int closedConnections() const { return _closed; }
    // Where the script's delays run; unset: the system's clock.
    std::shared_ptr<Clock> clock;

private:
    void accept();

    QTcpServer* _server = nullptr;
    QElapsedTimer _clock;
    std::vector<std::unique_ptr<ClockTimer>> _delays;
    int _closed = 0;
};

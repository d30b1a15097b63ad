#pragma once
#include "device/discovery/discovery_config.h"
#include "device/discovery/probe_connector.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

// The scan of the computer's /24 network: pure parts first.
namespace SubnetProbe {
// The probe: command 0x11 with data 0 (05 35 A4 11 00 00).
QByteArray probeFrame();

// prefix.0 .. prefix.255 without the computer's own address (the last parts compared as
// text); empty when `ownAddress` is not an IPv4 address.
QStringList hostList(const QString& ownAddress);

// finished / total * 100, rounded up.
int progressPercent(int finished, int total);

// A probe reply: bytes 0..2 unread, byte 3 = n, bytes 4..4+n-1 the name in UTF-8.
enum class ReplyState { incomplete, name, rejected };
struct ProbeReply {
    ReplyState state = ReplyState::incomplete;
    QString name;
    QString problem;  // why a reply is rejected, for the log
};
// Judges everything received so far on one connection.
ProbeReply parseReply(const QByteArray& received);

// How many probe connections may be open at once, and the soft file limit to ask for
// first (0 = leave it), so that `openFds` descriptors plus the probes plus a reserve fit.
struct ConnectionBudget {
    int maxOpen = 0;
    qint64 raiseSoftLimitTo = 0;
};
constexpr qint64 unlimitedFiles = -1;
constexpr int reservedFiles = 64;
ConnectionBudget connectionBudget(int hosts, qint64 openFds, qint64 softLimit, qint64 hardLimit);
// Applies connectionBudget to this process (raising its soft limit if that is enough).
int prepareFileLimit(int hosts);
}  // namespace SubnetProbe

// Probes every host at once (or as many at once as the file limit allows): connect,
// send the probe frame, wait for the name. Each host is finished exactly once: after a
// failed connect, a judged reply, a closed connection or the reply wait. A host whose
// wait ran out stays readable until the scan ends, so a late name is still reported.
class SubnetProber : public QObject {
public:
    struct Callbacks {
        std::function<void(const QString& host, const QString& name)> onName;
        std::function<void(int finished, int total)> onHostFinished;
        std::function<void()> onDone;  // once, after the last host; every connection closed
    };
    using Connector = std::function<void(const QString& host, quint16 port, int timeoutMs, QObject* context,
                                         ProbeConnector::Callback done)>;

    explicit SubnetProber(DiscoveryConfig config, QObject* parent = nullptr);
    ~SubnetProber() override;

    void setConnector(Connector connector) { _connector = std::move(connector); }
    void start(const QStringList& hosts, Callbacks callbacks);
    // Closes every connection; no callback after this.
    void stop();

    bool isRunning() const { return _running; }
    int maxOpen() const { return _maxOpen; }

private:
    enum class State { queued, connecting, open, closed };
    struct Probe {
        QString host;
        State state = State::queued;
        QTcpSocket* socket = nullptr;
        std::unique_ptr<ClockTimer> wait;
        QByteArray received;
        bool finished = false;
    };

    void launchMore();
    void launch(Probe* probe);
    void connected(Probe* probe, QTcpSocket* socket);
    void judge(Probe* probe, bool connectionEnded);
    void waitOver(Probe* probe);
    void closeProbe(Probe* probe);
    void finishHost(Probe* probe);

    DiscoveryConfig _config;
    std::shared_ptr<Clock> _clock;
    Connector _connector;
    Callbacks _callbacks;
    std::vector<std::unique_ptr<Probe>> _probes;
    size_t _next = 0;
    int _open = 0;
    int _finished = 0;
    int _maxOpen = 0;
    bool _running = false;
};

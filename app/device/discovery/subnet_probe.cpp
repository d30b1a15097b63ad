#include "device/discovery/subnet_probe.h"

#include "device/discovery/discovery_log.h"
#include "device/discovery/discovery_rules.h"
#include "device/discovery/display_name_rule.h"

#include <QPointer>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/resource.h>
#endif

namespace SubnetProbe {

QByteArray probeFrame() { return QByteArray::fromHex("0535a4110000"); }

QStringList hostList(const QString& ownAddress) {
    if (!DiscoveryRules::isIPv4(ownAddress)) return {};
    const qsizetype dot = ownAddress.lastIndexOf(QLatin1Char('.'));
    const QString prefix = ownAddress.left(dot);
    const QString own = ownAddress.mid(dot + 1);
    QStringList hosts;
    hosts.reserve(256);
    for (int i = 0; i <= 255; ++i) {
        const QString last = QString::number(i);
        if (last != own) hosts << prefix + QLatin1Char('.') + last;
    }
    return hosts;
}

int progressPercent(int finished, int total) {
    if (total <= 0) return 100;
    // Adding total - 1 before the division rounds up: 1 of 255 gives 354 / 255 = 1, and 254 of 255
    // already gives 100. The 64-bit product cannot overflow.
    return int((qint64(finished) * 100 + total - 1) / total);
}

ProbeReply parseReply(const QByteArray& received) {
    if (received.size() < 4) return {};
    // Read as unsigned, so lengths above 127 stay positive. With n = 5 the reply is incomplete
    // below 9 bytes; bytes after the name are ignored.
    const qint64 n = quint8(received.at(3));
    if (qint64(received.size()) < 4 + n) return {};
    // Stateless makes a character cut off at the end an error instead of holding it back for a
    // next call. ConvertInitialBom keeps a leading byte order mark in the text, so the name check
    // sees it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Decoding is lazy: storing the result as a QString runs it, and hasError() means something
    // only after that.
    const QString name = decoder.decode(QByteArrayView(received).sliced(4, n));
    if (decoder.hasError()) return {ReplyState::rejected, {}, QStringLiteral("name not in UTF-8")};
    const DisplayNameRule::Problem problem = DisplayNameRule::check(name);
    if (problem != DisplayNameRule::Problem::none)
        return {ReplyState::rejected, {}, DisplayNameRule::describe(problem)};
    return {ReplyState::name, name, {}};
}

// With 255 hosts and 20 open descriptors, 20 + 255 + 64 = 339 are needed. A soft limit of 256
// under a hard limit of 4096 is to be raised to 339, and all 255 fit. If the hard limit is 256
// too, nothing is raised and 256 - 20 - 64 = 172 may be open.
ConnectionBudget connectionBudget(int hosts, qint64 openFds, qint64 softLimit, qint64 hardLimit) {
    const qint64 needed = openFds + hosts + reservedFiles;
    if (softLimit == unlimitedFiles || needed <= softLimit) return {hosts, 0};
    ConnectionBudget budget;
    qint64 limit = softLimit;
    const qint64 reachable = hardLimit == unlimitedFiles ? needed : std::min(hardLimit, needed);
    if (reachable > softLimit) {
        budget.raiseSoftLimitTo = reachable;
        limit = reachable;
    }
    budget.maxOpen = int(std::clamp<qint64>(limit - openFds - reservedFiles, 1, hosts));
    return budget;
}

#ifdef Q_OS_UNIX
namespace {
// Descriptors open in this process, without the one that lists them. A plain directory
// read: QDir would stat every entry, which costs milliseconds at the start of a scan.
qint64 openDescriptorCount() {
    for (const char* folder : {"/proc/self/fd", "/dev/fd"}) {
        DIR* dir = opendir(folder);
        if (!dir) continue;
        qint64 count = 0;
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
        // The listing holds the descriptor opendir() itself uses, so one is taken off.
        return std::max<qint64>(0, count - 1);
    }
    return 0;
}
}  // namespace
#endif

int prepareFileLimit(int hosts) {
#ifdef Q_OS_UNIX
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0) return hosts;
    const auto asLimit = [](rlim_t v) { return v == RLIM_INFINITY ? unlimitedFiles : qint64(v); };
    const qint64 open = openDescriptorCount();
    const ConnectionBudget budget = connectionBudget(hosts, open, asLimit(limits.rlim_cur), asLimit(limits.rlim_max));
    if (budget.raiseSoftLimitTo > 0) {
        rlimit raised = limits;
        raised.rlim_cur = rlim_t(budget.raiseSoftLimitTo);
        // When the raise is refused the old soft limit still holds, so the number of connections
        // is worked out again from that.
        if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
            const qint64 soft = asLimit(limits.rlim_cur);
            return int(std::clamp<qint64>(soft - open - reservedFiles, 1, hosts));
        }
    }
    return budget.maxOpen;
#else
    return hosts;
#endif
}

}  // namespace SubnetProbe

SubnetProber::SubnetProber(DiscoveryConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)), _clock(Clock::orSystem(_config.clock)) {
    _connector = [clock = _clock](const QString& host, quint16 port, int timeoutMs, QObject* context,
                                  ProbeConnector::Callback done) {
        ProbeConnector::connect(host, port, timeoutMs, context, std::move(done), clock);
    };
}

SubnetProber::~SubnetProber() {
    // Emptied first, so nothing is reported to the owner during destruction.
    _callbacks = {};
    stop();
}

void SubnetProber::start(const QStringList& hosts, Callbacks callbacks) {
    if (_running) return;
    _running = true;
    _callbacks = std::move(callbacks);
    _probes.clear();
    for (const QString& host : hosts) {
        auto probe = std::make_unique<Probe>();
        probe->host = host;
        _probes.push_back(std::move(probe));
    }
    _next = 0;
    _open = 0;
    _finished = 0;
    const int total = int(_probes.size());
    // A configured maximum is used as it is, up to the number of hosts, and the process's file
    // limit is then left alone.
    _maxOpen = _config.maxOpenProbes > 0 ? std::min(_config.maxOpenProbes, std::max(total, 1))
                                         : SubnetProbe::prepareFileLimit(total);
    if (total == 0) {
        // Reported on a later turn, so start() has returned before onDone runs; a stop() in
        // between cancels it.
        QTimer::singleShot(0, this, [this] {
            if (!_running) return;
            _running = false;
            const auto onDone = _callbacks.onDone;
            if (onDone) onDone();
        });
        return;
    }
    launchMore();
}

void SubnetProber::stop() {
    // Cleared before the loop: closeProbe() calls launchMore(), which would otherwise fill each
    // freed slot with a queued host.
    _running = false;
    for (auto& probe : _probes) closeProbe(probe.get());
}

// _next moves on before launch() runs, so a connector that answers at once and leads back here
// does not launch the same host twice.
void SubnetProber::launchMore() {
    while (_running && _open < _maxOpen && _next < _probes.size()) launch(_probes[_next++].get());
}

void SubnetProber::launch(Probe* probe) {
    ++_open;
    probe->state = State::connecting;
    _connector(probe->host, _config.probePort, _config.probeConnectTimeoutMs, this,
               [this, probe](QTcpSocket* socket) { connected(probe, socket); });
}

void SubnetProber::connected(Probe* probe, QTcpSocket* socket) {
    if (probe->state != State::connecting) {
        if (socket) socket->deleteLater();
        return;
    }
    if (!socket) {
        closeProbe(probe);
        finishHost(probe);
        return;
    }
    probe->state = State::open;
    probe->socket = socket;
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, probe] { judge(probe, false); });
    connect(socket, &QTcpSocket::disconnected, this, [this, probe] { judge(probe, true); });
    probe->wait = _clock->timer([this, probe] { waitOver(probe); });
    // Out now rather than on the next turn of the event loop.
    socket->write(SubnetProbe::probeFrame());
    socket->flush();
    probe->wait->start(_config.probeReplyWaitMs);
}

// Runs on new data and on disconnect. An incomplete reply waits for more only while the connection
// lasts; after that the host is finished without a name.
void SubnetProber::judge(Probe* probe, bool connectionEnded) {
    if (probe->state != State::open) return;
    probe->received += probe->socket->readAll();
    const SubnetProbe::ProbeReply reply = SubnetProbe::parseReply(probe->received);
    if (reply.state == SubnetProbe::ReplyState::incomplete && !connectionEnded &&
        probe->socket->state() == QAbstractSocket::ConnectedState)
        return;
    if (reply.state == SubnetProbe::ReplyState::rejected)
        qCWarning(lcDiscovery).noquote() << "Probe of" << probe->host << "left out:" << reply.problem;
    if (reply.state == SubnetProbe::ReplyState::name && _running && _callbacks.onName) {
        // onName may delete this object, hence the guard and the local copy of the function. If it
        // calls stop() instead, the two calls at the end find the probe closed and the scan not
        // running, and do nothing more.
        const QPointer<SubnetProber> self(this);
        const auto onName = _callbacks.onName;
        onName(probe->host, reply.name);
        if (!self) return;
    }
    closeProbe(probe);
    finishHost(probe);
}

void SubnetProber::waitOver(Probe* probe) {
    probe->wait.reset();  // inside its own callback, which the timer allows
    const QPointer<SubnetProber> self(this);
    finishHost(probe);
    if (!self) return;
    // A host still waiting to connect needs the slot; otherwise a late name may still come.
    if (_next < _probes.size()) closeProbe(probe);
}

void SubnetProber::closeProbe(Probe* probe) {
    const State was = probe->state;
    probe->state = State::closed;
    probe->wait.reset();
    if (probe->socket) {
        probe->socket->disconnect(this);
        probe->socket->abort();
        probe->socket->deleteLater();
        probe->socket = nullptr;
    }
    if (was == State::connecting || was == State::open) {
        --_open;
        launchMore();
    }
}

void SubnetProber::finishHost(Probe* probe) {
    if (probe->finished || !_running) return;
    probe->finished = true;
    ++_finished;
    const int total = int(_probes.size());
    const QPointer<SubnetProber> self(this);
    if (_callbacks.onHostFinished) {
        const auto onHostFinished = _callbacks.onHostFinished;
        onHostFinished(_finished, total);
        if (!self) return;
    }
    // Checked again because onHostFinished may have called stop().
    if (_finished < total || !_running) return;
    // Closes the connections kept for late names before onDone is told.
    stop();
    const auto onDone = _callbacks.onDone;
    if (onDone) onDone();
}

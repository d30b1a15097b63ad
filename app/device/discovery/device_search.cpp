#include "device/discovery/device_search.h"

#include "config/global_config.h"
#include "device/discovery/discovery_log.h"
#include "common/utils/user_messages.h"
#include "device/discovery/ssdp_reply_parser.h"
#include "device/discovery/ssdp_search.h"
#include "device/discovery/subnet_probe.h"


NetDeviceSearch::NetDeviceSearch(DiscoveryConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)) {}

// The helpers are deleted here, while the members their callbacks use still exist; left to
// QObject's destructor they would outlive those members. With the callers cleared first, nothing
// that happens on the way reaches one.
NetDeviceSearch::~NetDeviceSearch() {
    _callers.clear();
    if (_ssdp) delete _ssdp.data();
    if (_prober) delete _prober.data();
}

void NetDeviceSearch::searchNetDevice(DoneCallback onDone, ProgressCallback onProgress) {
    _callers.push_back({std::move(onDone), std::move(onProgress)});
    if (_searching) return;
    _searching = true;
    _deviceInfoList.clear();
    _listedNames.clear();
    _contested.clear();
    _otherAddresses.clear();
    _ticks = 0;
    _clock = Clock::orSystem(_config.clock);
    _ticker = _clock->timer([this] { tick(); });
    _startMs = _clock->nowMs();
    armTick();
    _ssdp = new SsdpSearch(_config, this);
    _ssdp->start(SsdpReplyParser::searchRequest(), [this](const QStringList& replies) { ssdpReplies(replies); });
}

void NetDeviceSearch::tick() {
    ++_ticks;
    if (qint64(_ticks) * _config.ssdpSendIntervalMs < _config.ssdpWindowMs) {
        armTick();
        progress(1);
        return;
    }
    _ticker->stop();
    // The window ends now: its replies go in before any probe result.
    if (_ssdp) _ssdp->finishNow();
    startScan();
}

// Ticks counted from the start, one send interval apart, so that they do not drift.
void NetDeviceSearch::armTick() {
    const qint64 due = _startMs + qint64(_ticks + 1) * _config.ssdpSendIntervalMs;
    _ticker->start(int(std::max<qint64>(0, due - _clock->nowMs())));
}

void NetDeviceSearch::ssdpReplies(const QStringList& replies) {
    if (_ssdp) _ssdp->deleteLater();
    for (const QString& reply : replies) {
        if (const std::optional<DeviceInfo> info = SsdpReplyParser::parseReply(reply)) add(*info);
    }
}

void NetDeviceSearch::startScan() {
    const QString own = _config.wifiIPv4 ? _config.wifiIPv4() : QString();
    const QStringList hosts = SubnetProbe::hostList(own);
    if (hosts.isEmpty()) {
        done({});
        UserMessages::text(noWifiMessage);
        return;
    }
    _prober = new SubnetProber(_config, this);
    SubnetProber::Callbacks callbacks;
    callbacks.onName = [this](const QString& host, const QString& name) { probeName(host, name); };
    callbacks.onHostFinished = [this](int finished, int total) {
        progress(SubnetProbe::progressPercent(finished, total));
    };
    callbacks.onDone = [this] {
        if (_prober) _prober->deleteLater();
        settleContestedNames();
    };
    _prober->start(hosts, std::move(callbacks));
}

void NetDeviceSearch::probeName(const QString& host, const QString& name) {
    if (!_searching) return;
    DeviceInfo info = DeviceInfo::getDeviceInfoByWifiName(name);
    info.ip = host;
    add(info);
}

void NetDeviceSearch::add(const DeviceInfo& info) {
    if (!_listedNames.contains(info.wifiName)) {
        _deviceInfoList.append(info);
        _listedNames.insert(info.wifiName);
        return;
    }
    for (const DeviceInfo& listed : std::as_const(_deviceInfoList)) {
        if (listed.wifiName == info.wifiName && listed.ip == info.ip) return;
    }
    QStringList& others = _otherAddresses[info.wifiName];
    if (others.contains(info.ip)) return;
    if (others.isEmpty()) _contested.append(info.wifiName);
    others.append(info.ip);
}

void NetDeviceSearch::settleContestedNames() {
    if (_contested.isEmpty()) {
        done(_deviceInfoList);
        return;
    }
    const QString name = _contested.takeFirst();
    qsizetype index = 0;
    while (_deviceInfoList[index].wifiName != name) ++index;
    const QStringList addresses = QStringList{_deviceInfoList[index].ip} + _otherAddresses.take(name);
    QPointer<NetDeviceSearch> self(this);
    auto keep = [self, name, index, addresses](const QString& trusted) {
        if (!self) return;
        const QString kept = !trusted.isEmpty() && addresses.contains(trusted) ? trusted : addresses.first();
        self->_deviceInfoList[index].ip = kept;
        for (const QString& other : addresses) {
            if (other != kept)
                qCWarning(lcDiscovery).noquote() << "Display" << name << "also answered from" << other << "- kept" << kept;
        }
        self->settleContestedNames();
    };
    if (_trust) _trust(name, addresses, keep);
    else keep(QString());
}

void NetDeviceSearch::progress(int percent) {
    QPointer<NetDeviceSearch> self(this);
    // A callback may join the search, and the push_back could then reallocate the vector under
    // this loop.
    const std::vector<Caller> callers = _callers;
    for (const Caller& caller : callers) {
        if (caller.onProgress) caller.onProgress(percent);
        if (!self) return;
    }
}

void NetDeviceSearch::done(const QList<DeviceInfo>& list) {
    // `list` may refer to _deviceInfoList, which a callback empties when it starts a new search.
    const QList<DeviceInfo> result = list;
    // Callers are taken out and the flag is cleared before the first callback, so a search started
    // from one begins afresh instead of joining the finished one.
    const std::vector<Caller> callers = std::exchange(_callers, {});
    _searching = false;
    QPointer<NetDeviceSearch> self(this);
    for (const Caller& caller : callers) {
        if (caller.onDone) caller.onDone(result);
        if (!self) return;
    }
}

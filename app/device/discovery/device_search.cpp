#include "device/discovery/device_search.h"

#include "common/utils/user_messages.h"
#include "device/discovery/ssdp_reply_parser.h"
#include "device/discovery/ssdp_search.h"
#include "device/discovery/subnet_probe.h"


NetDeviceSearch::NetDeviceSearch(DiscoveryConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)) {
    _ticker.setTimerType(Qt::PreciseTimer);
    connect(&_ticker, &QTimer::timeout, this, &NetDeviceSearch::tick);
}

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
    _ticks = 0;
    _ticker.start(_config.ssdpSendIntervalMs);
    _ssdp = new SsdpSearch(_config, this);
    _ssdp->start(SsdpReplyParser::searchRequest(), [this](const QStringList& replies) { ssdpReplies(replies); });
}

void NetDeviceSearch::tick() {
    ++_ticks;
    if (qint64(_ticks) * _config.ssdpSendIntervalMs < _config.ssdpWindowMs) {
        progress(1);
        return;
    }
    _ticker.stop();
    // The window ends now: its replies go in before any probe result.
    if (_ssdp) _ssdp->finishNow();
    startScan();
}

void NetDeviceSearch::ssdpReplies(const QStringList& replies) {
    if (_ssdp) _ssdp->deleteLater();
    SsdpReplyParser::appendReplies(replies, _deviceInfoList);
    for (const DeviceInfo& d : _deviceInfoList) _listedNames.insert(d.wifiName);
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
        done(_deviceInfoList);
    };
    _prober->start(hosts, std::move(callbacks));
}

void NetDeviceSearch::probeName(const QString& host, const QString& name) {
    if (!_searching || _listedNames.contains(name)) return;
    DeviceInfo info = DeviceInfo::getDeviceInfoByWifiName(name);
    info.ip = host;
    _deviceInfoList.append(info);
    _listedNames.insert(name);
}

void NetDeviceSearch::progress(int percent) {
    QPointer<NetDeviceSearch> self(this);
    const std::vector<Caller> callers = _callers;
    for (const Caller& caller : callers) {
        if (caller.onProgress) caller.onProgress(percent);
        if (!self) return;
    }
}

void NetDeviceSearch::done(const QList<DeviceInfo>& list) {
    const QList<DeviceInfo> result = list;
    const std::vector<Caller> callers = std::exchange(_callers, {});
    _searching = false;
    QPointer<NetDeviceSearch> self(this);
    for (const Caller& caller : callers) {
        if (caller.onDone) caller.onDone(result);
        if (!self) return;
    }
}

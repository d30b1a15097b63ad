#include "device/device_link_config.h"

#include "model/device_info.h"

namespace {
// Built on first use, so it does not depend on the order in which other statics are set up.
DeviceLinkConfig& currentConfig() {
    static DeviceLinkConfig config;
    return config;
}

QString portKey(const QString& host, DeviceLinkKind link) {
    return host + '/' + QString::number(int(link));
}
}  // namespace

QString DeviceLinkConfig::hotspotAddressOf(const QString& name) const {
    if (hotspotAddress) return hotspotAddress(name);
    return DeviceInfo::getDeviceInfoByWifiName(name).ip;
}

void DeviceLinkConfig::setPort(const QString& host, DeviceLinkKind link, quint16 port) {
    _ports.insert(portKey(host, link), port);
}

// A port set for this host and link comes first, then the default for the kind of link. The last
// return covers a value outside the enum.
quint16 DeviceLinkConfig::port(const QString& host, DeviceLinkKind link) const {
    if (auto it = _ports.constFind(portKey(host, link)); it != _ports.constEnd()) return *it;
    switch (link) {
    case DeviceLinkKind::command: return commandPort;
    case DeviceLinkKind::upload: return uploadPort;
    case DeviceLinkKind::probe: return probePort;
    case DeviceLinkKind::download: return downloadPort;
    }
    return commandPort;
}

std::shared_ptr<Clock> DeviceLinkConfig::steadyClockOrSystem() const {
    return Clock::orSystem(steadyClock);
}

QDateTime DeviceLinkConfig::now() const { return clock ? clock() : QDateTime::currentDateTime(); }

TransferConfig DeviceLinkConfig::transferConfig(const QString& host) const {
    TransferConfig transfer;
    transfer.address = host;
    transfer.uploadPort = port(host, DeviceLinkKind::upload);
    transfer.downloadPort = port(host, DeviceLinkKind::download);
    transfer.connectTimeoutMs = connectTimeoutMs;
    transfer.uploadStallMs = uploadStallMs;
    transfer.uploadCloseWaitMs = uploadCloseWaitMs;
    transfer.downloadSilenceMs = downloadSilenceMs;
    transfer.downloadStallMs = downloadStallMs;
    return transfer;
}

// Returns a copy: changing it affects nobody else until it is passed to `setCurrent`, and copies
// taken earlier keep their values.
DeviceLinkConfig DeviceLinkConfig::current() { return currentConfig(); }
void DeviceLinkConfig::setCurrent(const DeviceLinkConfig& config) { currentConfig() = config; }
void DeviceLinkConfig::resetCurrent() { currentConfig() = DeviceLinkConfig(); }

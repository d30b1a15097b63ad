#pragma once
#include "device/discovery/discovery_config.h"
#include "model/device_info.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class SsdpSearch;
class SubnetProber;

// Finds displays on the local network: an SSDP window (progress 1 every second), then a
// probe of every other address of the computer's /24 network (progress = finished hosts
// in percent, rounded up). Results are unique by name. When one name answers from
// several addresses, the search asks the address trust (set by the screens) which one
// to keep, keeps the first found when it trusts none, and logs each other address once.
//
// One search at a time: a search asked for while one runs joins it, and every caller
// gets the same progress and result. `onDone` comes exactly once per caller. Callbacks
// must not delete the search object itself (deleteLater() is fine).
class NetDeviceSearch : public QObject {
public:
    using DoneCallback = std::function<void(const QList<DeviceInfo>& list)>;
    using ProgressCallback = std::function<void(int percent)>;
    // Which of `addresses` (in the order they answered) the program trusts for `name`;
    // "" for none. Calls `done` exactly once.
    using AddressTrust =
        std::function<void(const QString& name, const QStringList& addresses, std::function<void(const QString&)> done)>;
    static inline const QString noWifiMessage = QStringLiteral("请确认是否已正确连接WIFI");

    explicit NetDeviceSearch(DiscoveryConfig config = {}, QObject* parent = nullptr);
    ~NetDeviceSearch() override;

    void searchNetDevice(DoneCallback onDone, ProgressCallback onProgress);

    bool isSearching() const { return _searching; }
    // The list of the running (or last) search: emptied when a search starts, filled as
    // displays are found.
    const QList<DeviceInfo>& deviceInfoList() const { return _deviceInfoList; }

    const DiscoveryConfig& config() const { return _config; }
    void setConfig(DiscoveryConfig config) { _config = std::move(config); }
    void setAddressTrust(AddressTrust trust) { _trust = std::move(trust); }

private:
    struct Caller {
        DoneCallback onDone;
        ProgressCallback onProgress;
    };

    void tick();
    void armTick();
    void ssdpReplies(const QStringList& replies);
    void startScan();
    void probeName(const QString& host, const QString& name);
    void add(const DeviceInfo& info);
    void settleContestedNames();
    void progress(int percent);
    void done(const QList<DeviceInfo>& list);

    DiscoveryConfig _config;
    QList<DeviceInfo> _deviceInfoList;
    QSet<QString> _listedNames;  // of _deviceInfoList
    // Names that answered from more than one address, in the order found, with the
    // addresses after the listed one.
    QStringList _contested;
    QHash<QString, QStringList> _otherAddresses;
    AddressTrust _trust;
    std::vector<Caller> _callers;
    std::shared_ptr<Clock> _clock;  // of the config the running search started with
    std::unique_ptr<ClockTimer> _ticker;
    qint64 _startMs = 0;
    int _ticks = 0;
    bool _searching = false;
    QPointer<SsdpSearch> _ssdp;
    QPointer<SubnetProber> _prober;
};

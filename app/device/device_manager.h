#pragma once
#include "device/discovery/device_search.h"
#include "device/discovery/discovery_config.h"
#include "model/device_info.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>

class HoloDevice;

// Finds displays on the local network through one shared search.
class BaseDeviceManager {
public:
    using DoneCallback = NetDeviceSearch::DoneCallback;
    using ProgressCallback = NetDeviceSearch::ProgressCallback;

    BaseDeviceManager();
    virtual ~BaseDeviceManager();
    BaseDeviceManager(const BaseDeviceManager&) = delete;
    BaseDeviceManager& operator=(const BaseDeviceManager&) = delete;

    // Empties the result list, runs the SSDP window, then the probe of the local /24
    // network. onProgress with percentages along the way; onDone once with the search's
    // own result list (the next search empties it: keep a copy). A search asked for
    // while one runs joins it.
    void searchNetDevice(DoneCallback onDone, ProgressCallback onProgress);
    // The list of the running or last search.
    const QList<DeviceInfo>& deviceInfoList() const;

    // Addresses, ports and waits of the search (tests point them at loopback).
    DiscoveryConfig discoveryConfig() const;
    void setDiscoveryConfig(DiscoveryConfig config);
    // Which address to keep when one name answers from several (kept across config changes).
    void setAddressTrust(NetDeviceSearch::AddressTrust trust);

private:
    std::unique_ptr<NetDeviceSearch> _search;
};

// The registry of connection objects, one per display name. Every device operation
// goes out through the object registered under the display's name.
class DeviceManager : public BaseDeviceManager {
public:
    // The one registry of the process, made on first use.
    static DeviceManager& instance();

    // The registered object of `device`'s name; when none is registered, `device` is
    // registered and returned. With existClear, a registered object of that name is
    // released (its socket closed) and `device` takes its place, unless it is `device`
    // itself, which stays as it is (a connect it runs goes on). Null for null.
    std::shared_ptr<HoloDevice> getDevice(const std::shared_ptr<HoloDevice>& device, bool existClear = false);
    // Releases every registered object and empties the registry.
    void releaseAllDevice();

    // Display name -> registered object.
    QMap<QString, std::shared_ptr<HoloDevice>> deviceMap;

private:
    DeviceManager() = default;
};

#include "device/device_manager.h"

#include "device/holo_device.h"

BaseDeviceManager::BaseDeviceManager() : _search(std::make_unique<NetDeviceSearch>()) {}

BaseDeviceManager::~BaseDeviceManager() = default;

void BaseDeviceManager::searchNetDevice(DoneCallback onDone, ProgressCallback onProgress) {
    _search->searchNetDevice(std::move(onDone), std::move(onProgress));
}

const QList<DeviceInfo>& BaseDeviceManager::deviceInfoList() const { return _search->deviceInfoList(); }

DiscoveryConfig BaseDeviceManager::discoveryConfig() const { return _search->config(); }

void BaseDeviceManager::setDiscoveryConfig(DiscoveryConfig config) { _search->setConfig(std::move(config)); }

void BaseDeviceManager::setAddressTrust(NetDeviceSearch::AddressTrust trust) {
    _search->setAddressTrust(std::move(trust));
}

DeviceManager& DeviceManager::instance() {
    // Lives as long as the process; never torn down after the event loop is gone.
    static DeviceManager* manager = new DeviceManager;
    return *manager;
}

std::shared_ptr<HoloDevice> DeviceManager::getDevice(const std::shared_ptr<HoloDevice>& device, bool existClear) {
    if (!device) return nullptr;
    const auto found = deviceMap.constFind(device->name);
    if (found != deviceMap.constEnd() && !existClear) return *found;
    // The object already in place is not released for itself: it may be connecting.
    if (found != deviceMap.constEnd() && *found == device) return device;
    std::shared_ptr<HoloDevice> old = found != deviceMap.constEnd() ? *found : nullptr;
    // The new object is in place before the old one lets its requests fail, so a
    // caller that asks again from such a failure reaches the new one.
    deviceMap.insert(device->name, device);
    if (old) old->release();
    return device;
}

void DeviceManager::releaseAllDevice() {
    // Emptied first: what a release's failures register again stays registered.
    QMap<QString, std::shared_ptr<HoloDevice>> released;
    released.swap(deviceMap);
    for (const std::shared_ptr<HoloDevice>& device : std::as_const(released)) device->release();
}

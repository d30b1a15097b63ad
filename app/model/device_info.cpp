#include "model/device_info.h"

DeviceInfo DeviceInfo::getDeviceInfoByWifiName(const QString& name) {
    DeviceInfo info;
    info.wifiName = name;
    return info;
}

#pragma once
#include <QString>

// A display found on the network or known from its hot spot.
struct DeviceInfo {
    QString wifiName;    // the display's name, its key everywhere
    QString ip;
    QString resolution;  // "720x720", "1300x512", ...
    QString bitRate;     // "1M", ...
    int pixelSize = 0;

    // Address, resolution, bit rate and pixel size follow from the model code in
    // the second "_"-separated part of the name.
    static DeviceInfo getDeviceInfoByWifiName(const QString& name);

    bool operator==(const DeviceInfo&) const = default;
};

#pragma once
#include <QString>

// A Bluetooth device the display sees; `address` is what a connect request sends.
struct BluetoothDeviceModel {
    QString name;
    QString address;

    bool operator==(const BluetoothDeviceModel&) const = default;
};

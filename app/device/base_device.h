#pragma once
#include <QString>

// What every display connection knows about its display.
class BaseDevice {
public:
    BaseDevice(QString ip, bool isNet, QString name, bool isTop = false);
    virtual ~BaseDevice() = default;

    QString name;              // hot-spot name or the name discovery reported; the key everywhere
    bool isConnected = false;  // the link is open and, on the network, the password was accepted
    QString ip;                // IPv4 address as text
    bool passwordLogin = false;  // the current or last login sent a password: longer time-outs
    bool isNet = false;        // true: network display with a password login; false: hot spot
    bool isTop = false;        // front layer of a union screen

    // Android-based models take "\n" line ends and have volume and Bluetooth controls.
    bool isAndroidDevice() const { return isAndroidDeviceName(name); }
    // Models with hot-spot and mobile-data controls.
    bool isSupport4G() const { return isSupport4GName(name); }

    static bool isAndroidDeviceName(const QString& name);
    static bool isSupport4GName(const QString& name);
};

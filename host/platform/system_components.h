#pragma once
#include "platform/platform_components.h"

// Wi-Fi address and network name from NetworkManager. ORVANTA_WIFI_IP and
// ORVANTA_WIFI_NAME replace both (a run against displays on loopback).
class NetworkManagerWifiInformation : public WifiInformation {
public:
    QString wifiIPv4() const override;
    QString wifiName() const override;
};

class LibSerialPortFactory : public SerialPortFactory {
public:
    std::unique_ptr<SerialPortDriver> create() override;
};

// Keeps the screen awake through the desktop's screensaver inhibit, where present.
class ScreenSaverWakeLock : public WakeLock {
public:
    ~ScreenSaverWakeLock() override;
    void enable(bool on) override;
    bool enabled() const override { return _cookie != 0 || _on; }

private:
    quint32 _cookie = 0;
    bool _on = false;
};

// The SQLite library the image cache uses.
class SqliteComponent {
public:
    static QString libraryVersion();
};

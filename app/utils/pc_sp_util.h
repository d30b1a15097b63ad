#pragma once
#include <QString>
#include <functional>

// The preference store (read synchronously once opened) and the secret store.
class PcSpUtil {
public:
    static bool init();
    static bool isOpen();
    static bool saveString(const QString& key, const QString& value);
    static void saveInt(const QString& key, int value);
    static QString getString(const QString& key, const QString& defaultValue = QString());
    static int getInt(const QString& key, int defaultValue);

    // Secrets live in the system's secret store; both answer once, later.
    static void saveSecret(const QString& key, const QString& value, std::function<void(bool)> done = {});
    static void getSecret(const QString& key, std::function<void(QString)> done);

    // Display passwords have a key space of their own, apart from every other
    // secret, so no display name can reach the Wi-Fi password. A password is kept for
    // a display's name and the address it was accepted at, and only ever read back for
    // that pair: a host that claims the name elsewhere gets nothing. "" for an address
    // that is not an IP address (nothing is kept or found for it).
    static QString displayPasswordKey(const QString& deviceName, const QString& address);
    static QString wifiPasswordKey();
    static void saveDevicePassword(const QString& deviceName, const QString& address, const QString& password,
                                   std::function<void(bool)> done = {});
    static void getDevicePassword(const QString& deviceName, const QString& address,
                                  std::function<void(QString)> done);
    // Whether a password is kept for this name and address.
    static void hasDevicePassword(const QString& deviceName, const QString& address, std::function<void(bool)> done);
};

// Asynchronous reads of the same store.
class SpUtil {
public:
    static void getInt(const QString& key, int defaultValue, std::function<void(int)> done);
};

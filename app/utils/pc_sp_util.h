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
    // secret, so no display name can reach the Wi-Fi password.
    static QString displayPasswordKey(const QString& deviceName);
    static QString wifiPasswordKey();
    static void saveDevicePassword(const QString& deviceName, const QString& password,
                                   std::function<void(bool)> done = {});
    static void getDevicePassword(const QString& deviceName, std::function<void(QString)> done);
};

// Asynchronous reads of the same store.
class SpUtil {
public:
    static void getInt(const QString& key, int defaultValue, std::function<void(int)> done);
};

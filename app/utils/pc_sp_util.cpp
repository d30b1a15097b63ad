/*
 * Static access to two platform stores: preferences, answered at once, and secrets, answered
 * through callbacks. g_open gates the preferences: until init() succeeds, reads return the
 * caller's default and writes are dropped. Device passwords are first turned into a key and then
 * take the general secret path.
 */
#include "utils/pc_sp_util.h"

#include "platform/platform_registry.h"

#include <QHostAddress>
#include <QTimer>

namespace {
bool g_open = false;
PreferenceStore* store() { return Platform::get<PreferenceStore>(); }
}  // namespace

bool PcSpUtil::init() {
    PreferenceStore* s = store();
    // Each call sets the flag anew, so a later init() that fails shuts off access again.
    g_open = s && s->open();
    return g_open;
}

bool PcSpUtil::isOpen() { return g_open; }

bool PcSpUtil::saveString(const QString& key, const QString& value) {
    PreferenceStore* s = store();
    return g_open && s && s->setString(key, value);
}

void PcSpUtil::saveInt(const QString& key, int value) {
    if (PreferenceStore* s = store(); g_open && s) s->setInteger(key, value);
}

QString PcSpUtil::getString(const QString& key, const QString& defaultValue) {
    PreferenceStore* s = store();
    if (!g_open || !s) return defaultValue;
    return s->string(key).value_or(defaultValue);
}

int PcSpUtil::getInt(const QString& key, int defaultValue) {
    PreferenceStore* s = store();
    if (!g_open || !s) return defaultValue;
    return int(s->integer(key).value_or(defaultValue));
}

void PcSpUtil::saveSecret(const QString& key, const QString& value, std::function<void(bool)> done) {
    SecretStore* s = Platform::get<SecretStore>();
    if (!s) {
        // The zero timer delivers the failure from the event loop, so the caller's remaining code
        // runs before the callback.
        if (done) QTimer::singleShot(0, [done] { done(false); });
        return;
    }
    s->write(key, value, [done](bool ok) {
        if (done) done(ok);
    });
}

void PcSpUtil::getSecret(const QString& key, std::function<void(QString)> done) {
    SecretStore* s = Platform::get<SecretStore>();
    if (!s) {
        QTimer::singleShot(0, [done] { done(QString()); });
        return;
    }
    // A missing secret and a stored empty one look the same to the caller, so hasDevicePassword()
    // answers false for both.
    s->read(key, [done](bool found, const QString& value) { done(found ? value : QString()); });
}

QString PcSpUtil::displayPasswordKey(const QString& deviceName, const QString& address) {
    QHostAddress ip;
    if (!ip.setAddress(address)) return QString();
    return QStringLiteral("display-password:") + deviceName + QLatin1Char('@') + ip.toString();
}

QString PcSpUtil::wifiPasswordKey() { return QStringLiteral("app:wifiPassword"); }

void PcSpUtil::saveDevicePassword(const QString& deviceName, const QString& address, const QString& password,
                                  std::function<void(bool)> done) {
    const QString key = displayPasswordKey(deviceName, address);
    if (key.isEmpty()) {
        if (done) QTimer::singleShot(0, [done] { done(false); });
        return;
    }
    saveSecret(key, password, std::move(done));
}

void PcSpUtil::getDevicePassword(const QString& deviceName, const QString& address,
                                 std::function<void(QString)> done) {
    const QString key = displayPasswordKey(deviceName, address);
    if (key.isEmpty()) {
        QTimer::singleShot(0, [done] { done(QString()); });
        return;
    }
    getSecret(key, std::move(done));
}

void PcSpUtil::hasDevicePassword(const QString& deviceName, const QString& address, std::function<void(bool)> done) {
    getDevicePassword(deviceName, address, [done = std::move(done)](const QString& stored) {
        if (done) done(!stored.isEmpty());
    });
}

void SpUtil::getInt(const QString& key, int defaultValue, std::function<void(int)> done) {
    // Opens the store on first use; if that fails, the default is still delivered. The value is
    // read now, so a write made before the callback runs does not change it.
    if (!PcSpUtil::isOpen()) PcSpUtil::init();
    const int value = PcSpUtil::getInt(key, defaultValue);
    QTimer::singleShot(0, [done, value] { done(value); });
}

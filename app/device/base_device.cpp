/*
 * Stores a display's identity and tells its abilities from codes found anywhere in its name.
 */
#include "device/base_device.h"

#include <utility>

BaseDevice::BaseDevice(QString ip_, bool isNet_, QString name_, bool isTop_)
    : name(std::move(name_)), ip(std::move(ip_)), isNet(isNet_), isTop(isTop_) {}

// Case counts: "kj1" matches, "KJ1" does not. A name with "kw9c" passes both checks, one with just
// "kw9" only this one.
bool BaseDevice::isAndroidDeviceName(const QString& name) {
    for (const char* code : {"KB21", "KD40", "KE52", "KF60", "KH80", "kj1", "kj2", "kj3", "kj4", "kw9"}) {
        if (name.contains(QLatin1String(code), Qt::CaseSensitive)) return true;
    }
    return false;
}

bool BaseDevice::isSupport4GName(const QString& name) {
    for (const char* code : {"4G", "kj1", "kj2", "kj3", "kw9c"}) {
        if (name.contains(QLatin1String(code), Qt::CaseSensitive)) return true;
    }
    return false;
}

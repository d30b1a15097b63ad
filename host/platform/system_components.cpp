/*
 * Connects the program to system services: NetworkManager and the screen saver over D-Bus, serial
 * ports through libserialport, and the SQLite version. The Wi-Fi queries look at the environment
 * first, then at the system, and give an empty string when they find nothing. The serial driver
 * and the wake lock each hold one system resource, marked by a non-null port or a non-zero cookie,
 * and release it in their destructors.
 */
#include "system_components.h"

#include <libserialport.h>
#include <sqlite3.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QNetworkInterface>

namespace {
const char* kNm = "org.freedesktop.NetworkManager";

// Asks for one property and waits for the reply. An unreachable service or an error reply gives an
// empty QVariant, which callers turn into an empty path or string.
QVariant nmProperty(const QString& path, const QString& interface, const QString& name) {
    QDBusInterface props(kNm, path, "org.freedesktop.DBus.Properties", QDBusConnection::systemBus());
    if (!props.isValid()) return {};
    QDBusReply<QVariant> reply = props.call("Get", interface, name);
    return reply.isValid() ? reply.value() : QVariant();
}

QStringList wirelessInterfaceNames() {
    QStringList names;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.type() == QNetworkInterface::Wifi && (i.flags() & QNetworkInterface::IsUp)) names << i.name();
    }
    return names;
}

// Keeps the rule that _port is non-null exactly while a port is open; each failing path in open()
// restores null.
class LibSerialPort : public SerialPortDriver {
public:
    ~LibSerialPort() override { close(); }
    QStringList listPorts() override {
        QStringList names;
        struct sp_port** ports = nullptr;
        if (sp_list_ports(&ports) == SP_OK) {
            // The list ends with a null pointer. Names are copied out before the list is freed.
            for (int i = 0; ports[i]; ++i) names << QString::fromUtf8(sp_get_port_name(ports[i]));
            sp_free_port_list(ports);
        } else {
            remember();
        }
        return names;
    }
    bool open(const QString& name) override {
        // Any port held before is released first, so a failed open leaves the driver closed, not
        // on the old port.
        close();
        if (sp_get_port_by_name(name.toUtf8().constData(), &_port) != SP_OK) {
            remember();
            _port = nullptr;
            return false;
        }
        if (sp_open(_port, SP_MODE_READ_WRITE) != SP_OK) {
            // The message is fetched before the port is freed, so that the clean-up cannot change
            // the system's last error.
            remember();
            sp_free_port(_port);
            _port = nullptr;
            return false;
        }
        return true;
    }
    bool isOpen() const override { return _port != nullptr; }
    int write(const QByteArray& bytes) override {
        if (!_port) return -1;
        // Does not wait, so it may take fewer bytes than given; the caller must check the count
        // and send the rest.
        const int n = sp_nonblocking_write(_port, bytes.constData(), size_t(bytes.size()));
        if (n < 0) remember();
        return n;
    }
    int blockingWrite(const QByteArray& bytes, int timeoutMs) override {
        if (!_port) return -1;
        // libserialport waits for ever on a time-out of 0.
        if (timeoutMs <= 0) return write(bytes);
        // On a time-out the count can be short as well: 40 of 100 bytes sent returns 40, not an
        // error.
        const int n = sp_blocking_write(_port, bytes.constData(), size_t(bytes.size()), unsigned(timeoutMs));
        if (n < 0) remember();
        return n;
    }
    void close() override {
        if (!_port) return;
        sp_close(_port);
        sp_free_port(_port);
        _port = nullptr;
    }
    QString lastError() const override { return _lastError; }

private:
    // Must run straight after the failing call. The text is kept until the next failure; a later
    // success does not clear it.
    void remember() {
        char* message = sp_last_error_message();
        _lastError = QString::fromLocal8Bit(message ? message : "");
        sp_free_error_message(message);
    }
    struct sp_port* _port = nullptr;
    QString _lastError;
};
}  // namespace

QString NetworkManagerWifiInformation::wifiIPv4() const {
    // Being set is enough: an empty variable also wins and reports no address.
    if (qEnvironmentVariableIsSet("ORVANTA_WIFI_IP")) return qEnvironmentVariable("ORVANTA_WIFI_IP");
    for (const QString& name : wirelessInterfaceNames()) {
        for (const QNetworkAddressEntry& e : QNetworkInterface::interfaceFromName(name).addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) return e.ip().toString();
        }
    }
    return QString();
}

// Follows NetworkManager's primary connection: its object path first, then its type, then its
// name. A wired primary connection gives an empty name even if Wi-Fi is connected too.
QString NetworkManagerWifiInformation::wifiName() const {
    if (qEnvironmentVariableIsSet("ORVANTA_WIFI_NAME")) return qEnvironmentVariable("ORVANTA_WIFI_NAME");
    if (!QDBusConnection::systemBus().isConnected()) return QString();
    const QVariant primary = nmProperty("/org/freedesktop/NetworkManager", kNm, "PrimaryConnection");
    const QString path = primary.value<QDBusObjectPath>().path();
    // D-Bus has no null object path; "/" stands for no connection.
    if (path.isEmpty() || path == "/") return QString();
    const QString type = nmProperty(path, "org.freedesktop.NetworkManager.Connection.Active", "Type").toString();
    if (type != "802-11-wireless") return QString();
    return nmProperty(path, "org.freedesktop.NetworkManager.Connection.Active", "Id").toString();
}

std::unique_ptr<SerialPortDriver> LibSerialPortFactory::create() { return std::make_unique<LibSerialPort>(); }

ScreenSaverWakeLock::~ScreenSaverWakeLock() {
    if (_cookie != 0) enable(false);  // nothing to release otherwise: no call on the bus
}

void ScreenSaverWakeLock::enable(bool on) {
    _on = on;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus the cookie stays as it is, so a later call can still release it.
    if (!bus.isConnected()) return;
    QDBusInterface saver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", bus);
    if (!saver.isValid()) return;
    // A second enable(true) makes no new request while a cookie is held. If the request failed,
    // the cookie is still 0 and the next call tries again.
    if (on && _cookie == 0) {
        QDBusReply<quint32> reply = saver.call("Inhibit", "Orvanta", "Playing video");
        if (reply.isValid()) _cookie = reply.value();
    } else if (!on && _cookie != 0) {
        // The service knows the request by the cookie it gave out, so the same number must go
        // back.
        saver.call("UnInhibit", _cookie);
        _cookie = 0;
    }
}

// The version of the library in use at run time, not that of the header compiled against.
QString SqliteComponent::libraryVersion() { return QString::fromLatin1(sqlite3_libversion()); }

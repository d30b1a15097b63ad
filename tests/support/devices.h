#pragma once
// Display objects for tests that need one, and a request that reads its reply the
// way the screens' operations do.

#include "device/holo_device.h"
#include "device/reply_readers.h"

#include <QTcpServer>
#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// A port on `address` that nothing listens on.
inline quint16 closedPort(const QString& address) {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress(address), 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A real display object that is never connected: every link of it points at a
// loopback port nobody listens on, so anything that tries to reach it fails at once.
inline std::shared_ptr<HoloDevice> idleDevice(const QString& name = QStringLiteral("Orvanta_KE51_idle"),
                                              const QString& address = QStringLiteral("127.0.0.1")) {
    DeviceLinkConfig config;
    const quint16 port = closedPort(address);
    for (DeviceLinkKind link : {DeviceLinkKind::command, DeviceLinkKind::upload, DeviceLinkKind::probe,
                                DeviceLinkKind::download}) {
        config.setPort(address, link, port);
    }
    config.hotspotAddress = [address](const QString&) { return address; };
    return std::make_shared<HoloDevice>(address, false, name, false, config);
}

// A request whose reply goes through `reader` the way the screens' operations read
// it: a reply too short for the guard widens the gap and fails, an unreadable one
// keeps waiting, a readable one succeeds.
template <class T>
DeviceRequest readRequest(HoloDevice& device, quint8 code, qint64 data, ReadResult<T> (*reader)(const QByteArray&),
                          std::function<void(bool ok, const T& value)> done) {
    DeviceRequest request = DeviceRequest::command(code, data, {});
    request.onReply = [&device, reader, done](const DeviceResponse& response) {
        if (!response.ok) {
            done(false, T{});
            return true;
        }
        const ReadResult<T> result = reader(response.bytes);
        if (result.status == ReadStatus::unreadable) return false;
        if (result.status == ReadStatus::tooShort) {
            device.addResponseDataReceiveTimeout();
            done(false, T{});
            return true;
        }
        done(true, result.value);
        return true;
    };
    return request;
}

}  // namespace testing_support

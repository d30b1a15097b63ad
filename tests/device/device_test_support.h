#pragma once
// Shared pieces of the device-link tests: a fake display on loopback, a link
// configuration pointing at it, and recorders of answers.

#include "device/holo_device.h"
#include "device/reply_readers.h"
#include "fake_display.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace device_test {

inline std::unique_ptr<fake::FakeDisplay> startFake(const QString& name, const QString& password = {},
                                                    const QString& address = QStringLiteral("127.0.0.1")) {
    fake::FakeDisplayOptions options;
    options.name = name;
    options.address = QHostAddress(address);
    options.ports = fake::FakeDisplayPorts::ephemeral();
    options.password = password;
    auto display = std::make_unique<fake::FakeDisplay>(options);
    EXPECT_TRUE(display->start()) << display->errorString().toStdString();
    return display;
}

// Every link of a display's address at the fake; hot-spot displays are found there too.
inline DeviceLinkConfig configFor(const fake::FakeDisplay& display) {
    DeviceLinkConfig config;
    config.setPort(display.host(), DeviceLinkKind::command, display.commandPort());
    const QString host = display.host();
    config.hotspotAddress = [host](const QString&) { return host; };
    return config;
}

// A port on `address` that nothing listens on.
inline quint16 closedPort(const QString& address) {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress(address), 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

struct Answer {
    int id = 0;
    bool ok = false;
    QByteArray bytes;
    qint64 atMs = 0;
};

// Collects answers with the time they came.
struct Answers {
    std::function<void(const DeviceResponse&)> to(int id) {
        return [this, id](const DeviceResponse& r) { list.push_back({id, r.ok, r.bytes, fake::monotonicMs()}); };
    }
    int count(int id) const {
        return int(std::count_if(list.begin(), list.end(), [id](const Answer& a) { return a.id == id; }));
    }
    const Answer* find(int id) const {
        for (const Answer& a : list) {
            if (a.id == id) return &a;
        }
        return nullptr;
    }
    bool waitFor(size_t n, int ms = 10000) {
        return testing_support::waitUntil([&] { return list.size() >= n; }, ms);
    }
    std::vector<Answer> list;
};

// A request whose reply goes through `reader` the way the screens' operations read
// it: a reply too short for the guard widens the gap and fails, an unreadable one
// keeps waiting, a readable one succeeds.
template <class T>
DeviceRequest readRequest(HoloDevice& device, quint8 code, qint64 data,
                          ReadResult<T> (*reader)(const QByteArray&),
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

inline QByteArray textListReply(const QByteArray& text) {
    QByteArray reply("\x35\xA4\x0B", 3);
    const quint32 n = quint32(text.size());
    for (int shift = 24; shift >= 0; shift -= 8) reply.append(char((n >> shift) & 0xFF));
    return reply + text;
}

}  // namespace device_test

#pragma once
// The fake display on loopback as the device-link tests use it: started on its own
// ports, a link configuration pointing at it, and a recorder of answers. Include it
// only in targets that link FakeDisplay.

#include "fake_display.h"
#include "support/devices.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace testing_support {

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

struct Answer {
    int id = 0;
    bool ok = false;
    QByteArray bytes;
    qint64 atMs = 0;
};

// Collects answers with the time they came (the fake's clock unless told otherwise).
struct Answers {
    std::function<void(const DeviceResponse&)> to(int id) {
        return [this, id](const DeviceResponse& r) { list.push_back({id, r.ok, r.bytes, now()}); };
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
        return waitUntil([&] { return list.size() >= n; }, ms);
    }
    std::function<qint64()> now = fake::monotonicMs;
    std::vector<Answer> list;
};

}  // namespace testing_support

namespace testing_support {

// Runs the request engine of `device` on a hand-driven clock against the fake until
// `done`: whenever the link is quiet (the display has seen every frame of the open
// link and the computer has every byte the display sent since the last one), time
// jumps to the
// engine's next timer. Replies then end by their silence and unanswered requests by
// their time-out, as fast as the sockets go. For displays that answer at once (no
// delayed faults) and one device per fake.
inline bool driveUntil(Clock& clock, const HoloDevice& device, const fake::FakeDisplay& display,
                       const std::function<bool()>& done, int realTimeoutMs = 15000) {
    auto* manual = dynamic_cast<ManualClock*>(&clock);
    EXPECT_TRUE(manual);
    return waitUntil([&] {
        if (done()) return true;
        const bool quiet = display.framesOnLatestConnection() == device.framesSent() &&
                           device.bytesSinceLastFrame() == display.bytesSentSinceLastFrame();
        if (quiet && manual) {
            if (const auto due = manual->nextDue()) manual->advance(*due);
        }
        return done();
    }, realTimeoutMs);
}

}  // namespace testing_support

#pragma once
// Several fake displays on their own loopback addresses, each reached through the
// connection registered under its name, with the request engine's clock and the
// deliberate delays both moved by hand, together. Whenever every link is quiet, time
// jumps to the next timer or delay, so replies end by their silence, unanswered
// requests by their time-out and pauses by their length, as fast as the sockets go.
// Include it only in targets that link FakeDisplay.

#include "device/device_link_config.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "fake_display.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"
#include "support/manual_delays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace testing_support {

class HandDrivenDisplays {
public:
    // The link configuration new connection objects take is `link`, on the hand clock.
    explicit HandDrivenDisplays(DeviceLinkConfig& link) : _link(link) {
        _link.steadyClock = clock;
        DeviceLinkConfig::setCurrent(_link);
    }
    ~HandDrivenDisplays() { DeviceLinkConfig::resetCurrent(); }
    HandDrivenDisplays(const HandDrivenDisplays&) = delete;
    HandDrivenDisplays& operator=(const HandDrivenDisplays&) = delete;

    // A display that answers on `address` (127.0.0.N) and logs in with `password`
    // (none: no login). The caller keeps the password where the login finds it.
    fake::FakeDisplay& add(const QString& name, const QString& address, const QString& password = {}) {
        fake::FakeDisplayOptions options;
        options.name = name;
        options.address = QHostAddress(address);
        options.ports = fake::FakeDisplayPorts::ephemeral();
        options.password = password;
        _displays.push_back(std::make_unique<fake::FakeDisplay>(options));
        fake::FakeDisplay& display = *_displays.back();
        EXPECT_TRUE(display.start()) << display.errorString().toStdString();
        _link.setPort(address, DeviceLinkKind::command, display.commandPort());
        DeviceLinkConfig::setCurrent(_link);
        return display;
    }

    // A display started elsewhere that the quiet check looks at too.
    void watch(const fake::FakeDisplay& display) { _watched.push_back(&display); }

    // Hand time since the start, in milliseconds.
    qint64 nowMs() const { return _elapsed; }

    // Runs until `done` (answers it), moving time on whenever everything is quiet.
    bool driveUntil(const std::function<bool()>& done, int realTimeoutMs = 20000) {
        return waitUntil([&] {
            if (done()) return true;
            step(std::nullopt);
            return done();
        }, realTimeoutMs);
    }
    // Runs until `ms` of hand time have passed, and no further.
    bool driveFor(qint64 ms, int realTimeoutMs = 20000) {
        const qint64 until = _elapsed + ms;
        return waitUntil([&] {
            step(until);
            return _elapsed >= until;
        }, realTimeoutMs);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualDelays delays;

private:
    // Every display has seen each frame of its open link, and its connection each byte
    // the display sent since; no link is half open.
    bool quiet() const {
        std::vector<const fake::FakeDisplay*> all = _watched;
        for (const auto& display : _displays) all.push_back(display.get());
        for (const fake::FakeDisplay* display : all) {
            const std::shared_ptr<HoloDevice> device = DeviceManager::instance().deviceMap.value(display->options().name);
            if (!device) continue;
            // Time stands while a link is being opened, up to its login frame.
            if (device->isConnecting() && device->framesSent() == 0) return false;
            if (display->framesOnLatestConnection() != device->framesSent()) return false;
            if (device->bytesSinceLastFrame() != display->bytesSentSinceLastFrame()) return false;
        }
        return true;
    }

    void step(std::optional<qint64> until) {
        if (!quiet()) return;
        std::optional<qint64> next = clock->nextDue();
        if (const auto d = delays.nextDue(); d && (!next || *d < *next)) next = d;
        if (until) next = std::min(next.value_or(*until - _elapsed), *until - _elapsed);
        if (!next) return;
        const qint64 ms = std::max<qint64>(0, *next);
        clock->advance(ms);
        delays.advance(ms);
        _elapsed += ms;
    }

    DeviceLinkConfig& _link;
    std::deque<std::unique_ptr<fake::FakeDisplay>> _displays;
    std::vector<const fake::FakeDisplay*> _watched;
    qint64 _elapsed = 0;
};

}  // namespace testing_support

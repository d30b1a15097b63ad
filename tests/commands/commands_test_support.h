#pragma once
// The screens' device operations against a fake display on loopback: a fixture that
// empties the registry around each test, and recorders of ResponseModel answers.

#include "device/device_manager.h"
#include "mvvm/common_model.h"
#include "support/fake_devices.h"
#include "support/fake_platform.h"
#include "support/frames.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace commands_test {

using Device = CommonModel::Device;

// Every answer of one operation, with when it came and whether the call had returned.
template <class T>
struct Replies {
    struct Reply {
        ResponseModel<T> response;
        qint64 atMs = 0;
        bool beforeReturn = false;
    };

    CommonModel::Callback<T> cb() {
        return [this](const ResponseModel<T>& r) { list.push_back({r, now(), inCall}); };
    }
    bool wait(size_t n = 1, int ms = 15000) {
        return testing_support::waitUntil([&] { return list.size() >= n; }, ms);
    }
    const ResponseModel<T>& first() const { return list.at(0).response; }

    std::function<qint64()> now = fake::monotonicMs;
    std::vector<Reply> list;
    bool inCall = false;  // set by the test around the call
};

class OperationsFixture : public ::testing::Test {
protected:
    // KE52 marks an Android-based model: it has the Bluetooth list.
    static inline const QString kName = QStringLiteral("Orvanta_KE52_0001");

    void SetUp() override {
        DeviceManager::instance().releaseAllDevice();
        display = testing_support::startFake(kName);
        config = testing_support::configFor(*display);
        config.clock = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3)); };
    }
    void TearDown() override {
        DeviceManager::instance().releaseAllDevice();
        testing_support::turn();
    }

    Device makeDevice(const QString& name = kName) {
        return std::make_shared<HoloDevice>(display->host(), false, name, false, config);
    }

    // Registered and connected through the screens' connect.
    Device connected(const QString& name = kName) {
        Device device = makeDevice(name);
        int code = -1;
        model.connectDevice([&](int c) { code = c; }, device);
        EXPECT_TRUE(testing_support::waitUntil([&] { return code >= 0; }));
        EXPECT_EQ(code, HoloDevice::connected);
        return device;
    }

    // Runs the engine's clock by hand from here on (before makeDevice or connected).
    std::shared_ptr<testing_support::ManualClock> handClock() {
        auto clock = std::make_shared<testing_support::ManualClock>();
        config.steadyClock = clock;
        return clock;
    }

    testing_support::FakePlatform platform;
    std::unique_ptr<fake::FakeDisplay> display;
    DeviceLinkConfig config;
    CommonModel model;
};

// The same with the engine on a hand-driven clock: requests end as fast as the
// sockets go, and tests see when the engine decides.
class HandDrivenOperations : public OperationsFixture {
protected:
    void SetUp() override {
        OperationsFixture::SetUp();
        clock = handClock();
    }
    bool drive(const Device& device, const std::function<bool()>& done) {
        return testing_support::driveUntil(*clock, *device, *display, done);
    }
    std::shared_ptr<testing_support::ManualClock> clock;
};

}  // namespace commands_test

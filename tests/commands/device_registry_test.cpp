// The registry of connection objects: one per display name, replaced only by a
// connect, released all at once.
#include "commands_test_support.h"

using namespace commands_test;
using fake::FakeFault;
using testing_support::waitUntil;

namespace {

// Checks which HoloDevice the name-keyed deviceMap holds after lookups, connects and releases, and
// which socket then carries a request. Requests go through CommonModel with whatever object a test
// holds, and the fake display's log of connections and frames shows the route they took.
// Connection numbers count from 1 on each display, so 1 is the first link made and 2 its
// replacement. The registry is one object shared by all tests, which is why the fixture empties it
// before and after each.
class Registry : public OperationsFixture {
protected:
    DeviceManager& registry = DeviceManager::instance();

    // The display saw connection `number` close.
    static bool closedAt(const fake::FakeDisplay& display, int number) {
        // Scans the event log for a close of that number, so a connection that never opened also
        // gives false. The display learns of a close after the client side has acted, so callers
        // poll this through waitUntil.
        for (const fake::ConnectionEvent& e : display.connectionEvents()) {
            if (e.connection == number && !e.opened) return true;
        }
        return false;
    }
};

TEST_F(Registry, GetDeviceReturnsTheObjectRegisteredUnderTheName) {
    const Device first = makeDevice();
    // Differs from the first object in address and flag but not in name, which shows that the name
    // alone is the key.
    const Device sameName = std::make_shared<HoloDevice>("127.0.0.9", true, kName, false, config);
    const Device other = makeDevice(QStringLiteral("Orvanta_KE52_0002"));
    EXPECT_EQ(registry.getDevice(first), first);
    EXPECT_EQ(registry.getDevice(sameName), first);  // the given one is not used
    EXPECT_EQ(registry.getDevice(sameName)->ip, display->host());
    EXPECT_EQ(registry.getDevice(other), other);
    // Three objects under two names leave two entries.
    EXPECT_EQ(registry.deviceMap.size(), 2);
    EXPECT_EQ(registry.deviceMap.value(kName), first);
    EXPECT_EQ(registry.getDevice(nullptr), nullptr);
}

TEST_F(Registry, ExistClearReleasesTheRegisteredObject) {
    const Device old = connected();
    ASSERT_TRUE(old->hasSocket());
    const Device fresh = makeDevice();
    // With true as second argument the lookup replaces instead of returning what is registered:
    // the given object takes over the name.
    EXPECT_EQ(registry.getDevice(fresh, true), fresh);
    // Checked without waiting, because the old object must have lost its socket by the time
    // getDevice returns.
    EXPECT_FALSE(old->hasSocket());
    EXPECT_FALSE(old->isConnected);
    EXPECT_TRUE(waitUntil([&] { return closedAt(*display, 1); }));
    EXPECT_EQ(registry.getDevice(old), fresh);
    EXPECT_EQ(registry.deviceMap.size(), 1);
}

// A screen holding an older object of the same display still reaches the live link.
TEST_F(Registry, OperationWithAnotherObjectOfTheNameGoesThroughTheRegisteredOne) {
    const Device live = connected();
    DeviceLinkConfig nowhere = config;
    nowhere.setPort("127.0.0.9", DeviceLinkKind::command, testing_support::closedPort("127.0.0.9"));
    nowhere.hotspotAddress = [](const QString&) { return QStringLiteral("127.0.0.9"); };
    const Device stale = std::make_shared<HoloDevice>("127.0.0.9", false, kName, false, nowhere);
    Replies<bool> r;
    model.setVolume(4, r.cb(), stale);
    ASSERT_TRUE(r.wait());
    EXPECT_TRUE(r.first().isSuccess());
    EXPECT_FALSE(stale->hasSocket());
    EXPECT_EQ(display->connectionCount(), 1);
    // One frame on connection 1 shows that the request travelled over the live object's existing
    // link.
    ASSERT_EQ(display->framesWithCode(0x14).size(), 1);
    EXPECT_EQ(display->framesWithCode(0x14).at(0).connection, 1);
}

// connectDevice puts the given object in place of the registered one and closes the
// old socket; afterwards both objects reach the new connection.
TEST_F(Registry, ConnectDeviceReplacesTheRegisteredObject) {
    const Device old = connected();
    const Device fresh = makeDevice();
    int code = -1;
    model.connectDevice([&](int c) { code = c; }, fresh);
    // No event loop wait comes before this check: the old socket is gone when connectDevice
    // returns, ahead of the new connection's result.
    EXPECT_FALSE(old->hasSocket());
    ASSERT_TRUE(waitUntil([&] { return code >= 0; }));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fresh->isConnected);
    EXPECT_TRUE(waitUntil([&] { return closedAt(*display, 1); }));
    EXPECT_EQ(registry.deviceMap.value(kName), fresh);

    Replies<bool> viaOld, viaFresh;
    model.setDeviceLight(3, viaOld.cb(), old);
    model.setVolume(2, viaFresh.cb(), fresh);
    // Only the later request is waited for. The light request was issued first and its answer must
    // be in by then, as first() throws on an empty list.
    ASSERT_TRUE(viaFresh.wait());
    EXPECT_TRUE(viaOld.first().isSuccess());
    EXPECT_TRUE(viaFresh.first().isSuccess());
    EXPECT_EQ(display->connectionCount(), 2);
    // Connection 1 belonged to the old object. Both frames arrive on 2, although the light request
    // was given the old object.
    EXPECT_EQ(display->framesWithCode(0x03).at(0).connection, 2);
    EXPECT_EQ(display->framesWithCode(0x14).at(0).connection, 2);
    EXPECT_FALSE(old->hasSocket());
}

// Connecting one object twice before the first result: one attempt, one link, and
// both callers get its result in call order.
TEST_F(Registry, TwoConnectsOfOneObjectShareItsOneAttempt) {
    const Device device = makeDevice();
    std::vector<std::pair<int, int>> codes;
    model.connectDevice([&](int c) { codes.push_back({1, c}); }, device);
    model.connectDevice([&](int c) { codes.push_back({2, c}); }, device);
    EXPECT_TRUE(codes.empty()) << "the first caller was answered before the attempt ended";
    ASSERT_TRUE(waitUntil([&] { return codes.size() == 2; }));
    // Each pair holds the caller and its code, so one comparison covers both the order of the
    // answers and their values.
    EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{1, HoloDevice::connected}, {2, HoloDevice::connected}}));
    EXPECT_TRUE(device->isConnected);
    EXPECT_EQ(registry.deviceMap.value(kName), device);
    testing_support::turn();
    // The total count rules out a second link that was opened and dropped again, which the count
    // of open links alone would not show.
    EXPECT_EQ(display->connectionCount(), 1);
    EXPECT_EQ(display->openConnections(), 1);
}

// The replaced object lives on until its pending request has had its one answer,
// although nobody else holds it.
TEST_F(Registry, ReplacedObjectStillAnswersItsPendingRequest) {
    Device old = connected();
    // The display stays silent on 0x14, so the volume request is still unanswered when the connect
    // below replaces its object.
    display->addFault(FakeFault::silence(), 0x14);
    Replies<bool> pending;
    model.setVolume(5, pending.cb(), old);
    // A weak pointer watches the object without keeping it alive. After the reset the test owns no
    // reference, and the connect takes away the registry's.
    std::weak_ptr<HoloDevice> watch = old;
    old.reset();
    int code = -1;
    model.connectDevice([&](int c) { code = c; }, makeDevice());
    ASSERT_TRUE(pending.wait());
    ASSERT_TRUE(waitUntil([&] { return code >= 0; }));
    testing_support::turn();
    ASSERT_EQ(pending.list.size(), 1u);
    EXPECT_FALSE(pending.first().isSuccess());
    // Polled because the last reference may be let go only after the answer has been delivered.
    EXPECT_TRUE(waitUntil([&] { return watch.expired(); }));
}

TEST_F(Registry, ReleaseAllDeviceClosesEveryDisplay) {
    std::vector<std::unique_ptr<fake::FakeDisplay>> displays;
    std::vector<Device> devices;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("Orvanta_KE51_10%1").arg(i);
        displays.push_back(testing_support::startFake(name, {}, QStringLiteral("127.0.0.%1").arg(2 + i)));
        const DeviceLinkConfig c = testing_support::configFor(*displays.back());
        devices.push_back(std::make_shared<HoloDevice>(displays.back()->host(), false, name, false, c));
        int code = -1;
        model.connectDevice([&](int k) { code = k; }, devices.back());
        ASSERT_TRUE(waitUntil([&] { return code >= 0; }));
        ASSERT_EQ(code, 0);
    }
    ASSERT_EQ(registry.deviceMap.size(), 3);

    registry.releaseAllDevice();
    EXPECT_TRUE(registry.deviceMap.isEmpty());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The local sockets must be gone as soon as releaseAllDevice returns, while the close on
        // the display's side is waited for.
        EXPECT_FALSE(devices[size_t(i)]->hasSocket());
        EXPECT_TRUE(waitUntil([&] { return closedAt(*displays[size_t(i)], 1); }));
    }

    // The next object of a name is registered with the address it brings.
    const Device moved = std::make_shared<HoloDevice>(displays[0]->host(), false, displays[0]->options().name, false,
                                                      testing_support::configFor(*displays[0]));
    // The map is empty here, so this lookup registers the released object again and the name is
    // taken.
    EXPECT_EQ(registry.getDevice(devices[0]), devices[0]);
    // Without this second release the next lookup would return devices[0], since a registered name
    // wins over the object passed in.
    registry.releaseAllDevice();
    EXPECT_EQ(registry.getDevice(moved), moved);
}

}  // namespace

// Displays that do not behave, against the screens' operations on real loopback
// sockets: what each can make the computer do, and that the next request still works.
#include "commands_test_support.h"

#include <QFile>
#include <unistd.h>

using namespace commands_test;
using fake::FakeFault;
using testing_support::driveUntil;
using testing_support::turn;
using testing_support::waitUntil;

namespace {

// Resident memory of this process, in bytes.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

class HostilePeer : public OperationsFixture {
protected:
    void SetUp() override {
        OperationsFixture::SetUp();
        clock = handClock();
    }
    bool drive(const Device& device, const std::function<bool()>& done) {
        return driveUntil(*clock, *device, *display, done);
    }
    // One confirming request that has to succeed.
    void expectTheNextRequestWorks(const Device& device) {
        Replies<bool> next;
        model.setVolume(5, next.cb(), device);
        ASSERT_TRUE(drive(device, [&] { return !next.list.empty(); }));
        EXPECT_TRUE(next.first().isSuccess());
        EXPECT_EQ(display->state().volume, 5);
    }

    std::shared_ptr<testing_support::ManualClock> clock;
};

// Bytes sent while nothing is asked can be no reply: they are dropped as they come.
TEST_F(HostilePeer, EndlessSenderLeavesMemoryFlat) {
    const Device device = connected();
    constexpr qint64 flood = 256LL << 20;
    const qint64 before = residentBytes();
    ASSERT_GT(before, 0);
    display->flood(flood);
    ASSERT_TRUE(waitUntil([&] { return device->bytesSinceLastFrame() == flood; }, 60000));
    EXPECT_EQ(device->receivedBytes(), 0);
    EXPECT_LT(residentBytes() - before, 32LL << 20) << "the flood was kept";
    expectTheNextRequestWorks(device);
}

// A reply that grows past the bound fails its request at once, without waiting for
// a silence or the time-out, and the buffer starts again from nothing.
TEST_F(HostilePeer, ReplyPastItsBoundFailsAtOnce) {
    config.maxReplyBytes = 1 << 20;
    const Device device = connected();
    // A play list that announces 100 MiB and sends 3 MiB of it.
    display->addFault(FakeFault::customReply(frames::textReply(0x0B, QByteArray(3 << 20, 'x'), 100 << 20)), 0x0B);
    Replies<QList<PlayListItem>> list;
    model.readDevicePlayList(list.cb(), device);
    const qint64 clockAtStart = clock->nowMs();
    ASSERT_TRUE(waitUntil([&] { return !list.list.empty(); }, 30000));
    EXPECT_EQ(clock->nowMs(), clockAtStart) << "failed only when a timer ran";
    EXPECT_EQ(list.first().type, ResponseType::fail);
    EXPECT_LE(device->receivedBytes(), 1 << 20);
    ASSERT_TRUE(waitUntil([&] { return device->bytesSinceLastFrame() == display->bytesSentSinceLastFrame(); }));
    EXPECT_EQ(device->receivedBytes(), 0) << "the rest of it was kept";
    clock->runAll();
    turn();
    EXPECT_EQ(list.list.size(), 1u);
    expectTheNextRequestWorks(device);
}

}  // namespace

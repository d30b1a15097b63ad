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

// AddressSanitizer keeps freed memory aside for a while (its quarantine), so resident
// memory says nothing there about what the program keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryTellsWhatIsKept = false;
#else
constexpr bool residentMemoryTellsWhatIsKept = true;
#endif

// Resident memory of this process, in bytes.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

class HostilePeer : public HandDrivenOperations {
protected:
    // One confirming request that has to succeed.
    void expectTheNextRequestWorks(const Device& device) {
        Replies<bool> next;
        model.setVolume(5, next.cb(), device);
        ASSERT_TRUE(drive(device, [&] { return !next.list.empty(); }));
        EXPECT_TRUE(next.first().isSuccess());
        EXPECT_EQ(display->state().volume, 5);
    }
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
    if (residentMemoryTellsWhatIsKept) {
        EXPECT_LT(residentBytes() - before, 32LL << 20) << "the flood was kept";
    }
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

// Another host that answers with a real display's name: it is asked for nothing it
// does not get from the user, and its refusal leaves the real display's password.
TEST_F(HostilePeer, NameSquatterGetsNoStoredPassword) {
    const QString name = QStringLiteral("Orvanta_KE51_0042");
    const QString secret = QStringLiteral("13572468");
    auto real = testing_support::startFake(name, secret, QStringLiteral("127.0.0.2"));
    auto squatter = testing_support::startFake(name, QStringLiteral("00000000"), QStringLiteral("127.0.0.3"));
    squatter->setLoginAnswer(fake::LoginAnswer::refuse);
    QList<PasswordRequest> asked;
    QString typed;  // what the user types when asked; empty: cancels
    auto at = [&](const fake::FakeDisplay& display) {
        DeviceLinkConfig c = testing_support::configFor(display);
        c.steadyClock = clock;
        auto device = std::make_shared<HoloDevice>(display.host(), true, name, false, c);
        device->setPasswordPrompt([&](PasswordRequest request) {
            asked.append(request);
            if (typed.isEmpty()) {
                request.cancel();
            } else {
                request.submit(typed);
            }
        });
        return device;
    };
    auto connect = [&](const Device& device, const fake::FakeDisplay& display) {
        int code = -1;
        model.connectDevice([&](int c) { code = c; }, device);
        EXPECT_TRUE(driveUntil(*clock, *device, display, [&] { return code >= 0; }));
        return code;
    };

    // The user logs in to the real display once: its password is kept.
    typed = secret;
    EXPECT_EQ(connect(at(*real), *real), HoloDevice::connected);
    EXPECT_EQ(asked.size(), 1);

    // The squatter: the user is asked (and cancels); nothing goes to the squatter.
    typed.clear();
    EXPECT_EQ(connect(at(*squatter), *squatter), HoloDevice::noConnection);
    EXPECT_EQ(asked.size(), 2) << "the user was not asked at the new address";
    EXPECT_TRUE(squatter->framesWithCode(0xFF).isEmpty()) << "the stored password went to the squatter";

    // The user types something the squatter refuses: only that attempt fails.
    typed = QStringLiteral("24682468");
    EXPECT_EQ(connect(at(*squatter), *squatter), HoloDevice::loginRefused);
    EXPECT_EQ(squatter->framesWithCode(0xFF).size(), 1);

    // What the screens can ask before connecting: a password is kept for the real
    // display's address only.
    auto kept = [&](const Device& device) {
        std::optional<bool> answer;
        model.hasStoredPassword([&](bool stored) { answer = stored; }, device);
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };
    EXPECT_TRUE(kept(at(*real)));
    EXPECT_FALSE(kept(at(*squatter)));

    // The real display still logs in with its kept password, without asking.
    const qsizetype askedBefore = asked.size();
    EXPECT_EQ(connect(at(*real), *real), HoloDevice::connected);
    EXPECT_EQ(asked.size(), askedBefore);
    EXPECT_EQ(real->framesWithCode(0xFF).size(), 2);
    EXPECT_TRUE(real->framesWithCode(0xFF).last().accepted);
}

}  // namespace

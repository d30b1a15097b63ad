#include "device_test_support.h"
#include "support/fake_platform.h"
#include "utils/pc_sp_util.h"

#include <QTimer>
#include <random>

using namespace device_test;
using fake::FakeFault;
using testing_support::spin;
using testing_support::waitUntil;

namespace {

class HoloDeviceLink : public ::testing::Test {
protected:
    void SetUp() override {
        display = startFake(QStringLiteral("Orvanta_ke51_0001"));
        config = configFor(*display);
    }

    std::shared_ptr<HoloDevice> makeDevice() {
        return std::make_shared<HoloDevice>(display->host(), false, display->options().name, false, config);
    }

    std::shared_ptr<HoloDevice> connectedDevice() {
        auto device = makeDevice();
        int code = -1;
        device->connectDevice([&](int c) { code = c; });
        EXPECT_TRUE(waitUntil([&] { return code >= 0; }));
        EXPECT_EQ(code, HoloDevice::connected);
        return device;
    }

    testing_support::FakePlatform platform;
    std::unique_ptr<fake::FakeDisplay> display;
    DeviceLinkConfig config;
};

TEST_F(HoloDeviceLink, ConfirmingCommandIsAnsweredOneSilenceAfterItsReply) {
    auto device = connectedDevice();
    Answers answers;
    device->request(0x08, 3, answers.to(1));
    ASSERT_TRUE(answers.waitFor(1));
    const Answer& a = answers.list.at(0);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.bytes, QByteArray("\x35\xA4\x08\x00\x03", 5));
    ASSERT_EQ(display->frames().size(), 1);
    EXPECT_EQ(display->frames().at(0).bytes, QByteArray("\x05\x35\xA4\x08\x00\x03", 6));
    const qint64 sinceReply = a.atMs - display->replies().last().atMs;
    EXPECT_GE(sinceReply, 198);
    EXPECT_LT(sinceReply, 2000);
    EXPECT_EQ(device->receiveGap(), 200);
}

TEST_F(HoloDeviceLink, RepliesCompleteByTheRuleOfTheirCode) {
    auto device = connectedDevice();
    const QByteArray list = textListReply(QByteArray(100, 'a'));
    ASSERT_EQ(list.size(), 107);

    struct Case {
        const char* what;
        quint8 code;
        qint64 data;
        FakeFault fault;
        int expectedSize;
    };
    FakeFault inThree = FakeFault::customReply(list);
    inThree.chunks = {40, 40};
    inThree.chunkGapMs = 40;
    FakeFault lastLate = FakeFault::customReply(list);
    lastLate.chunks = {40, 40};
    lastLate.gaps = {40, 500};
    FakeFault emptyList = FakeFault::customReply(textListReply({}));
    const Case cases[] = {
        {"text list in three chunks inside the gap", 0x0B, 0, inThree, 107},
        {"text list whose last chunk comes after the gap", 0x0B, 0, lastLate, 107},
        {"empty text list", 0x0B, 0, emptyList, 7},
        {"configuration split before its code byte", 0x0A, 0, FakeFault::chunked({2}, 500), 61},
        {"masks in small pieces", 0x2E, 0, FakeFault::chunked({2, 3}, 60), 27},
        {"Bluetooth header first, rest late", 0x2F, 0, FakeFault::chunked({3}, 500), 7},
        {"late confirmation", 0x08, 1, FakeFault::late(300), 5},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display->addFault(c.fault, c.code);
        Answers answers;
        device->request(c.code, c.data, answers.to(++id));
        ASSERT_TRUE(answers.waitFor(1));
        spin(50);
        ASSERT_EQ(answers.list.size(), 1u);
        EXPECT_TRUE(answers.list.at(0).ok);
        EXPECT_EQ(answers.list.at(0).bytes.size(), c.expectedSize);
        // Never before the silence that follows the last byte.
        EXPECT_GE(answers.list.at(0).atMs - display->replies().last().atMs, 195);
        spin(150);  // past the gap between requests
    }
}

TEST_F(HoloDeviceLink, ReplyWithAnotherCodeOrTooShortEndsByTheTimeOut) {
    config.replyTimeoutMs = 800;
    auto device = connectedDevice();
    struct Case {
        const char* what;
        quint8 code;
        FakeFault fault;
        int gapAfter;
    };
    const Case cases[] = {
        {"wrong code byte", 0x08, FakeFault::wrongCode(0x09), 300},
        {"configuration of 3 bytes", 0x0A, FakeFault::shortReply(3), 400},
        {"silence", 0x03, FakeFault::silence(), 500},
        {"masks of 4 bytes", 0x2E, FakeFault::shortReply(4), 600},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display->addFault(c.fault, c.code);
        Answers answers;
        const qint64 start = fake::monotonicMs();
        device->request(c.code, 1, answers.to(++id));
        ASSERT_TRUE(answers.waitFor(1));
        EXPECT_FALSE(answers.list.at(0).ok);
        EXPECT_TRUE(answers.list.at(0).bytes.isEmpty());
        EXPECT_GE(answers.list.at(0).atMs - start, 790);
        // Each failure widens by 100; re-arming an incomplete reply moves it a little.
        EXPECT_NEAR(device->receiveGap(), c.gapAfter, 15);
        spin(150);
        EXPECT_EQ(answers.list.size(), 1u);
    }
    // A good reply afterwards shrinks the gap back to its minimum.
    Answers answers;
    device->request(0x08, 1, answers.to(9));
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_TRUE(answers.list.at(0).ok);
    EXPECT_EQ(device->receiveGap(), 200);
}

TEST_F(HoloDeviceLink, GapFollowsTheSpacingOfChunkedReplies) {
    config.minReceiveGapMs = 50;
    config.receiveGapMs = 400;
    auto device = connectedDevice();
    FakeFault chunked = FakeFault::customReply(QByteArray("\x35\xA4\x08\x00\x01", 5));
    chunked.chunks = {2, 2};
    chunked.chunkGapMs = 150;
    display->addFault(chunked, 0x08);
    Answers answers;
    device->request(0x08, 1, answers.to(1));
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_TRUE(answers.list.at(0).ok);
    EXPECT_GE(device->receiveGap(), 140);
    EXPECT_LE(device->receiveGap(), 250);  // the mean spacing, with room for a busy machine

    spin(150);
    device->request(0x08, 2, answers.to(2));
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_EQ(device->receiveGap(), 50);  // one chunk: down by the step to the minimum
}

TEST_F(HoloDeviceLink, GapIsHeldWhileMasksAreProgrammed) {
    config.settingMaskReceiveGapMs = 700;
    auto device = connectedDevice();
    device->isSettingMask = true;
    Answers answers;
    device->request(0x22, 1, answers.to(1));
    ASSERT_TRUE(answers.waitFor(1));
    EXPECT_GE(answers.list.at(0).atMs - display->replies().last().atMs, 695);

    device->isSettingMask = false;
    spin(150);
    device->request(0x22, 0, answers.to(2));
    ASSERT_TRUE(answers.waitFor(2));
    const qint64 wait = answers.list.at(1).atMs - display->replies().last().atMs;
    EXPECT_GE(wait, 195);
    EXPECT_LT(wait, 650);
}

TEST_F(HoloDeviceLink, QueueHoldsEightAndRefusesTheNinthAtOnce) {
    auto device = connectedDevice();
    display->addFault(FakeFault::late(600), 0x03);
    Answers answers;
    for (int i = 0; i < 9; ++i) device->request(0x03, i, answers.to(i));
    EXPECT_EQ(device->waitingRequests(), 8);
    EXPECT_TRUE(answers.list.empty());

    device->request(0x14, 1, answers.to(99));
    ASSERT_EQ(answers.list.size(), 1u) << "the refusal comes before the call returns";
    EXPECT_EQ(answers.list.at(0).id, 99);
    EXPECT_FALSE(answers.list.at(0).ok);

    ASSERT_TRUE(answers.waitFor(10, 20000));
    spin(100);
    ASSERT_EQ(answers.list.size(), 10u);
    const auto frames = display->framesWithCode(0x03);
    ASSERT_EQ(frames.size(), 9);
    EXPECT_TRUE(display->framesWithCode(0x14).isEmpty());
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const Answer& a = answers.list.at(size_t(i) + 1);
        EXPECT_EQ(a.id, i);  // in the order asked
        EXPECT_TRUE(a.ok);
        EXPECT_EQ(frames.at(i).data, i);
        if (i > 0) {
            // Each frame goes out a gap after the previous request ended.
            const qint64 spacing = frames.at(i).atMs - answers.list.at(size_t(i)).atMs;
            EXPECT_GE(spacing, 98);
            EXPECT_LT(spacing, 1000);
        }
    }
}

TEST_F(HoloDeviceLink, RequestFromInsideACallbackWaitsForTheGap) {
    auto device = connectedDevice();
    Answers answers;
    QList<quint8> pendingInside;
    int waitingInside = -1;
    device->request(0x03, 1, [&](const DeviceResponse& r) {
        answers.to(1)(r);
        device->request(0x14, 2, answers.to(2));
        pendingInside = device->pendingCommands();
        waitingInside = device->waitingRequests();
    });
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_EQ(pendingInside, QList<quint8>{0x03});
    EXPECT_EQ(waitingInside, 1);
    const auto second = display->framesWithCode(0x14);
    ASSERT_EQ(second.size(), 1);
    EXPECT_GE(second.at(0).atMs - answers.find(1)->atMs, 98);
    EXPECT_TRUE(answers.find(2)->ok);
}

TEST_F(HoloDeviceLink, RequestMadeDuringTheGapWaitsInTheQueue) {
    auto device = connectedDevice();
    Answers answers;
    QList<quint8> pendingWhenAsked{0xEE};
    bool gapRequestSent = false;
    device->request(0x03, 1, [&](const DeviceResponse& r) {
        answers.to(1)(r);
        QTimer::singleShot(20, [&] {
            pendingWhenAsked = device->pendingCommands();
            device->request(0x14, 2, answers.to(2));
            gapRequestSent = !display->framesWithCode(0x14).isEmpty();
        });
    });
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_TRUE(pendingWhenAsked.isEmpty());  // nothing pending, yet it waited
    EXPECT_FALSE(gapRequestSent);
    const auto frames = display->framesWithCode(0x14);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_GE(frames.at(0).atMs - answers.find(1)->atMs, 98);
}

TEST_F(HoloDeviceLink, LinkLossFailsThePendingAndEveryWaitingRequestOnce) {
    auto device = connectedDevice();
    display->addFault(FakeFault::closeConnection(), 0x03);
    Answers answers;
    device->request(0x03, 1, answers.to(1));
    for (int i = 2; i <= 4; ++i) device->request(0x14, i, answers.to(i));
    ASSERT_TRUE(answers.waitFor(4));
    spin(300);
    ASSERT_EQ(answers.list.size(), 4u);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(answers.count(i), 1) << i;
        EXPECT_FALSE(answers.find(i)->ok) << i;
    }
    EXPECT_EQ(answers.list.at(0).id, 1);  // the pending one first, then the waiting ones in order
    EXPECT_EQ(answers.list.at(3).id, 4);
    EXPECT_FALSE(device->isConnected);
    EXPECT_FALSE(device->hasSocket());
    EXPECT_TRUE(display->framesWithCode(0x14).isEmpty());

    // The next request connects again.
    device->request(0x14, 5, answers.to(5));
    ASSERT_TRUE(answers.waitFor(5));
    EXPECT_TRUE(answers.find(5)->ok);
    EXPECT_EQ(display->connectionCount(), 2);
}

TEST_F(HoloDeviceLink, ReconnectClosesTheOldLinkFirst) {
    auto device = connectedDevice();
    display->addFault(FakeFault::late(400), 0x03);
    Answers answers;
    device->request(0x03, 1, answers.to(1));
    ASSERT_TRUE(waitUntil([&] { return display->frames().size() == 1; }));

    int code = -1;
    device->connectDevice([&](int c) { code = c; });
    ASSERT_EQ(answers.list.size(), 1u) << "the request on the old link failed when it closed";
    EXPECT_FALSE(answers.list.at(0).ok);
    ASSERT_TRUE(waitUntil([&] { return code >= 0; }));
    EXPECT_EQ(code, HoloDevice::connected);
    spin(600);  // the old link's late reply cannot reach anyone
    EXPECT_EQ(answers.list.size(), 1u);
    EXPECT_TRUE(device->isConnected);
    EXPECT_EQ(display->connectionCount(), 2);
    EXPECT_EQ(display->openConnections(), 1);

    qint64 closedFirst = -1, openedSecond = -1;
    for (const fake::ConnectionEvent& e : display->connectionEvents()) {
        if (e.connection == 1 && !e.opened) closedFirst = e.atMs;
        if (e.connection == 2 && e.opened) openedSecond = e.atMs;
    }
    ASSERT_GE(closedFirst, 0);
    ASSERT_GE(openedSecond, 0);
    EXPECT_LE(closedFirst, openedSecond + 50);

    device->request(0x08, 1, answers.to(2));
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_TRUE(answers.find(2)->ok);
}

TEST_F(HoloDeviceLink, ReleaseFailsWhatIsPendingAndEndsARunningAttempt) {
    auto device = connectedDevice();
    display->addFault(FakeFault::silence(), 0x03);
    Answers answers;
    device->request(0x03, 1, answers.to(1));
    device->request(0x14, 1, answers.to(2));
    ASSERT_TRUE(waitUntil([&] { return display->frames().size() == 1; }));
    device->release();
    ASSERT_EQ(answers.list.size(), 2u);
    EXPECT_FALSE(answers.find(1)->ok);
    EXPECT_FALSE(answers.find(2)->ok);
    EXPECT_FALSE(device->isConnected);

    std::vector<int> codes;
    device->connectDevice([&](int c) { codes.push_back(c); });
    device->release();
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::noConnection});
    spin(300);
    EXPECT_EQ(codes.size(), 1u);
    EXPECT_FALSE(device->hasSocket());
    EXPECT_FALSE(device->isConnecting());
}

TEST_F(HoloDeviceLink, ObjectLetGoStillAnswersWhatItWasAsked) {
    config.replyTimeoutMs = 600;
    display->addFault(FakeFault::silence(), 0x03);
    Answers answers;
    std::weak_ptr<HoloDevice> watch;
    {
        auto device = connectedDevice();
        watch = device;
        device->request(0x03, 1, answers.to(1));  // will time out
        device->request(0x14, 1, answers.to(2));  // waits, then gets its reply
    }
    EXPECT_FALSE(watch.expired());
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_FALSE(answers.find(1)->ok);
    EXPECT_TRUE(answers.find(2)->ok);
    EXPECT_TRUE(waitUntil([&] { return watch.expired(); }, 3000)) << "freed once nothing is left to answer";
}

TEST_F(HoloDeviceLink, RequestsThatCannotGoOutFailAtOnce) {
    auto device = makeDevice();
    Answers answers;
    device->sendRequest(DeviceRequest::command(0x08, 1, answers.to(1)));  // no link
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_FALSE(answers.list.at(0).ok);

    device = connectedDevice();
    DeviceRequest unbuildable = DeviceRequest::command(0x12, 0, answers.to(2));
    unbuildable.frame = [] { return std::optional<QByteArray>(); };
    device->request(std::move(unbuildable));
    ASSERT_EQ(answers.list.size(), 2u);
    EXPECT_FALSE(answers.list.at(1).ok);
    spin(100);
    EXPECT_TRUE(display->frames().isEmpty());
}

TEST_F(HoloDeviceLink, UnreadableReplyWaitsForTheRestOrTheTimeOut) {
    config.replyTimeoutMs = 1500;
    auto device = connectedDevice();
    FakeFault split = FakeFault::chunked({30}, 500);
    display->addFault(split, 0x0A);
    int reads = 0;
    std::vector<std::pair<bool, DeviceConfigModel>> results;
    DeviceRequest config = readRequest<DeviceConfigModel>(*device, 0x0A, 0, ReplyReader::deviceConfig,
                                                          [&](bool ok, const DeviceConfigModel& c) { results.push_back({ok, c}); });
    auto reader = config.onReply;
    config.onReply = [&reads, reader](const DeviceResponse& r) {
        ++reads;
        return reader(r);
    };
    device->request(std::move(config));
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
    EXPECT_EQ(reads, 2);  // 30 bytes: unreadable; then all 61
    EXPECT_TRUE(results.at(0).first);
    EXPECT_EQ(results.at(0).second.light, display->state().light);

    // Text that is not UTF-8 fails once, at the time-out, and widens the gap.
    spin(150);
    display->addFault(FakeFault::malformedUtf8(), 0x0B);
    std::vector<bool> lists;
    device->request(readRequest<QList<PlayListItem>>(*device, 0x0B, 0, ReplyReader::playList,
                                                     [&](bool ok, const QList<PlayListItem>&) { lists.push_back(ok); }));
    const qint64 start = fake::monotonicMs();
    ASSERT_TRUE(waitUntil([&] { return !lists.empty(); }));
    EXPECT_GE(fake::monotonicMs() - start, 1400);
    spin(200);
    EXPECT_EQ(lists, std::vector<bool>{false});
    EXPECT_EQ(device->receiveGap(), 300);
}

TEST_F(HoloDeviceLink, MaskReplyTooShortToReadFailsAtTheTimeOut) {
    config.replyTimeoutMs = 1200;
    auto device = connectedDevice();
    display->addFault(FakeFault::shortReply(10), 0x2E);  // complete for the engine, too short to read
    std::vector<bool> results;
    const qint64 start = fake::monotonicMs();
    device->request(readRequest<DeviceMaskConfigModel>(*device, 0x2E, 0, ReplyReader::maskConfig,
                                                       [&](bool ok, const DeviceMaskConfigModel&) { results.push_back(ok); }));
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
    EXPECT_GE(fake::monotonicMs() - start, 1190);
    spin(200);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(device->receiveGap(), 300);
}

// A network display: logs in with the password in the secret store, sets values and
// reads every record kind back from the display's state.
TEST_F(HoloDeviceLink, LogsInSetsValuesAndReadsEveryRecordKind) {
    const QString name = QStringLiteral("Orvanta_KB21_0002");
    const QString secret = QStringLiteral("86427531");
    auto lan = startFake(name, secret, QStringLiteral("127.0.0.3"));
    auto& s = lan->state();
    s.playList = {"a.mp4,1M,1,,x", QString("视频.mp4,2M,3")};
    s.library = {"a.mp4;1M", "b.mp4;5M"};
    s.namedPlayLists = {{"早上", {"a.mp4,1M,1"}}, {"evening", {"b.mp4,5M,2", "a.mp4,1M,1"}}};
    s.bluetooth = {{"Speaker", "AA:BB:CC:DD:EE:FF"}};
    s.configLevel = 25;
    PcSpUtil::saveDevicePassword(name, secret);

    DeviceLinkConfig lanConfig = configFor(*lan);
    auto device = std::make_shared<HoloDevice>(lan->host(), true, name, false, lanConfig);
    Answers answers;
    device->request(0x03, 15, answers.to(1));  // connects and logs in first
    device->request(0x35, 1, answers.to(2));
    device->request(0x26, 1600, answers.to(3));
    ASSERT_TRUE(answers.waitFor(3));
    for (const Answer& a : answers.list) EXPECT_TRUE(a.ok) << a.id;
    EXPECT_TRUE(device->isConnected);
    EXPECT_EQ(lan->framesWithCode(0xFF).size(), 1);
    EXPECT_TRUE(lan->framesWithCode(0xFF).at(0).accepted);

    int done = 0;
    DeviceConfigModel config;
    QList<PlayListItem> playList, library, named;
    QList<MultiPlayListItem> names;
    int usingIndex = -1;
    QString usingName;
    DeviceMaskConfigModel masks;
    QList<BluetoothDeviceModel> bluetooth;
    auto keep = [&done](auto& target) {
        return [&done, &target](bool ok, const auto& value) {
            EXPECT_TRUE(ok);
            target = value;
            ++done;
        };
    };
    HoloDevice& d = *device;
    d.request(readRequest<DeviceConfigModel>(d, 0x0A, 0, ReplyReader::deviceConfig, keep(config)));
    d.request(readRequest<QList<PlayListItem>>(d, 0x0B, 0, ReplyReader::playList, keep(playList)));
    d.request(readRequest<QList<PlayListItem>>(d, 0x0B, 0x0300, ReplyReader::videoList, keep(library)));
    d.request(readRequest<QList<MultiPlayListItem>>(d, 0x0B, 0x0200, ReplyReader::multiPlayList, keep(names)));
    d.request(readRequest<QList<PlayListItem>>(d, 0x0B, 0x0101, ReplyReader::playList, keep(named)));
    d.request(readRequest<int>(d, 0x0C, 0x0200, ReplyReader::currentPlayListIndex, keep(usingIndex)));
    d.request(readRequest<QString>(d, 0x0C, 0x0300, ReplyReader::currentPlayListName, keep(usingName)));
    d.request(readRequest<DeviceMaskConfigModel>(d, 0x2E, 0, ReplyReader::maskConfig, keep(masks)));
    ASSERT_TRUE(waitUntil([&] { return done == 8; }, 30000));
    d.request(readRequest<QList<BluetoothDeviceModel>>(d, 0x2F, 0, ReplyReader::bluetoothList, keep(bluetooth)));
    ASSERT_TRUE(waitUntil([&] { return done == 9; }, 10000));

    EXPECT_EQ(config.light, 15);
    EXPECT_EQ(config.g4State, s.g4State);
    EXPECT_EQ(config.sdAvailable, s.sdAvailable);
    ASSERT_EQ(playList.size(), 2);
    EXPECT_EQ(playList.at(0).extra, QString());  // fourth of five fields, empty here
    EXPECT_EQ(playList.at(1).fileName, QStringLiteral("视频.mp4"));
    ASSERT_EQ(library.size(), 2);
    EXPECT_EQ(library.at(1).size, QStringLiteral("5M"));
    EXPECT_EQ(names, (QList<MultiPlayListItem>{{"早上"}, {"evening"}}));
    EXPECT_EQ(named.size(), 2);
    EXPECT_EQ(usingIndex, 1);
    EXPECT_EQ(usingName, QStringLiteral("evening"));
    EXPECT_EQ(masks.rightMaskAngle, 1600);
    ASSERT_EQ(bluetooth.size(), 1);
    EXPECT_EQ(bluetooth.at(0).address, QStringLiteral("AA:BB:CC:DD:EE:FF"));
}

// Random replies, chunked at random, to the read commands: each request ends
// with exactly one final answer.
TEST_F(HoloDeviceLink, RandomRepliesEndEveryRequestOnce) {
    config.replyTimeoutMs = 500;
    auto device = connectedDevice();
    std::mt19937 rng(1234u);
    const quint8 codes[] = {0x0A, 0x0B, 0x0C, 0x2E, 0x2F};
    std::map<int, int> finals;
    for (int i = 0; i < 24; ++i) {
        const quint8 code = codes[rng() % 5];
        QByteArray reply(int(rng() % 70), '\0');
        for (char& c : reply) c = char(rng() % 256);
        if (reply.size() > 2 && rng() % 5) reply[2] = char(code);
        if (code == 0x0B && reply.size() > 6) reply[3] = reply[4] = reply[5] = 0;
        FakeFault fault = reply.isEmpty() ? FakeFault::silence() : FakeFault::customReply(reply);
        if (reply.size() > 4 && rng() % 2) {
            fault.chunks = {int(rng() % 4) + 1};
            fault.chunkGapMs = int(rng() % 300);
        }
        display->addFault(fault, code);
        auto count = [&finals, i](bool, const auto&) { ++finals[i]; };
        HoloDevice& d = *device;
        switch (code) {
        case 0x0A: d.request(readRequest<DeviceConfigModel>(d, code, 0, ReplyReader::deviceConfig, count)); break;
        case 0x0B: d.request(readRequest<QList<PlayListItem>>(d, code, 0, ReplyReader::playList, count)); break;
        case 0x0C: d.request(readRequest<QString>(d, code, 0x0300, ReplyReader::currentPlayListName, count)); break;
        case 0x2E: d.request(readRequest<DeviceMaskConfigModel>(d, code, 0, ReplyReader::maskConfig, count)); break;
        default: d.request(readRequest<QList<BluetoothDeviceModel>>(d, code, 0, ReplyReader::bluetoothList, count)); break;
        }
        ASSERT_TRUE(waitUntil([&] { return finals[i] >= 1; }, 10000)) << "request " << i;
        spin(120);
    }
    spin(600);
    for (const auto& [i, n] : finals) EXPECT_EQ(n, 1) << "request " << i;
    EXPECT_EQ(finals.size(), 24u);
    EXPECT_LE(device->receiveGap(), 3000);
}

}  // namespace

// The request engine of one display against the fake display on loopback sockets.
// The engine's clock is driven by hand, so each test checks when the engine decides
// (a silence, a gap, a time-out) to the millisecond, whatever the machine's load.
#include "support/fake_devices.h"
#include "support/fake_platform.h"
#include "support/frames.h"
#include "support/manual_clock.h"
#include "utils/pc_sp_util.h"

#include <QTimer>
#include <random>

using namespace testing_support;
using fake::FakeFault;

namespace {

class HoloDeviceLink : public ::testing::Test {
protected:
    void SetUp() override {
        display = startFake(QStringLiteral("Orvanta_ke51_0001"));
        config = configFor(*display);
        config.steadyClock = clock;
        answers.now = [c = clock] { return c->nowMs(); };
    }

    // Builds the device from config as it stands at this call and opens no link. It has to be
    // owned by a shared pointer: a later test drops its pointer and expects the object to live on
    // until its requests are answered.
    std::shared_ptr<HoloDevice> makeDevice() {
        return std::make_shared<HoloDevice>(display->host(), false, display->options().name, false, config);
    }

    // Connects and waits for the result over the real socket. The code starts at -1 so that
    // whatever result arrives, good or bad, ends the wait. The checks are EXPECT because an ASSERT
    // can't be used in a function that returns a value.
    std::shared_ptr<HoloDevice> connectedDevice() {
        auto device = makeDevice();
        int code = -1;
        device->connectDevice([&](int c) { code = c; });
        EXPECT_TRUE(waitUntil([&] { return code >= 0; }));
        EXPECT_EQ(code, HoloDevice::connected);
        return device;
    }

    // The link holds `bytes` bytes of the reply being collected.
    static bool holds(const HoloDevice& device, qsizetype bytes) {
        // Waiting here doesn't move the engine's clock, so however long the bytes take to arrive,
        // no silence or time-out can end meanwhile.
        return waitUntil([&] { return device.receivedBytes() == bytes; });
    }
    // The next silence ends the reply exactly when it is due: not a millisecond before.
    void expectAnsweredAfterTheSilence(const HoloDevice& device, size_t answersBefore) {
        // The gap is read before the answer, since an answer may change it. With a gap of 200 the
        // clock goes 199 ms and nothing may arrive, then 1 ms more and exactly one answer must.
        // This holds only if the clock hasn't moved since the last bytes came in.
        clock->advance(device.receiveGap() - 1);
        EXPECT_EQ(answers.list.size(), answersBefore) << "answered before the silence ended";
        clock->advance(1);
        EXPECT_EQ(answers.list.size(), answersBefore + 1) << "not answered when the silence ended";
    }
    // A request is on the wire (its frame written) at this moment.
    static bool sent(const HoloDevice& device) { return !device.pendingCommands().isEmpty(); }

    // Declared first, so it is built before the display and the link settings and destroyed after
    // them.
    FakePlatform platform;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<fake::FakeDisplay> display;
    DeviceLinkConfig config;
    Answers answers;
};

// The basic path: the request goes out at once on an idle link, five bytes come back, and the
// answer is given only when the silence after them is over. The gap starts at its minimum, so a
// good one-piece reply leaves it at 200.
TEST_F(HoloDeviceLink, ConfirmingCommandIsAnsweredOneSilenceAfterItsReply) {
    auto device = connectedDevice();
    device->request(0x08, 3, answers.to(1));
    ASSERT_TRUE(holds(*device, 5));
    expectAnsweredAfterTheSilence(*device, 0);
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_TRUE(answers.list.at(0).ok);
    EXPECT_EQ(answers.list.at(0).bytes, frames::confirmation(0x08, 3));
    ASSERT_EQ(display->frames().size(), 1);
    EXPECT_EQ(display->frames().at(0).bytes, frames::command(0x08, 3));
    EXPECT_EQ(device->receiveGap(), 200);  // max(200, 200 - 500)
}

// The engine has to tell from the code when a reply is whole. Each case feeds one reply in pieces
// and checks that a silence in the middle gives no answer and that the silence after the last byte
// gives exactly one.
TEST_F(HoloDeviceLink, RepliesCompleteByTheRuleOfTheirCode) {
    auto device = connectedDevice();
    const QByteArray list = frames::textReply(0x0B, QByteArray(100, 'a'));
    // Seven bytes of framing around 100 bytes of text. The cases below count on this: 107 for the
    // full list, 7 for the empty one.
    ASSERT_EQ(list.size(), 107);

    // An empty heldAt means that no silence falls inside the reply, so the inner loop is skipped
    // and the pieces are simply collected until expectedSize is reached.
    struct Case {
        const char* what;
        quint8 code;
        FakeFault fault;
        QList<qsizetype> heldAt;  // what the link holds at each silence before the last piece
        int expectedSize;
    };
    // Pieces of 40, 40 and the remaining 27 bytes. The engine's clock stands still while they
    // arrive, so to the engine no time passes between them.
    FakeFault inThree = FakeFault::chunked({40, 40}, 20);
    inThree.reply = list;
    const Case cases[] = {
        {"text list in three chunks inside one silence", 0x0B, inThree, {}, 107},
        {"text list whose last chunk comes after a silence", 0x0B, FakeFault::stepwise({80}, list), {80}, 107},
        {"empty text list", 0x0B, FakeFault::customReply(frames::textReply(0x0B, {})), {}, 7},
        {"configuration split before its code byte", 0x0A, FakeFault::stepwise({2}), {2}, 61},
        {"masks in small pieces", 0x2E, FakeFault::chunked({2, 3}, 20), {}, 27},
        {"Bluetooth header first, the rest after a silence", 0x2F, FakeFault::stepwise({3}), {3}, 7},
    };
    int id = 0;
    for (const Case& run : cases) {
        SCOPED_TRACE(run.what);
        // The fault is tied to the code and must be in place before the request, or the display
        // would answer in its normal way.
        display->addFault(run.fault, run.code);
        answers.list.clear();
        device->request(run.code, 0, answers.to(++id));
        for (qsizetype held : run.heldAt) {
            // A silence with the reply still incomplete (or not yet matchable) answers nothing.
            ASSERT_TRUE(holds(*device, held));
            // Lets a whole silence pass in mid-reply. For the split text list 80 of 107 bytes are
            // held here; for the split configuration only 2, so the code byte, which is the third,
            // isn't there to match yet.
            clock->advance(device->receiveGap());
            EXPECT_TRUE(answers.list.empty());
            ASSERT_TRUE(display->releasePiece());
        }
        ASSERT_TRUE(holds(*device, run.expectedSize));
        expectAnsweredAfterTheSilence(*device, 0);
        ASSERT_EQ(answers.list.size(), 1u);
        EXPECT_TRUE(answers.list.at(0).ok);
        EXPECT_EQ(answers.list.at(0).bytes.size(), run.expectedSize);
        // Without this step the next request of the loop would sit in the queue, its frame would
        // never go out on a clock that stands still, and the wait for its reply would fail.
        clock->advance(100);  // the gap between requests
    }
}

// Replies that can't be accepted must not end the request early. They leave it pending until the
// 800 ms are over, and then it fails once with no bytes. The cases share one device, so the gap
// grows from case to case: 200, then 300, 400, 500 and 600.
TEST_F(HoloDeviceLink, ReplyWithAnotherCodeOrTooShortEndsByTheTimeOut) {
    config.replyTimeoutMs = 800;
    auto device = connectedDevice();
    struct Case {
        const char* what;
        quint8 code;
        FakeFault fault;
        qsizetype arrives;  // bytes of the reply
        int gapAfter;
    };
    const Case cases[] = {
        {"wrong code byte", 0x08, FakeFault::wrongCode(0x09), 5, 300},
        {"configuration of 3 bytes", 0x0A, FakeFault::shortReply(3), 3, 400},
        {"silence", 0x03, FakeFault::silence(), 0, 500},
        {"masks of 4 bytes", 0x2E, FakeFault::shortReply(4), 4, 600},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display->addFault(c.fault, c.code);
        answers.list.clear();
        const int framesBefore = int(display->frames().size());
        device->request(c.code, 1, answers.to(++id));
        // Waiting for held bytes isn't enough here: in the silent case the expected count is 0,
        // which is true even before the request has gone out. The frame seen by the display proves
        // that the request is under way.
        ASSERT_TRUE(waitUntil([&] { return display->frames().size() > framesBefore; }));
        ASSERT_TRUE(holds(*device, c.arrives));
        // 799 ms give nothing and the 800th ends the request. Silences of 200 to 500 ms fall
        // inside this span, so this also shows that a silence after a bad or partial reply is not
        // taken as an answer.
        clock->advance(799);
        EXPECT_TRUE(answers.list.empty());
        clock->advance(1);
        ASSERT_EQ(answers.list.size(), 1u);
        EXPECT_FALSE(answers.list.at(0).ok);
        EXPECT_TRUE(answers.list.at(0).bytes.isEmpty());
        // Each failure widens by 100; an incomplete reply re-armed meanwhile keeps the gap.
        EXPECT_EQ(device->receiveGap(), c.gapAfter);
        // Runs whatever timers are left, including the gap before the next request, to show that
        // no second answer follows the time-out.
        clock->runAll();
        EXPECT_EQ(answers.list.size(), 1u);
    }
    // A good reply afterwards shrinks the gap back to its minimum.
    answers.list.clear();
    device->request(0x08, 1, answers.to(9));
    ASSERT_TRUE(holds(*device, 5));
    // The gap is 600 at this point, still below the time-out of 800, so the silence ends the
    // request first. One good reply then takes 500 off, and 600 - 500 = 100 is raised to the
    // minimum of 200.
    clock->advance(device->receiveGap());
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_TRUE(answers.list.at(0).ok);
    EXPECT_EQ(device->receiveGap(), 200);
}

// A reply in several chunks sets the gap to the mean time between them; a reply in one chunk only
// lowers it by a fixed step. The minimum is set to 50 because the usual 200 would hide the
// measured value of 150.
TEST_F(HoloDeviceLink, GapFollowsTheSpacingOfChunkedReplies) {
    config.minReceiveGapMs = 50;
    config.receiveGapMs = 400;
    auto device = connectedDevice();
    display->addFault(FakeFault::stepwise({2, 2}, frames::confirmation(0x08, 1)), 0x08);
    device->request(0x08, 1, answers.to(1));
    // Three chunks 150 ms apart, then the 400 ms silence.
    ASSERT_TRUE(holds(*device, 2));
    // The five bytes arrive as 2, 2 and 1 at 0, 150 and 300 ms. Each wait of 150 ms is shorter
    // than the gap of 400, so the silence starts afresh with every chunk and ends at 700 ms.
    clock->advance(150);
    ASSERT_TRUE(display->releasePiece());
    ASSERT_TRUE(holds(*device, 4));
    clock->advance(150);
    ASSERT_TRUE(display->releasePiece());
    ASSERT_TRUE(holds(*device, 5));
    expectAnsweredAfterTheSilence(*device, 0);
    EXPECT_TRUE(answers.list.at(0).ok);
    // From the first chunk to the answer 700 ms have passed. Less the closing silence of 400 that
    // leaves 300 ms, shared by the two spaces between three chunks.
    EXPECT_EQ(device->receiveGap(), 150);  // (300 + 400 - 400) / 2: the mean spacing

    clock->advance(100);
    device->request(0x08, 2, answers.to(2));
    ASSERT_TRUE(holds(*device, 5));
    expectAnsweredAfterTheSilence(*device, 1);
    // The answer above still came after the gap of 150; 150 - 500 would be negative, so the result
    // is held at 50.
    EXPECT_EQ(device->receiveGap(), 50);  // one chunk: down by the step to the minimum
}

// While isSettingMask is set, the gap is settingMaskReceiveGapMs in place of the adaptive value.
// Once the flag is cleared, the gap returns to the adaptive rule, starting from 700.
TEST_F(HoloDeviceLink, GapIsHeldWhileMasksAreProgrammed) {
    config.settingMaskReceiveGapMs = 700;
    auto device = connectedDevice();
    device->isSettingMask = true;
    device->request(0x22, 1, answers.to(1));
    ASSERT_TRUE(holds(*device, 5));
    EXPECT_EQ(device->receiveGap(), 700);
    expectAnsweredAfterTheSilence(*device, 0);

    device->isSettingMask = false;
    clock->advance(100);
    device->request(0x22, 0, answers.to(2));
    ASSERT_TRUE(holds(*device, 5));
    // The reply is held but its silence isn't over, and the gap is already down. The check below
    // therefore expects the answer after 200 ms, not after 700.
    EXPECT_EQ(device->receiveGap(), 200);  // 700 less the step of 500
    expectAnsweredAfterTheSilence(*device, 1);
}

// The limit counts waiting requests only, not the one on the wire. So nine requests fit, one sent
// and eight waiting, and the tenth call is the one refused.
TEST_F(HoloDeviceLink, QueueHoldsEightAndRefusesTheNinthAtOnce) {
    auto device = connectedDevice();
    for (int i = 0; i < 9; ++i) device->request(0x03, i, answers.to(i));
    EXPECT_EQ(device->waitingRequests(), 8);
    EXPECT_TRUE(answers.list.empty());

    // The refused request is answered from inside this call, so a caller must be ready for its
    // callback to run before request() returns. Its frame never reaches the display, as the last
    // check shows.
    device->request(0x14, 1, answers.to(99));
    ASSERT_EQ(answers.list.size(), 1u) << "the refusal comes before the call returns";
    EXPECT_EQ(answers.list.at(0).id, 99);
    EXPECT_FALSE(answers.list.at(0).ok);

    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(sent(*device));
        ASSERT_TRUE(holds(*device, 5));
        clock->advance(device->receiveGap());
        // The refusal is already in the list, so after reply i there are i + 2 answers: 2 after
        // the first and 10 after the ninth.
        ASSERT_EQ(answers.list.size(), size_t(i) + 2);
        EXPECT_EQ(answers.list.back().id, i);  // in the order asked
        EXPECT_TRUE(answers.list.back().ok);
        // The next frame goes out a gap of 100 ms after this request ended.
        clock->advance(99);
        EXPECT_FALSE(sent(*device));
        clock->advance(1);
    }
    EXPECT_FALSE(sent(*device));
    const auto frames = display->framesWithCode(0x03);
    ASSERT_EQ(frames.size(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(frames.at(i).data, i);
    EXPECT_TRUE(display->framesWithCode(0x14).isEmpty());
}

// A callback runs while its own request still counts as pending. A request made there is therefore
// queued, not sent, and can't overtake the pause between two frames.
TEST_F(HoloDeviceLink, RequestFromInsideACallbackWaitsForTheGap) {
    auto device = connectedDevice();
    QList<quint8> pendingInside;
    int waitingInside = -1;
    device->request(0x03, 1, [&](const DeviceResponse& r) {
        answers.to(1)(r);
        device->request(0x14, 2, answers.to(2));
        pendingInside = device->pendingCommands();
        waitingInside = device->waitingRequests();
    });
    ASSERT_TRUE(holds(*device, 5));
    clock->advance(device->receiveGap());
    ASSERT_EQ(answers.list.size(), 1u);
    // Seen from inside the callback: 0x03 is still the pending command, and the new request is the
    // single waiting one.
    EXPECT_EQ(pendingInside, QList<quint8>{0x03});
    EXPECT_EQ(waitingInside, 1);
    clock->advance(99);
    EXPECT_FALSE(sent(*device));
    clock->advance(1);
    EXPECT_EQ(device->pendingCommands(), QList<quint8>{0x14});
    ASSERT_TRUE(holds(*device, 5));
    clock->advance(device->receiveGap());
    ASSERT_EQ(answers.list.size(), 2u);
    EXPECT_TRUE(answers.find(2)->ok);
}

// The pause belongs to the request that ended, not to the next one asked. Here 20 ms of it are
// gone before the new request is made, so 79 + 1 ms more send it, 100 ms after the first answer.
TEST_F(HoloDeviceLink, RequestMadeDuringTheGapWaitsInTheQueue) {
    auto device = connectedDevice();
    device->request(0x03, 1, answers.to(1));
    ASSERT_TRUE(holds(*device, 5));
    clock->advance(device->receiveGap());
    ASSERT_EQ(answers.list.size(), 1u);

    clock->advance(20);
    EXPECT_TRUE(device->pendingCommands().isEmpty());
    device->request(0x14, 2, answers.to(2));
    EXPECT_FALSE(sent(*device)) << "nothing was pending, yet it waits for the gap";
    EXPECT_EQ(device->waitingRequests(), 1);
    clock->advance(79);
    EXPECT_FALSE(sent(*device));
    clock->advance(1);
    EXPECT_EQ(device->pendingCommands(), QList<quint8>{0x14});
}

// When the display closes the link, the engine fails everything it has accepted: first the request
// on the wire, then the queue in its order. It does not reconnect by itself to save the waiting
// requests; only a new request opens a link again.
TEST_F(HoloDeviceLink, LinkLossFailsThePendingAndEveryWaitingRequestOnce) {
    auto device = connectedDevice();
    display->addFault(FakeFault::closeConnection(), 0x03);
    device->request(0x03, 1, answers.to(1));
    for (int i = 2; i <= 4; ++i) device->request(0x14, i, answers.to(i));
    ASSERT_TRUE(answers.waitFor(4));
    // Runs out the remaining timers and lets queued events through, so that a time-out or a late
    // socket event that answered a request twice would show in the counts below.
    clock->runAll();
    turn();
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
    // Connecting takes real socket time, so the frame isn't out when request() returns. The test
    // waits for it before it looks at the reply.
    ASSERT_TRUE(waitUntil([&] { return sent(*device); }));
    ASSERT_TRUE(holds(*device, 5));
    clock->advance(device->receiveGap());
    ASSERT_TRUE(answers.find(5));
    EXPECT_TRUE(answers.find(5)->ok);
    EXPECT_EQ(display->connectionCount(), 2);
}

// The display answers and closes the link before the silence: a reply complete by
// the rule of its code is that request's answer; what is left fails with the link.
TEST_F(HoloDeviceLink, ReplyCompleteBeforeTheLinkClosesIsTheAnswer) {
    struct Case {
        const char* what;
        quint8 code;
        QByteArray reply;
        bool ok;
    };
    // A confirmation is whole with its five bytes. The second text list is built with a length of
    // 12 but carries only the five bytes of its name, so it counts as unfinished and fails when
    // the link ends.
    const Case cases[] = {
        {"confirmation", 0x08, frames::confirmation(0x08, 1), true},
        {"text list of all its bytes", 0x0B, frames::textReply(0x0B, "a.mp4,1M,1\r\n"), true},
        {"text list short of its bytes", 0x0B, frames::textReply(0x0B, "a.mp4", 12), false},
        {"configuration of 3 bytes", 0x0A, frames::replyHead(0x0A), false},
        {"reply with another code", 0x08, frames::confirmation(0x09, 1), false},
        {"nothing", 0x08, QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device for each case, because the link of the case before was closed by the
        // display.
        auto device = connectedDevice();
        FakeFault closing = c.reply.isEmpty() ? FakeFault::closeConnection() : FakeFault::customReply(c.reply);
        // Set for each case, so that the display sends what it has to send, if anything, and then
        // ends the link.
        closing.closeLink = true;
        display->addFault(closing, c.code);
        answers.list.clear();
        device->request(c.code, 1, answers.to(1));
        device->request(0x14, 2, answers.to(2));
        // The engine's clock isn't advanced before this point, so neither a silence nor a time-out
        // can bring the answers. They come from the end of the link alone.
        ASSERT_TRUE(answers.waitFor(2));
        EXPECT_EQ(answers.list.at(0).id, 1);
        EXPECT_EQ(answers.list.at(0).ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(answers.list.at(0).bytes, c.reply);
        }
        EXPECT_FALSE(answers.find(2)->ok) << "the waiting request fails with the link";
        EXPECT_FALSE(device->isConnected);
        clock->runAll();
        turn();
        EXPECT_EQ(answers.list.size(), 2u);
    }
}

// A reply a reader cannot read, then the link's end: one failure.
TEST_F(HoloDeviceLink, UnreadableReplyBeforeTheLinkClosesFailsOnce) {
    auto device = connectedDevice();
    FakeFault closing = FakeFault::shortReply(30);
    closing.closeLink = true;
    display->addFault(closing, 0x0A);
    std::vector<bool> results;
    device->request(readRequest<DeviceConfigModel>(*device, 0x0A, 0, ReplyReader::deviceConfig,
                                                   [&](bool ok, const DeviceConfigModel&) { results.push_back(ok); }));
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
    clock->runAll();
    turn();
    EXPECT_EQ(results, std::vector<bool>{false});
}

// Connecting again on a live link drops that link within the call. Unlike a close by the display,
// this fails the pending request even though all of its reply has arrived.
TEST_F(HoloDeviceLink, ReconnectClosesTheOldLinkFirst) {
    auto device = connectedDevice();
    device->request(0x03, 1, answers.to(1));
    ASSERT_TRUE(holds(*device, 5));  // the reply is in, its silence not over

    int code = -1;
    device->connectDevice([&](int c) { code = c; });
    EXPECT_FALSE(device->hasSocket()) << "the old link closes before the new one opens";
    ASSERT_EQ(answers.list.size(), 1u) << "the request on the old link failed when it closed";
    EXPECT_FALSE(answers.list.at(0).ok);
    ASSERT_TRUE(waitUntil([&] { return code >= 0; }));
    EXPECT_EQ(code, HoloDevice::connected);
    clock->runAll();  // the old reply's silence cannot reach anyone
    EXPECT_EQ(answers.list.size(), 1u);
    EXPECT_TRUE(device->isConnected);
    EXPECT_EQ(display->connectionCount(), 2);
    // The display learns of the closed socket through its own events, so the count of open links
    // is awaited, not checked at once.
    EXPECT_TRUE(waitUntil([&] { return display->openConnections() == 1; }));

    device->request(0x08, 1, answers.to(2));
    ASSERT_TRUE(holds(*device, 5));
    clock->advance(device->receiveGap());
    ASSERT_TRUE(answers.find(2));
    EXPECT_TRUE(answers.find(2)->ok);
}

// release() answers everything before it returns, in both states it can find: a link with one
// request on the wire and one waiting, and a connection attempt that hasn't finished.
TEST_F(HoloDeviceLink, ReleaseFailsWhatIsPendingAndEndsARunningAttempt) {
    auto device = connectedDevice();
    display->addFault(FakeFault::silence(), 0x03);
    device->request(0x03, 1, answers.to(1));
    device->request(0x14, 1, answers.to(2));
    // Makes sure that the first request is really on the wire and the second is queued, so that
    // release() meets both kinds.
    ASSERT_TRUE(waitUntil([&] { return display->frames().size() == 1; }));
    device->release();
    ASSERT_EQ(answers.list.size(), 2u);
    EXPECT_FALSE(answers.find(1)->ok);
    EXPECT_FALSE(answers.find(2)->ok);
    EXPECT_FALSE(device->isConnected);

    std::vector<int> codes;
    device->connectDevice([&](int c) { codes.push_back(c); });
    device->release();
    // The connect callback has run inside release(), with noConnection. No waiting is needed, and
    // the attempt gives no further code later.
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::noConnection});
    // The dropped attempt's connect result arrives and changes nothing.
    EXPECT_TRUE(waitUntil([&] { return display->connectionCount() == 2; }));
    clock->runAll();
    turn();
    EXPECT_EQ(codes.size(), 1u);
    EXPECT_EQ(answers.list.size(), 2u);
    EXPECT_FALSE(device->hasSocket());
    EXPECT_FALSE(device->isConnecting());
}

// Outstanding requests keep the device alive. The block drops the test's only owning pointer, and
// from then on the weak pointer shows whether the object still exists.
TEST_F(HoloDeviceLink, ObjectLetGoStillAnswersWhatItWasAsked) {
    config.replyTimeoutMs = 600;
    display->addFault(FakeFault::silence(), 0x03);
    std::weak_ptr<HoloDevice> watch;
    {
        auto device = connectedDevice();
        watch = device;
        device->request(0x03, 1, answers.to(1));  // will time out
        device->request(0x14, 1, answers.to(2));  // waits, then gets its reply
    }
    EXPECT_FALSE(watch.expired());
    // Ends the first request by its time-out. The 100 ms further down are the pause after it,
    // which lets the second request out.
    clock->advance(600);
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_FALSE(answers.find(1)->ok);
    clock->advance(100);
    ASSERT_FALSE(watch.expired());
    // Each lock() gives an owner that lasts for this statement only. Keeping one in a variable
    // would hold the object alive and make the last check fail.
    ASSERT_TRUE(holds(*watch.lock(), 5));
    clock->advance(watch.lock()->receiveGap());
    ASSERT_EQ(answers.list.size(), 2u);
    EXPECT_TRUE(answers.find(2)->ok);
    EXPECT_TRUE(waitUntil([&] { return watch.expired(); })) << "freed once nothing is left to answer";
}

// Two requests that can't produce a frame on the wire: one handed over without a link, one whose
// frame can't be built. Both are answered before the call returns.
TEST_F(HoloDeviceLink, RequestsThatCannotGoOutFailAtOnce) {
    auto device = makeDevice();
    // sendRequest() doesn't open a link as request() does, so on a device that was never connected
    // it fails immediately.
    device->sendRequest(DeviceRequest::command(0x08, 1, answers.to(1)));  // no link
    ASSERT_EQ(answers.list.size(), 1u);
    EXPECT_FALSE(answers.list.at(0).ok);

    device = connectedDevice();
    DeviceRequest unbuildable = DeviceRequest::command(0x0D, 0, answers.to(2));
    // An empty optional from the frame builder means that there is nothing to send.
    unbuildable.frame = [] { return std::optional<QByteArray>(); };
    device->request(std::move(unbuildable));
    ASSERT_EQ(answers.list.size(), 2u);
    EXPECT_FALSE(answers.list.at(1).ok);

    // A request after them is the first frame the display sees.
    clock->advance(100);
    device->request(0x08, 7, answers.to(3));
    ASSERT_TRUE(waitUntil([&] { return !display->frames().isEmpty(); }));
    EXPECT_EQ(display->frames().at(0).bytes, frames::command(0x08, 7));
}

// A reader can refuse a reply that the engine takes for complete. The request then stays pending:
// more bytes lead to another reading, and if none come the time-out ends it.
TEST_F(HoloDeviceLink, UnreadableReplyWaitsForTheRestOrTheTimeOut) {
    config.replyTimeoutMs = 1500;
    auto device = connectedDevice();
    display->addFault(FakeFault::stepwise({30}), 0x0A);
    int reads = 0;
    std::vector<std::pair<bool, DeviceConfigModel>> results;
    DeviceRequest configuration = readRequest<DeviceConfigModel>(
        *device, 0x0A, 0, ReplyReader::deviceConfig,
        [&](bool ok, const DeviceConfigModel& c) { results.push_back({ok, c}); });
    // The reader is copied before onReply is replaced. The wrapper counts the calls and must pass
    // on the reader's return value, which is how the engine learns whether the bytes could be
    // read.
    auto reader = configuration.onReply;
    configuration.onReply = [&reads, reader](const DeviceResponse& r) {
        ++reads;
        return reader(r);
    };
    device->request(std::move(configuration));
    ASSERT_TRUE(holds(*device, 30));
    clock->advance(device->receiveGap());
    EXPECT_EQ(reads, 1);  // 30 bytes: complete for the engine, unreadable
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(display->releasePiece());
    ASSERT_TRUE(holds(*device, 61));
    clock->advance(device->receiveGap());
    // The second reading gets all 61 bytes, the first 30 together with the rest, and only now does
    // the caller get a result.
    EXPECT_EQ(reads, 2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results.at(0).first);
    EXPECT_EQ(results.at(0).second.light, display->state().light);

    // Text that is not UTF-8 fails once, at the time-out, and widens the gap.
    clock->advance(100);
    display->addFault(FakeFault::malformedUtf8(), 0x0B);
    std::vector<bool> lists;
    device->request(readRequest<QList<PlayListItem>>(*device, 0x0B, 0, ReplyReader::playList,
                                                     [&](bool ok, const QList<PlayListItem>&) { lists.push_back(ok); }));
    ASSERT_TRUE(holds(*device, 11));
    // The time-out runs from the request, and the silence that passes on the way gives the caller
    // nothing. So 1499 ms stay quiet and the 1500th brings the one failure.
    clock->advance(1499);
    EXPECT_TRUE(lists.empty());
    clock->advance(1);
    EXPECT_EQ(lists, std::vector<bool>{false});
    clock->runAll();
    EXPECT_EQ(lists.size(), 1u);
    EXPECT_EQ(device->receiveGap(), 300);  // 200 after the reply's silence, then +100
}

// Ten bytes pass the engine's rule for 0x2E but not the reader's. No more bytes follow, so the
// caller hears of it at 1200 ms, once, and the gap widens from 200 to 300 as after other
// time-outs.
TEST_F(HoloDeviceLink, MaskReplyTooShortToReadFailsAtTheTimeOut) {
    config.replyTimeoutMs = 1200;
    auto device = connectedDevice();
    display->addFault(FakeFault::shortReply(10), 0x2E);  // complete for the engine, too short to read
    std::vector<bool> results;
    device->request(readRequest<DeviceMaskConfigModel>(*device, 0x2E, 0, ReplyReader::maskConfig,
                                                       [&](bool ok, const DeviceMaskConfigModel&) { results.push_back(ok); }));
    ASSERT_TRUE(holds(*device, 10));
    clock->advance(1199);
    EXPECT_TRUE(results.empty());
    clock->advance(1);
    EXPECT_EQ(results, std::vector<bool>{false});
    clock->runAll();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(device->receiveGap(), 300);
}

// Random replies, chunked at random, to the read commands: each request ends with
// exactly one final answer.
TEST_F(HoloDeviceLink, RandomRepliesEndEveryRequestOnce) {
    config.replyTimeoutMs = 500;
    auto device = connectedDevice();
    // The fixed seed gives the same sequence in each run, so a failure can be repeated, and the
    // trace names the request by its number.
    std::mt19937 rng(1234u);
    const quint8 codes[] = {0x0A, 0x0B, 0x0C, 0x2E, 0x2F};
    std::map<int, int> finals;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const quint8 code = codes[rng() % 5];
        // Sizes run from 0 to 69. An empty reply is turned into silence below.
        QByteArray reply(int(rng() % 70), '\0');
        for (char& c : reply) c = char(rng() % 256);
        // Four times in five the third byte is set to the code that was asked for, so that most
        // replies get past the matching. The rest keep a random byte there.
        if (reply.size() > 2 && rng() % 5) reply[2] = char(code);
        if (code == 0x0B && reply.size() > 6) reply[3] = reply[4] = reply[5] = 0;
        FakeFault fault = reply.isEmpty() ? FakeFault::silence() : FakeFault::customReply(reply);
        if (reply.size() > 4 && rng() % 2) {
            // Sends 1 to 4 bytes first. The reply has at least 5 here, so a second piece is always
            // left.
            fault.chunks = {int(rng() % 4) + 1};
            fault.chunkGapMs = int(rng() % 30);
        }
        display->addFault(fault, code);
        // The value is taken as auto because each reader delivers another type. The number i is
        // copied, so a late answer would still be counted for its own request.
        auto count = [&finals, i](bool, const auto&) { ++finals[i]; };
        HoloDevice& d = *device;
        const int framesBefore = int(display->frames().size());
        switch (code) {
        case 0x0A: d.request(readRequest<DeviceConfigModel>(d, code, 0, ReplyReader::deviceConfig, count)); break;
        case 0x0B: d.request(readRequest<QList<PlayListItem>>(d, code, 0, ReplyReader::playList, count)); break;
        case 0x0C: d.request(readRequest<QString>(d, code, 0x0300, ReplyReader::currentPlayListName, count)); break;
        case 0x2E: d.request(readRequest<DeviceMaskConfigModel>(d, code, 0, ReplyReader::maskConfig, count)); break;
        default: d.request(readRequest<QList<BluetoothDeviceModel>>(d, code, 0, ReplyReader::bluetoothList, count)); break;
        }
        // As in the time-out cases, an empty reply makes the check on held bytes true at once, so
        // the frame is awaited first.
        ASSERT_TRUE(waitUntil([&] { return display->frames().size() > framesBefore; }));
        ASSERT_TRUE(holds(d, reply.size()));
        // All pieces arrived while the clock stood still. These 500 ms therefore cover both the
        // silence, which may end the request well, and the time-out, which ends it otherwise.
        clock->advance(500);  // by its time-out every request has ended
        EXPECT_EQ(finals[i], 1);
        clock->advance(100);
    }
    clock->runAll();
    turn();
    // Counted again after the remaining timers have run: a second answer to an earlier request
    // would show here as 2.
    for (const auto& [i, n] : finals) EXPECT_EQ(n, 1) << "request " << i;
    EXPECT_EQ(finals.size(), 24u);
    EXPECT_LE(device->receiveGap(), 3000);
}

// A network display on the system's clock: logs in with the password in the secret
// store, sets values and reads every record kind back from the display's state.
TEST(HoloDeviceRecords, LogsInSetsValuesAndReadsEveryRecordKind) {
    FakePlatform platform;
    const QString name = QStringLiteral("Orvanta_KB21_0002");
    const QString secret = QStringLiteral("86427531");
    auto lan = startFake(name, secret, QStringLiteral("127.0.0.3"));
    auto& s = lan->state();
    s.playList = {"a.mp4,1M,1,,x", QString("视频.mp4,2M,3")};
    s.library = {"a.mp4;1M", "b.mp4;5M"};
    s.namedPlayLists = {{"早上", {"a.mp4,1M,1"}}, {"evening", {"b.mp4,5M,2", "a.mp4,1M,1"}}};
    s.bluetooth = {{"Speaker", "AA:BB:CC:DD:EE:FF"}};
    s.configLevel = 25;
    // Must be stored before the first request, because that request connects and logs in with it.
    // The key is made from the name and the host.
    platform.secrets->values[PcSpUtil::displayPasswordKey(name, lan->host())] = secret;

    // Short gaps: this test is about the records, not the timing.
    DeviceLinkConfig lanConfig = configFor(*lan);
    lanConfig.receiveGapMs = lanConfig.minReceiveGapMs = 50;
    lanConfig.loginReceiveGapMs = 100;
    lanConfig.loginMinReceiveGapMs = 50;
    auto device = std::make_shared<HoloDevice>(lan->host(), true, name, false, lanConfig);
    Answers answers;
    device->request(0x03, 15, answers.to(1));  // connects and logs in first
    device->request(0x35, 1, answers.to(2));
    device->request(0x26, 1600, answers.to(3));
    ASSERT_TRUE(answers.waitFor(3));
    for (const Answer& a : answers.list) EXPECT_TRUE(a.ok) << a.id;
    EXPECT_TRUE(device->isConnected);
    // Three requests were made, but there was one login, and the display accepted it.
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
    // Makes a callback for any type of result: it checks the success, stores the value and counts
    // it. Targets and counter are held by reference, so they have to outlive the requests.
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
    // Eight requests are what the queue can hold if the pause after the last setting is still
    // running. The ninth is made only when these are done, so it can't be refused.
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
    // Two entries, as in "evening"; the first named list has only one. The index 1 below is
    // counted from 0 and means the same list.
    EXPECT_EQ(named.size(), 2);
    EXPECT_EQ(usingIndex, 1);
    EXPECT_EQ(usingName, QStringLiteral("evening"));
    EXPECT_EQ(masks.rightMaskAngle, 1600);
    ASSERT_EQ(bluetooth.size(), 1);
    EXPECT_EQ(bluetooth.at(0).address, QStringLiteral("AA:BB:CC:DD:EE:FF"));
}

}  // namespace

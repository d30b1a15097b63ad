// The request engine on its own: a link that records the frames and a hand clock, so
// each decision (a silence, a gap, a time-out) is checked to the millisecond.
#include "device/device_protocol.h"
#include "device/request_engine.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using testing_support::ManualClock;

namespace {

struct Answer {
    bool ok;
    QByteArray bytes;
    qint64 atMs;
};

class RequestEngineTest : public ::testing::Test {
protected:
    void SetUp() override { config.steadyClock = clock; }

    RequestEngine& engine() {
        if (!_engine) {
            RequestEngine::Link link;
            link.write = [this](const QByteArray& frame) {
                if (!writeOk) return false;
                frames.append(frame);
                return true;
            };
            link.hasPassword = [this] { return password; };
            link.settingMask = [this] { return settingMask; };
            link.busyChanged = [this] { busyLog.push_back(_engine->busy()); };
            _engine = std::make_unique<RequestEngine>(config, std::move(link));
        }
        return *_engine;
    }

    // A request for `code` whose answers land in `into`, stamped with the hand time.
    DeviceRequest request(quint8 code, std::vector<Answer>& into, qint64 data = 0) {
        return DeviceRequest::command(code, data, [this, &into](const DeviceResponse& r) {
            into.push_back({r.ok, r.bytes, clock->nowMs() - start});
        });
    }

    static QByteArray reply(quint8 code, const QByteArray& tail = "x") {
        return QByteArray::fromHex("0535") + char(code) + tail;
    }

    qint64 elapsed() const { return clock->nowMs() - start; }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    const qint64 start = clock->nowMs();
    DeviceLinkConfig config;
    QList<QByteArray> frames;
    bool writeOk = true;
    bool password = false;
    bool settingMask = false;
    std::vector<bool> busyLog;

private:
    std::unique_ptr<RequestEngine> _engine;
};

// One request at a time: the reply ends one silence after its last byte, the next
// request goes out one gap after that, and each step comes not a millisecond early.
TEST_F(RequestEngineTest, ReplyEndsASilenceAfterItsLastByteAndTheNextGoesOutAGapLater) {
    std::vector<Answer> first, second;
    engine().submit(request(0x30, first, 1));
    engine().submit(request(0x31, second, 2));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0], DeviceProtocol::commandFrame(0x30, 1));
    EXPECT_EQ(engine().waitingRequests(), 1);

    clock->advance(40);
    engine().onBytes(reply(0x30, "ab"));
    clock->advance(150);
    engine().onBytes("cd");  // a second chunk starts the silence again
    clock->advance(199);
    EXPECT_TRUE(first.empty());
    clock->advance(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].ok);
    EXPECT_EQ(first[0].bytes, reply(0x30, "abcd"));
    EXPECT_EQ(first[0].atMs, 40 + 150 + 200);

    clock->advance(99);
    EXPECT_EQ(frames.size(), 1) << "inside the gap";
    clock->advance(1);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[1], DeviceProtocol::commandFrame(0x31, 2));
    engine().onBytes(reply(0x31));
    clock->runAll();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].bytes, reply(0x31));
    EXPECT_FALSE(engine().busy());
    EXPECT_EQ(first.size(), 1u) << "one answer per request";
}

struct TimeOutCase {
    const char* label;
    bool password;
    int timeoutMs;
    int widenedGapMs;
};
void PrintTo(const TimeOutCase& c, std::ostream* os) { *os << c.label; }

class RequestEngineTimeOut : public RequestEngineTest, public ::testing::WithParamInterface<TimeOutCase> {};

// An unanswered request fails at its time-out, longer with a password, and the silence
// that ends replies widens by the matching step.
TEST_P(RequestEngineTimeOut, FailsAtItsTimeOutAndWidensTheGap) {
    password = GetParam().password;
    std::vector<Answer> answers;
    engine().submit(request(0x30, answers));
    clock->advance(GetParam().timeoutMs - 1);
    EXPECT_TRUE(answers.empty());
    clock->advance(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].atMs, GetParam().timeoutMs);
    EXPECT_EQ(engine().gap().gap(), GetParam().widenedGapMs);
    clock->runAll();
    EXPECT_EQ(answers.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestEngineTimeOut,
                         ::testing::Values(TimeOutCase{"plain", false, 5000, 300},
                                           TimeOutCase{"password", true, 10000, 700}),
                         [](const auto& info) { return std::string(info.param.label); });

// A reply with another code is no reply to the request: it waits for its time-out.
TEST_F(RequestEngineTest, ReplyWithAnotherCodeEndsByTheTimeOut) {
    std::vector<Answer> answers;
    engine().submit(request(0x30, answers));
    engine().onBytes(reply(0x44));
    clock->advance(4999);
    EXPECT_TRUE(answers.empty());
    clock->advance(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
}

// Stray bytes while nothing is pending are dropped, and bytes of one reply never reach
// the next request.
TEST_F(RequestEngineTest, BytesOutsideARequestAreDropped) {
    std::vector<Answer> first, second;
    engine().onBytes("early");
    EXPECT_EQ(engine().droppedBytes(), 5);
    engine().submit(request(0x30, first));
    engine().onBytes(reply(0x30));
    clock->advance(200);
    ASSERT_EQ(first.size(), 1u);
    engine().onBytes("late");  // in the gap
    EXPECT_EQ(engine().droppedBytes(), 9);
    engine().submit(request(0x31, second));
    clock->advance(100);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(engine().bufferedBytes(), 0);
    EXPECT_EQ(engine().bytesSinceLastFrame(), 0);
    engine().onBytes(reply(0x31, "y"));
    clock->advance(200);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].bytes, reply(0x31, "y"));
}

// The queue holds `maxWaitingRequests` besides the pending one; a further request fails
// before submit returns. failAll then answers every one once, in order.
TEST_F(RequestEngineTest, QueueIsBoundedAndFailAllAnswersInOrder) {
    std::vector<int> order;
    auto tagged = [&order](int tag) {
        return DeviceRequest::command(0x30, tag, [&order, tag](const DeviceResponse& r) {
            EXPECT_FALSE(r.ok);
            order.push_back(tag);
        });
    };
    for (int i = 0; i <= config.maxWaitingRequests; ++i) engine().submit(tagged(i));
    EXPECT_EQ(engine().waitingRequests(), config.maxWaitingRequests);
    engine().submit(tagged(99));
    EXPECT_EQ(order, std::vector<int>{99}) << "refused at once";
    engine().failAll();
    std::vector<int> expected{99};
    for (int i = 0; i <= config.maxWaitingRequests; ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(engine().busy());
    clock->runAll();
    EXPECT_EQ(order, expected);
    EXPECT_EQ(frames.size(), 1);
}

// startNow goes out at once, ahead of the queue and of the gap; the pending request
// and the waiting ones fail first.
TEST_F(RequestEngineTest, StartNowFailsWhatIsPendingAndGoesOutAtOnce) {
    std::vector<Answer> pending, waiting, login;
    engine().submit(request(0x30, pending));
    engine().submit(request(0x31, waiting));
    engine().startNow(request(0x40, login));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_FALSE(pending[0].ok);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_FALSE(waiting[0].ok);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[1], DeviceProtocol::commandFrame(0x40));
    EXPECT_EQ(engine().pendingCommands(), QList<quint8>{0x40});
}

// A request whose frame cannot be built (nothing, empty, a throw) or written fails at
// once; the next one still waits its gap.
TEST_F(RequestEngineTest, RequestsThatCannotGoOutFailAtOnce) {
    struct Case {
        const char* what;
        std::function<std::optional<QByteArray>()> frame;
        bool writeOk;
    };
    const Case cases[] = {
        {"no frame", [] { return std::optional<QByteArray>(); }, true},
        {"empty frame", [] { return std::optional<QByteArray>(QByteArray()); }, true},
        {"frame throws", []() -> std::optional<QByteArray> { throw std::runtime_error("no"); }, true},
        {"write fails", [] { return std::optional<QByteArray>(DeviceProtocol::commandFrame(0x30)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeOk = c.writeOk;
        std::vector<Answer> answers, next;
        DeviceRequest r = request(0x30, answers);
        r.frame = c.frame;
        const int before = int(frames.size());
        engine().submit(std::move(r));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_FALSE(answers[0].ok);
        EXPECT_EQ(frames.size(), before);
        writeOk = true;
        engine().submit(request(0x31, next));
        EXPECT_EQ(frames.size(), before) << "the gap comes first";
        clock->advance(100);
        EXPECT_EQ(frames.size(), before + 1);
        engine().failAll();
        clock->runAll();
    }
}

// A reply that grows past its bound fails its request at once; the rest is dropped.
TEST_F(RequestEngineTest, ReplyPastItsBoundFails) {
    config.maxReplyBytes = 16;
    std::vector<Answer> answers;
    engine().submit(request(0x30, answers));
    engine().onBytes(reply(0x30, QByteArray(10, 'a')));
    EXPECT_TRUE(answers.empty());
    engine().onBytes(QByteArray(4, 'b'));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].atMs, 0);
    EXPECT_EQ(engine().droppedBytes(), 17);
    EXPECT_EQ(engine().bufferedBytes(), 0);
}

// When the link goes, a reply already complete by its rule is the answer; a partial
// one fails, and so does everything waiting.
TEST_F(RequestEngineTest, LinkLossAnswersACompleteReplyAndFailsTheRest) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool ok;
    };
    // 0x2E is complete at five bytes.
    for (const Case& c : {Case{"complete", reply(0x2E, "ab"), true}, Case{"partial", reply(0x2E, "a"), false}}) {
        SCOPED_TRACE(c.what);
        std::vector<Answer> answers, waiting;
        engine().submit(request(0x2E, answers));
        engine().submit(request(0x31, waiting));
        engine().onBytes(c.bytes);
        engine().onLinkLost();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].ok, c.ok);
        ASSERT_EQ(waiting.size(), 1u);
        EXPECT_FALSE(waiting[0].ok);
        clock->runAll();
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_EQ(waiting.size(), 1u);
    }
}

// A reply the handler cannot read leaves the request pending: more bytes complete it,
// or its time-out ends it, also when the time-out comes while the handler reads.
TEST_F(RequestEngineTest, UnreadableReplyWaitsForMoreOrTheTimeOut) {
    std::vector<QByteArray> seen;
    int failures = 0;
    DeviceRequest r;
    r.code = 0x30;
    r.frame = [] { return std::optional<QByteArray>(DeviceProtocol::commandFrame(0x30)); };
    r.onReply = [&](const DeviceResponse& response) {
        if (!response.ok) {
            ++failures;
            return true;
        }
        seen.push_back(response.bytes);
        return response.bytes.size() >= 6;
    };
    engine().submit(r);
    engine().onBytes(reply(0x30, "a"));
    clock->advance(200);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(engine().busy());
    engine().onBytes("bc");
    clock->advance(200);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], reply(0x30, "abc"));
    EXPECT_FALSE(engine().busy());
    EXPECT_EQ(failures, 0);

    // The time-out falls due while the handler reads: the failure follows its return.
    clock->advance(100);
    seen.clear();
    r.onReply = [&](const DeviceResponse& response) {
        if (!response.ok) {
            ++failures;
            return true;
        }
        seen.push_back(response.bytes);
        clock->advance(5000);
        EXPECT_EQ(failures, 0) << "not inside the handler";
        return false;
    };
    engine().submit(r);
    engine().onBytes(reply(0x30, "a"));
    clock->advance(200);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(engine().busy());
}

// The silence adapts: a reply in one chunk shortens it by a step, a reply in spaced
// chunks takes their spacing, within the bounds; while masks are programmed it is held.
TEST_F(RequestEngineTest, SilenceAdaptsToTheDisplay) {
    config.receiveGapMs = 1000;
    config.minReceiveGapMs = 200;
    config.receiveGapStepMs = 500;
    std::vector<Answer> answers;
    engine().submit(request(0x30, answers));
    engine().onBytes(reply(0x30));
    clock->advance(999);
    EXPECT_TRUE(answers.empty());
    clock->advance(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(engine().gap().gap(), 500);

    // Chunks 300 ms apart: the silence becomes 300.
    clock->advance(100);
    engine().submit(request(0x31, answers));
    for (int i = 0; i < 3; ++i) {
        if (i) clock->advance(300);
        engine().onBytes(i == 0 ? reply(0x31) : QByteArray("z"));
    }
    clock->advance(500);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(engine().gap().gap(), 300);

    // Masks: the silence is held at its mask value.
    settingMask = true;
    clock->advance(100);
    engine().submit(request(0x32, answers));
    engine().onBytes(reply(0x32));
    clock->advance(config.settingMaskReceiveGapMs - 1);
    EXPECT_EQ(answers.size(), 2u);
    clock->advance(1);
    EXPECT_EQ(answers.size(), 3u);
}

// The link hears when the engine begins and stops having requests to answer.
TEST_F(RequestEngineTest, BusyChangesAreReported) {
    std::vector<Answer> answers;
    engine().submit(request(0x30, answers));
    engine().submit(request(0x31, answers));
    ASSERT_FALSE(busyLog.empty());
    EXPECT_TRUE(busyLog.front());
    engine().onBytes(reply(0x30));
    clock->advance(200);
    engine().onBytes(reply(0x31));
    clock->runAll();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(busyLog.back());
    EXPECT_FALSE(engine().busy());
}

}  // namespace

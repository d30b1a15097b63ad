// The request engine on its own: a link that records the frames and a hand clock, so
// each decision (a silence, a gap, a time-out) is checked to the millisecond, and every
// way a request fails answers it once, with its reason and the log line that names it.
#include "device/device_protocol.h"
#include "device/request_engine.h"
#include "support/fail_reasons.h"
#include "support/frames.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using testing_support::LogCapture;
using testing_support::ManualClock;

namespace {

// One answer to a request: which one, what it carried, why it failed, and when.
struct Answer {
    int id;
    bool ok;
    QByteArray bytes;
    FailReason reason;
    qint64 atMs;  // since the start of the test (or of its case)
};

class RequestEngineTest : public ::testing::Test {
protected:
    void SetUp() override { config.steadyClock = clock; }

    // Built at first use, so that a test may change `config` first.
    RequestEngine& engine() {
        if (!_engine) {
            RequestEngine::Link link;
            link.write = [this](const QByteArray& frame) {
                written.append(frame);
                return writeOk;
            };
            link.hasLink = [this] { return linked; };
            link.hasPassword = [this] { return password; };
            link.settingMask = [this] { return settingMask; };
            link.busyChanged = [this] { busyLog.push_back(_engine->busy()); };
            _engine = std::make_unique<RequestEngine>(config, std::move(link));
        }
        return *_engine;
    }

    // A new engine on a link as it starts, with nothing recorded (each case of a table).
    void restart() {
        _engine.reset();
        written.clear();
        answers.clear();
        busyLog.clear();
        log.clear();
        writeOk = linked = true;
        password = settingMask = false;
        start = clock->nowMs();
    }

    void record(int id, const DeviceResponse& r) { answers.push_back({id, r.ok, r.bytes, r.reason, elapsed()}); }

    // A fixed-frame request whose every answer lands in `answers` under `id`.
    DeviceRequest request(int id, quint8 code = 0x30, qint64 data = 0) {
        return DeviceRequest::command(code, data, [this, id](const DeviceResponse& r) { record(id, r); });
    }

    static QByteArray reply(quint8 code, const QByteArray& tail = "x") { return frames::replyHead(code) + tail; }

    qint64 elapsed() const { return clock->nowMs() - start; }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const Answer& a : answers) out.push_back(a.id);
        return out;
    }
    std::vector<FailReason> reasons() const {
        std::vector<FailReason> out;
        for (const Answer& a : answers) out.push_back(a.reason);
        return out;
    }
    // The one log line of a failed request names its code and its reason.
    bool loggedFailure(quint8 code, FailReason reason) const {
        return log.contains(QStringLiteral("request 0x%1 failed (%2)")
                                .arg(code, 2, 16, QLatin1Char('0'))
                                .arg(toString(reason)));
    }
    std::string logText() const { return log.all().join('\n').toStdString(); }

    LogCapture log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    qint64 start = clock->nowMs();
    DeviceLinkConfig config;
    QList<QByteArray> written;  // every frame handed to the link, also when its write failed
    bool writeOk = true;
    bool linked = true;
    bool password = false;
    bool settingMask = false;
    std::vector<bool> busyLog;
    std::vector<Answer> answers;  // in the order they came

private:
    std::unique_ptr<RequestEngine> _engine;
};

// One request at a time: the reply ends one silence after its last byte, the next
// request goes out one gap after that, and each step comes not a millisecond early.
TEST_F(RequestEngineTest, ReplyEndsASilenceAfterItsLastByteAndTheNextGoesOutAGapLater) {
    engine().submit(request(1, 0x30, 1));
    engine().submit(request(2, 0x31, 2));
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0], DeviceProtocol::commandFrame(0x30, 1));
    EXPECT_EQ(engine().waitingRequests(), 1);

    clock->advance(40);
    engine().onBytes(reply(0x30, "ab"));
    clock->advance(150);
    engine().onBytes("cd");  // a second chunk starts the silence again
    clock->advance(199);
    EXPECT_TRUE(answers.empty());
    clock->advance(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[0].reason, FailReason::none);
    EXPECT_EQ(answers[0].bytes, reply(0x30, "abcd"));
    EXPECT_EQ(answers[0].atMs, 40 + 150 + 200);

    clock->advance(99);
    EXPECT_EQ(written.size(), 1) << "inside the gap";
    clock->advance(1);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[1], DeviceProtocol::commandFrame(0x31, 2));
    engine().onBytes(reply(0x31));
    clock->runAll();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].bytes, reply(0x31));
    EXPECT_FALSE(engine().busy());
    EXPECT_EQ(ids(), (std::vector<int>{1, 2})) << "one answer per request";
}

struct TimeOutCase {
    const char* label;
    bool password;
    int timeoutMs;
    int widenedGapMs;
};
void PrintTo(const TimeOutCase& c, std::ostream* os) { *os << c.label; }

class RequestEngineTimeOut : public RequestEngineTest, public ::testing::WithParamInterface<TimeOutCase> {};

// An unanswered request fails at its time-out, longer with a password, names the
// time-out in its answer and its log line, and the silence that ends replies widens by
// the matching step.
TEST_P(RequestEngineTimeOut, FailsAtItsTimeOutAndWidensTheGap) {
    password = GetParam().password;
    engine().submit(request(1));
    clock->advance(GetParam().timeoutMs - 1);
    EXPECT_TRUE(answers.empty()) << "failed before its time-out";
    clock->advance(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].reason, FailReason::timeout);
    EXPECT_EQ(answers[0].atMs, GetParam().timeoutMs);
    EXPECT_TRUE(loggedFailure(0x30, FailReason::timeout)) << logText();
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
    engine().submit(request(1, 0x30));
    engine().onBytes(reply(0x44));
    clock->advance(config.replyTimeoutMs - 1);
    EXPECT_TRUE(answers.empty());
    clock->advance(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].reason, FailReason::timeout);
}

// Stray bytes while nothing is pending are dropped, and bytes of one reply never reach
// the next request.
TEST_F(RequestEngineTest, BytesOutsideARequestAreDropped) {
    engine().onBytes("early");
    EXPECT_EQ(engine().droppedBytes(), 5);
    engine().submit(request(1, 0x30));
    engine().onBytes(reply(0x30));
    clock->advance(200);
    ASSERT_EQ(answers.size(), 1u);
    engine().onBytes("late");  // in the gap
    EXPECT_EQ(engine().droppedBytes(), 9);
    engine().submit(request(2, 0x31));
    clock->advance(100);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(engine().bufferedBytes(), 0);
    EXPECT_EQ(engine().bytesSinceLastFrame(), 0);
    engine().onBytes(reply(0x31, "y"));
    clock->advance(200);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].bytes, reply(0x31, "y"));
}

// The queue holds `maxWaitingRequests` besides the pending one; a further request fails
// for the full queue before submit returns, and is logged so. failAll then answers
// every one once, in order.
TEST_F(RequestEngineTest, AFullQueueFailsTheNextAtOnceAndFailAllAnswersInOrder) {
    for (int i = 0; i <= config.maxWaitingRequests; ++i) engine().submit(request(i, 0x30, i));
    EXPECT_EQ(engine().waitingRequests(), config.maxWaitingRequests);
    EXPECT_TRUE(answers.empty());
    engine().submit(request(99, 0x08));
    ASSERT_EQ(answers.size(), 1u) << "refused at once";
    EXPECT_EQ(answers[0].id, 99);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].reason, FailReason::queueFull);
    EXPECT_TRUE(loggedFailure(0x08, FailReason::queueFull)) << logText();
    EXPECT_EQ(engine().waitingRequests(), config.maxWaitingRequests);

    engine().failAll();
    std::vector<int> expected{99};
    std::vector<FailReason> why{FailReason::queueFull};
    for (int i = 0; i <= config.maxWaitingRequests; ++i) {
        expected.push_back(i);
        why.push_back(FailReason::cancelled);
    }
    EXPECT_EQ(ids(), expected);
    EXPECT_EQ(reasons(), why);
    for (const Answer& a : answers) EXPECT_FALSE(a.ok);
    EXPECT_FALSE(engine().busy());
    clock->runAll();
    EXPECT_EQ(ids(), expected);
    EXPECT_EQ(written.size(), 1);
}

// Whatever ends the requests (the link going, failAll, a login going ahead) answers the
// pending one and every waiting one once, in order, with the reason of the end. A reply
// already complete by its rule when the link goes is the pending one's answer; a login
// goes out at once, ahead of the gap.
TEST_F(RequestEngineTest, AnEndAnswersPendingAndWaitingInOrderWithItsReason) {
    struct Case {
        const char* what;
        QByteArray received;  // by the pending 0x2E, complete at five bytes
        std::function<void(RequestEngine&)> end;
        FailReason reason;
        bool replyAnswers;  // the pending one is answered with `received`
        bool loginAhead;
    };
    const auto linkLost = [](RequestEngine& e) { e.onLinkLost(); };
    const Case cases[] = {
        {"the link goes", {}, linkLost, FailReason::noLink, false, false},
        {"the link goes with part of the reply", reply(0x2E, "a"), linkLost, FailReason::noLink, false, false},
        {"the link goes with the whole reply", reply(0x2E, "ab"), linkLost, FailReason::noLink, true, false},
        {"the link is released", {}, [](RequestEngine& e) { e.failAll(); }, FailReason::cancelled, false, false},
        {"a login goes ahead", {}, [this](RequestEngine& e) { e.startNow(request(50, 0x40)); },
         FailReason::cancelled, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        engine().submit(request(1, 0x2E));
        engine().submit(request(2, 0x31));
        engine().submit(request(3, 0x32));
        if (!c.received.isEmpty()) engine().onBytes(c.received);
        c.end(engine());
        ASSERT_EQ(ids(), (std::vector<int>{1, 2, 3})) << "each once, in order";
        EXPECT_EQ(answers[0].ok, c.replyAnswers);
        if (c.replyAnswers) {
            EXPECT_EQ(answers[0].bytes, c.received);
        }
        const FailReason first = c.replyAnswers ? FailReason::none : c.reason;
        EXPECT_EQ(reasons(), (std::vector<FailReason>{first, c.reason, c.reason}));
        EXPECT_FALSE(answers[1].ok);
        EXPECT_FALSE(answers[2].ok);
        EXPECT_EQ(loggedFailure(0x2E, c.reason), !c.replyAnswers) << logText();
        EXPECT_TRUE(loggedFailure(0x32, c.reason)) << logText();
        if (c.loginAhead) {
            ASSERT_EQ(written.size(), 2);
            EXPECT_EQ(written[1], DeviceProtocol::commandFrame(0x40));
            EXPECT_EQ(engine().pendingCommands(), QList<quint8>{0x40});
        } else {
            EXPECT_FALSE(engine().busy());
        }

        clock->runAll();
        std::vector<int> expected{1, 2, 3};
        if (c.loginAhead) expected.push_back(50);  // its own time-out
        EXPECT_EQ(ids(), expected) << "answered once";
        EXPECT_EQ(written.size(), c.loginAhead ? 2 : 1);
    }
}

// A request whose frame cannot be built (nothing, empty, a throw), written, or sent for
// want of a link fails at once with why, and logs it; the next one still waits its gap.
TEST_F(RequestEngineTest, RequestsThatCannotGoOutFailAtOnceWithWhy) {
    struct Case {
        const char* what;
        std::function<std::optional<QByteArray>()> frame;  // unset: the request's own
        bool writeOk, linked;
        FailReason reason;
        int handedToLink;
    };
    const Case cases[] = {
        {"no frame", [] { return std::optional<QByteArray>(); }, true, true, FailReason::badArgument, 0},
        {"empty frame", [] { return std::optional<QByteArray>(QByteArray()); }, true, true, FailReason::badArgument, 0},
        {"frame throws", []() -> std::optional<QByteArray> { throw std::runtime_error("no"); }, true, true,
         FailReason::badArgument, 0},
        {"the write fails", {}, false, true, FailReason::writeFailed, 1},
        {"there is no link", {}, true, false, FailReason::noLink, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        writeOk = c.writeOk;
        linked = c.linked;
        DeviceRequest r = request(1, 0x30);
        if (c.frame) r.frame = c.frame;
        engine().submit(std::move(r));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_FALSE(answers[0].ok);
        EXPECT_EQ(answers[0].reason, c.reason);
        EXPECT_EQ(answers[0].atMs, 0);
        EXPECT_EQ(written.size(), c.handedToLink);
        EXPECT_EQ(engine().framesSent(), 0);
        EXPECT_FALSE(engine().busy());
        EXPECT_TRUE(loggedFailure(0x30, c.reason)) << logText();

        writeOk = linked = true;
        engine().submit(request(2, 0x31));
        clock->advance(config.requestGapMs - 1);
        EXPECT_EQ(written.size(), c.handedToLink) << "the gap comes first";
        clock->advance(1);
        ASSERT_EQ(written.size(), c.handedToLink + 1);
        EXPECT_EQ(written.back(), DeviceProtocol::commandFrame(0x31));
    }
}

// A reply that grows past its bound fails its request at once and is dropped; the next
// request still goes out a gap later and gets its reply.
TEST_F(RequestEngineTest, ReplyPastItsBoundFailsAndTheNextStillGoesOut) {
    config.maxReplyBytes = 16;
    engine().submit(request(1, 0x30));
    engine().submit(request(2, 0x31));
    engine().onBytes(reply(0x30, QByteArray(10, 'a')));
    EXPECT_TRUE(answers.empty());
    engine().onBytes(QByteArray(4, 'b'));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].reason, FailReason::replyTooLong);
    EXPECT_EQ(answers[0].atMs, 0);
    EXPECT_TRUE(loggedFailure(0x30, FailReason::replyTooLong)) << logText();
    EXPECT_EQ(engine().droppedBytes(), 17);
    EXPECT_EQ(engine().bufferedBytes(), 0);

    clock->advance(config.requestGapMs - 1);
    EXPECT_EQ(written.size(), 1);
    clock->advance(1);
    ASSERT_EQ(written.size(), 2);
    engine().onBytes(frames::confirmation(0x31));
    clock->advance(engine().gap().gap());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].id, 2);
    EXPECT_TRUE(answers[1].ok);
    EXPECT_EQ(answers[1].reason, FailReason::none);
    EXPECT_EQ(answers[1].bytes, frames::confirmation(0x31));
}

// A reply the handler cannot read leaves the request pending: more bytes complete it,
// or its time-out ends it as unreadable, also when the time-out comes while the handler
// reads.
TEST_F(RequestEngineTest, UnreadableReplyWaitsForMoreOrTheTimeOut) {
    std::vector<QByteArray> seen;
    DeviceRequest r;
    r.code = 0x30;
    r.frame = [] { return std::optional<QByteArray>(DeviceProtocol::commandFrame(0x30)); };
    r.onReply = [&](const DeviceResponse& response) {
        if (!response.ok) {
            record(1, response);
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
    EXPECT_TRUE(answers.empty()) << "no failure";

    // The time-out falls due while the handler reads: the failure follows its return.
    clock->advance(100);
    seen.clear();
    r.onReply = [&](const DeviceResponse& response) {
        if (!response.ok) {
            record(2, response);
            return true;
        }
        seen.push_back(response.bytes);
        clock->advance(5000);
        EXPECT_TRUE(answers.empty()) << "not inside the handler";
        return false;
    };
    engine().submit(r);
    engine().onBytes(reply(0x30, "a"));
    clock->advance(200);
    EXPECT_EQ(seen.size(), 1u);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].reason, FailReason::unreadable);
    EXPECT_FALSE(engine().busy());
}

// A reply that came but could not be read fails as unreadable at the time-out; one cut
// short, never complete, fails as a time-out.
TEST_F(RequestEngineTest, AReplyThatCameButCouldNotBeReadFailsAsUnreadableAtTheTimeOut) {
    struct Case {
        const char* what;
        quint8 code;
        QByteArray reply;
        FailReason reason;
    };
    const Case cases[] = {
        {"complete, its handler cannot read it", 0x08, frames::confirmation(0x08, 1), FailReason::unreadable},
        {"cut short: never complete", 0x0B, frames::textReply(0x0B, "abcdef").left(8), FailReason::timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        DeviceRequest r = request(1, c.code);
        r.onReply = [this](const DeviceResponse& response) {
            if (response.ok) return false;  // no reply is readable
            record(1, response);
            return true;
        };
        engine().submit(std::move(r));
        engine().onBytes(c.reply);
        clock->advance(config.replyTimeoutMs - 1);
        EXPECT_TRUE(answers.empty());
        clock->advance(1);
        EXPECT_EQ(reasons(), std::vector<FailReason>{c.reason});
        EXPECT_TRUE(loggedFailure(c.code, c.reason)) << logText();
    }
}

// The silence adapts: a reply in one chunk shortens it by a step, a reply in spaced
// chunks takes their spacing, within the bounds; while masks are programmed it is held.
TEST_F(RequestEngineTest, SilenceAdaptsToTheDisplay) {
    config.receiveGapMs = 1000;
    config.minReceiveGapMs = 200;
    config.receiveGapStepMs = 500;
    engine().submit(request(1, 0x30));
    engine().onBytes(reply(0x30));
    clock->advance(999);
    EXPECT_TRUE(answers.empty());
    clock->advance(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(engine().gap().gap(), 500);

    // Chunks 300 ms apart: the silence becomes 300.
    clock->advance(100);
    engine().submit(request(2, 0x31));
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
    engine().submit(request(3, 0x32));
    engine().onBytes(reply(0x32));
    clock->advance(config.settingMaskReceiveGapMs - 1);
    EXPECT_EQ(answers.size(), 2u);
    clock->advance(1);
    EXPECT_EQ(answers.size(), 3u);
}

// The link hears when the engine begins and stops having requests to answer.
TEST_F(RequestEngineTest, BusyChangesAreReported) {
    engine().submit(request(1, 0x30));
    engine().submit(request(2, 0x31));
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

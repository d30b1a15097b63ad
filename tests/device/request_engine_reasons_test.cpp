// The request engine alone, on a link of the test's own and the hand clock: every way a
// request fails answers it once, with the reason named where the failure happens, and
// the log line of the failure names the same reason.
#include "device/request_engine.h"
#include "support/fail_reasons.h"
#include "support/frames.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>
#include <vector>

using namespace testing_support;

namespace {

struct Answer {
    int id;
    bool ok;
    FailReason reason;
};

// SetUp builds a new engine from the current `config`, and a test may call it again to start a
// table case afresh. It leaves `answers`, `written` and the two link flags as they are, so cases
// clear or set those themselves.
class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        config.steadyClock = clock;
        RequestEngine::Link link;
        // The frame is recorded before the result is returned, so a failed write still counts in
        // `written`. Both callbacks read their flag when called, so a test can flip `writes` or
        // `linked` after the engine is built.
        link.write = [this](const QByteArray& frame) {
            written.push_back(frame);
            return writes;
        };
        link.hasLink = [this] { return linked; };
        engine = std::make_unique<RequestEngine>(config, std::move(link));
    }

    // A fixed-frame request whose every answer lands in `answers` under `id`.
    DeviceRequest request(int id, quint8 code = 0x08) {
        return DeviceRequest::command(code, 0, [this, id](const DeviceResponse& r) {
            answers.push_back({id, r.ok, r.reason});
        });
    }
    std::vector<FailReason> reasons() const {
        std::vector<FailReason> out;
        for (const Answer& a : answers) out.push_back(a.reason);
        return out;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    DeviceLinkConfig config;
    bool writes = true;
    bool linked = true;
    std::vector<QByteArray> written;
    std::vector<Answer> answers;
    // Declared last and so destroyed first, while the members its callbacks use still exist.
    std::unique_ptr<RequestEngine> engine;
};

TEST_F(Engine, TimesOutByTheClockWithTheReasonAndItsLogLine) {
    LogCapture log;
    engine->submit(request(1));
    // Stopping one millisecond before the limit pins the time-out exactly; a single jump would
    // also accept an earlier failure.
    clock->advance(config.replyTimeoutMs - 1);
    EXPECT_TRUE(answers.empty()) << "failed before its time-out";
    clock->advance(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].reason, FailReason::timeout);
    EXPECT_TRUE(log.contains(QStringLiteral("request 0x08 failed (timeout)"))) << log.all().join('\n').toStdString();
}

TEST_F(Engine, AReplyThatCameButCouldNotBeReadFailsAsUnreadableAtTheTimeOut) {
    struct Case {
        const char* what;
        quint8 code;
        QByteArray reply;
        FailReason reason;
    };
    // The first reply is complete and reaches the handler, which refuses it. The second stops
    // after eight bytes, so the handler gets nothing to refuse, and the reason stays a time-out.
    const std::vector<Case> cases = {
        {"complete, its handler cannot read it", 0x08, frames::confirmation(0x08, 1), FailReason::unreadable},
        {"cut short: never complete", 0x0B, frames::textReply(0x0B, "abcdef").left(8), FailReason::timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        answers.clear();
        DeviceRequest r = request(1, c.code);
        r.onReply = [this](const DeviceResponse& response) {
            // Returning false leaves the request pending, so the failure comes only with the
            // time-out. This handler replaces the one `request` installed and therefore has to
            // record that failure itself.
            if (response.ok) return false;  // no reply is readable
            answers.push_back({1, response.ok, response.reason});
            return true;
        };
        engine->submit(std::move(r));
        engine->onBytes(c.reply);
        clock->advance(config.replyTimeoutMs - 1);
        EXPECT_TRUE(answers.empty());
        clock->advance(1);
        EXPECT_EQ(reasons(), std::vector<FailReason>{c.reason});
    }
}

TEST_F(Engine, AFullQueueFailsTheNextRequestAtOnce) {
    LogCapture log;
    engine->submit(request(0));  // pending
    // Request 0 is pending and takes no place in the queue, so all of these fit. Number 99 is then
    // refused without pushing out an earlier one.
    for (int i = 1; i <= config.maxWaitingRequests; ++i) engine->submit(request(i));
    EXPECT_TRUE(answers.empty());
    engine->submit(request(99));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, 99);
    EXPECT_EQ(answers[0].reason, FailReason::queueFull);
    EXPECT_EQ(engine->waitingRequests(), config.maxWaitingRequests);
    EXPECT_TRUE(log.contains(QStringLiteral("request 0x08 failed (queueFull)")));
}

TEST_F(Engine, EverythingPendingAndWaitingFailsWithTheReasonOfItsEnd) {
    struct Case {
        const char* what;
        std::function<void(RequestEngine&)> end;
        FailReason reason;
    };
    const std::vector<Case> cases = {
        {"the link goes", [](RequestEngine& e) { e.onLinkLost(); }, FailReason::noLink},
        {"the link is released", [](RequestEngine& e) { e.failAll(); }, FailReason::cancelled},
        {"a login goes ahead", [this](RequestEngine& e) { e.startNow(request(50, 0x30)); }, FailReason::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        answers.clear();
        engine->submit(request(1));
        engine->submit(request(2));
        engine->submit(request(3));
        c.end(*engine);
        // In the login case request 50 is itself still unanswered, so the count is three there
        // too.
        ASSERT_EQ(answers.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(answers[i].id, i + 1) << "out of order";
            EXPECT_EQ(answers[i].reason, c.reason);
        }
    }
}

TEST_F(Engine, AFrameThatCannotGoOutFailsAtOnceWithWhy) {
    struct Case {
        const char* what;
        bool writes, linked, hasFrame;
        FailReason reason;
        size_t framesWritten;
    };
    const std::vector<Case> cases = {
        {"the write fails", false, true, true, FailReason::writeFailed, 1},
        {"there is no link", true, false, true, FailReason::noLink, 0},
        {"the frame cannot be built", true, true, false, FailReason::badArgument, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture per case keeps the log line of one case from satisfying the check of
        // another.
        LogCapture log;
        SetUp();
        answers.clear();
        written.clear();
        writes = c.writes;
        linked = c.linked;
        DeviceRequest r = request(1);
        // An empty optional means that no frame could be built; nothing is then handed to the
        // link, hence the zero frames of that case.
        if (!c.hasFrame) r.frame = [] { return std::optional<QByteArray>(); };
        engine->submit(std::move(r));
        EXPECT_EQ(reasons(), std::vector<FailReason>{c.reason});
        EXPECT_EQ(written.size(), c.framesWritten);
        EXPECT_FALSE(engine->busy());
        EXPECT_TRUE(log.contains("failed (" + toString(c.reason) + ")"));
    }
}

TEST_F(Engine, AReplyPastItsBoundFailsAndTheNextRequestStillGoesOut) {
    config.maxReplyBytes = 64;
    // The fixture built its engine before the bound was changed, so it is built again here.
    SetUp();
    engine->submit(request(1, 0x0B));
    engine->submit(request(2));
    engine->onBytes(frames::replyHead(0x0B) + QByteArray(40, 'a'));
    EXPECT_TRUE(answers.empty());
    engine->onBytes(QByteArray(40, 'b'));
    EXPECT_EQ(reasons(), std::vector<FailReason>{FailReason::replyTooLong});
    // The head has 3 bytes, so the first 43 bytes stay under the bound of 64 and the next 40 bring
    // them to 83. The whole reply is dropped, not just the 19 bytes over the bound.
    EXPECT_EQ(engine->droppedBytes(), 83);

    // Two different waits follow: `requestGapMs` before the second frame goes out, then the
    // current receive gap, the silence that ends its reply.
    clock->advance(config.requestGapMs);
    ASSERT_EQ(written.size(), 2u);
    engine->onBytes(frames::confirmation(0x08));
    clock->advance(engine->gap().gap());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].ok);
    EXPECT_EQ(answers[1].reason, FailReason::none);
}

}  // namespace

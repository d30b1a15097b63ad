// The SSDP exchange on its own, to a unicast responder on 127.0.0.1, on the hand clock.
#include "device/discovery/ssdp_reply_parser.h"
#include "device/discovery/ssdp_search.h"
#include "fake_discovery/ssdp_responder.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QThread>
#include <QUdpSocket>
#include <atomic>
#include <functional>

namespace {

using testing_support::ManualClock;

DiscoveryConfig loopbackConfig(quint16 responderPort, const std::shared_ptr<ManualClock>& clock) {
    DiscoveryConfig c;
    c.clock = clock;
    c.ssdpGroupAddress = QHostAddress(QHostAddress::LocalHost);
    c.ssdpGroupPort = responderPort;
    c.ssdpLocalPort = 0;
    c.ssdpWindowMs = 500;
    c.ssdpSendIntervalMs = 100;
    return c;
}

// Every answer of an exchange, and when the last one came (hand time).
struct Outcome {
    std::vector<QStringList> calls;
    qint64 atMs = -1;

    // The callback to hand to the exchange; the time counts from this call.
    std::function<void(const QStringList&)> recorder(const std::shared_ptr<ManualClock>& clock) {
        const qint64 start = clock->nowMs();
        return [this, clock, start](const QStringList& r) {
            calls.push_back(r);
            atMs = clock->nowMs() - start;
        };
    }
};

// Moves the hand clock on by `ms`; a request that goes out on the way is answered (the
// queued reads run) before the clock moves further.
void advanceAnswered(ManualClock& clock, qint64 ms) {
    const qint64 until = clock.nowMs() + ms;
    while (const auto due = clock.nextDue()) {
        if (clock.nowMs() + *due > until) break;
        clock.advance(*due);
        // A request sent is in the responder's socket at once; its answers in ours too.
        if (!testing_support::drainQueued()) ADD_FAILURE() << "the event loop stalled";
    }
    clock.advance(until - clock.nowMs());
}

TEST(SsdpSearch, CollectsEveryDatagramAsLatin1TextAndAnswersOnceAtTheWindow) {
    FakeSsdpResponder responder;
    ASSERT_TRUE(responder.start());
    const QByteArray latin1 = FakeSsdpResponder::reply("10.0.0.1", "caf\xe9");
    const QByteArray utf8 = FakeSsdpResponder::reply("10.0.0.2", "caf\xc3\xa9");
    responder.replies << latin1 << utf8;
    responder.answerFirstOnly = true;

    auto clock = std::make_shared<ManualClock>();
    SsdpSearch search(loopbackConfig(responder.port(), clock));
    Outcome out;
    search.start(SsdpReplyParser::searchRequest(), out.recorder(clock));
    EXPECT_TRUE(search.socketOpened());
    advanceAnswered(*clock, 499);
    EXPECT_TRUE(out.calls.empty());
    clock->advance(1);
    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_EQ(out.atMs, 500);
    EXPECT_FALSE(clock->nextDue()) << "nothing more is to come";
    ASSERT_EQ(out.calls[0].size(), 2);
    EXPECT_EQ(out.calls[0][0], QString::fromLatin1(latin1));
    EXPECT_TRUE(out.calls[0][0].contains(QChar(0xE9)));
    // UTF-8 bytes are not decoded: two characters per byte pair.
    EXPECT_TRUE(out.calls[0][1].contains(QString() + QChar(0xC3) + QChar(0xA9)));
    EXPECT_EQ(responder.requests.size(), 3);
    EXPECT_FALSE(search.isRunning());
}

TEST(SsdpSearch, RequestsGoOutOneIntervalApartFromTheLocalPort) {
    FakeSsdpResponder responder;
    ASSERT_TRUE(responder.start());
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 local = probe.localPort();
    probe.close();
    auto clock = std::make_shared<ManualClock>();
    DiscoveryConfig config = loopbackConfig(responder.port(), clock);
    config.ssdpLocalPort = local;
    config.ssdpWindowMs = 1000;
    config.ssdpSendIntervalMs = 200;
    bool done = false;
    SsdpSearch::udpBroadCast(SsdpReplyParser::searchRequest(), [&](const QStringList&) { done = true; }, config);
    for (int i = 0; i < 3; ++i) {
        clock->advance(199);
        ASSERT_TRUE(testing_support::drainQueued());
        EXPECT_EQ(responder.requests.size(), i) << "not a millisecond early";
        clock->advance(1);
        ASSERT_TRUE(testing_support::waitUntil([&] { return responder.requests.size() == i + 1; })) << i;
        EXPECT_EQ(responder.requests[i].data, SsdpReplyParser::searchRequest());
        EXPECT_EQ(responder.requests[i].fromPort, local);
    }
    EXPECT_EQ(clock->nextDue(), 400) << "no fourth request; the window ends at 1000 ms";
    clock->advance(400);
    EXPECT_TRUE(done);
    // The exchange frees itself after its answer.
    ASSERT_TRUE(testing_support::drainQueued());
    EXPECT_EQ(responder.requests.size(), 3);
}

struct BlockerCase {
    const char* label;
    QAbstractSocket::BindMode mode;
};
void PrintTo(const BlockerCase& c, std::ostream* os) { *os << c.label; }

// The shared blocker is the sharper case: it permits others on its port, so a bind that fails
// there shows that the exchange does not ask to share the port either.
class PortTaken : public ::testing::TestWithParam<BlockerCase> {};

// A taken local port: nothing is sent and the callback still comes at the window, empty.
TEST_P(PortTaken, NoRequestAndAnEmptyAnswer) {
    FakeSsdpResponder responder;
    ASSERT_TRUE(responder.start());
    responder.replies << FakeSsdpResponder::reply("10.0.0.1", "A");
    QUdpSocket blocker;
    ASSERT_TRUE(blocker.bind(QHostAddress::AnyIPv4, 0, GetParam().mode));
    auto clock = std::make_shared<ManualClock>();
    DiscoveryConfig config = loopbackConfig(responder.port(), clock);
    config.ssdpLocalPort = blocker.localPort();

    SsdpSearch search(config);
    Outcome out;
    search.start(SsdpReplyParser::searchRequest(), out.recorder(clock));
    EXPECT_FALSE(search.socketOpened());
    EXPECT_EQ(clock->dues(), std::vector<qint64>{500}) << "only the window runs: no request is due";
    clock->advance(499);
    EXPECT_TRUE(out.calls.empty());
    clock->advance(1);
    ASSERT_EQ(out.calls.size(), 1u);
    EXPECT_TRUE(out.calls[0].isEmpty());
    EXPECT_EQ(out.atMs, 500);
    ASSERT_TRUE(testing_support::drainQueued());
    EXPECT_TRUE(responder.requests.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PortTaken,
                         ::testing::Values(BlockerCase{"exclusive", QAbstractSocket::DontShareAddress},
                                           BlockerCase{"shared", QAbstractSocket::ShareAddress |
                                                                     QAbstractSocket::ReuseAddressHint}),
                         [](const auto& info) { return std::string(info.param.label); });

// Two exchanges on one local port: the second cannot bind beside the first.
TEST(SsdpSearch, SecondExchangeOnTheSamePortDoesNotShareIt) {
    FakeSsdpResponder responder;
    ASSERT_TRUE(responder.start());
    responder.replies << FakeSsdpResponder::reply("10.0.0.1", "A");
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::AnyIPv4, 0));
    auto clock = std::make_shared<ManualClock>();
    DiscoveryConfig config = loopbackConfig(responder.port(), clock);
    config.ssdpLocalPort = probe.localPort();
    probe.close();

    SsdpSearch first(config), second(config);
    QStringList firstReplies, secondReplies;
    int calls = 0;
    first.start(SsdpReplyParser::searchRequest(), [&](const QStringList& r) { firstReplies = r; ++calls; });
    second.start(SsdpReplyParser::searchRequest(), [&](const QStringList& r) { secondReplies = r; ++calls; });
    EXPECT_TRUE(first.socketOpened());
    EXPECT_FALSE(second.socketOpened());
    advanceAnswered(*clock, 500);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(firstReplies.size(), 1) << "the display's answers to the three requests are kept once";
    EXPECT_TRUE(secondReplies.isEmpty());
    EXPECT_EQ(responder.requests.size(), 3);
}

TEST(SsdpSearch, FinishNowEndsTheWindowEarlyAndOnlyOnce) {
    FakeSsdpResponder responder;
    ASSERT_TRUE(responder.start());
    responder.replies << FakeSsdpResponder::reply("10.0.0.1", "A");
    auto clock = std::make_shared<ManualClock>();
    DiscoveryConfig config = loopbackConfig(responder.port(), clock);
    config.ssdpWindowMs = 5000;
    SsdpSearch search(config);
    int calls = 0;
    QStringList replies;
    search.start(SsdpReplyParser::searchRequest(), [&](const QStringList& r) { replies = r; ++calls; });
    advanceAnswered(*clock, 150);
    ASSERT_EQ(responder.requests.size(), 1);
    search.finishNow();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(replies.size(), 1);
    EXPECT_FALSE(search.isRunning());
    EXPECT_FALSE(clock->nextDue()) << "neither the window nor a further request is left";
    search.finishNow();
    EXPECT_EQ(calls, 1);
}

// Datagrams are read a few per turn of the event loop; a burst larger than that is still
// read whole before the window ends.
TEST(SsdpSearch, ABurstBeyondOneTurnOfReadsIsReadWhole) {
    FakeSsdpResponder responder;
    ASSERT_TRUE(responder.start());
    for (int i = 0; i < 150; ++i) responder.replies << FakeSsdpResponder::reply("10.0.0.1", "D" + QByteArray::number(i));
    responder.answerFirstOnly = true;
    auto clock = std::make_shared<ManualClock>();
    SsdpSearch search(loopbackConfig(responder.port(), clock));
    Outcome out;
    search.start(SsdpReplyParser::searchRequest(), out.recorder(clock));
    advanceAnswered(*clock, 500);
    ASSERT_EQ(out.calls.size(), 1u);
    ASSERT_EQ(out.calls[0].size(), 150);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(SsdpReplyParser::parseReply(out.calls[0][i])->wifiName, "D" + QString::number(i));
}

// A hostile host on its own thread: as fast as it can, a 60 KB answer and then small
// answers under ever new names, over and over, until stopped.
class Flooder : public QThread {
public:
    Flooder(QHostAddress to, quint16 port) : _to(std::move(to)), _port(port) {}
    ~Flooder() override { stop(); }
    // Sets the flag first and then waits for run() to leave its loop. The destructor calls it too,
    // so the thread has ended before the members it reads are destroyed; a second call finds the
    // thread finished and returns.
    void stop() {
        _stop = true;
        wait();
    }
    // Atomic because the test reads it from another thread. It counts attempts to send, not
    // datagrams that arrived.
    std::atomic<int> sent{0};

protected:
    void run() override {
        // Created inside run() so that the socket belongs to the flooding thread.
        QUdpSocket socket;
        const QByteArray padding(60000, 'p');
        for (int n = 0; !_stop; ++n) {
            const QByteArray name = "Flood_" + QByteArray::number(n);
            // Puts the padding in as one more header line ahead of the closing blank line, so that
            // size is what sets this answer apart.
            const QByteArray big = FakeSsdpResponder::reply("10.9.0.1", name + "_big").replace("\r\n\r\n", "\r\nX-PAD:" + padding + "\r\n\r\n");
            // One datagram in twenty is a big one, beginning with n = 0; the others use up the
            // display limit with new names.
            socket.writeDatagram(n % 20 == 0 ? big : FakeSsdpResponder::reply("10.9.0.1", name), _to, _port);
            ++sent;
        }
    }

private:
    QHostAddress _to;
    quint16 _port;
    std::atomic<bool> _stop{false};
};

// The default bounds hold under a flood: one reply per display, at most 1024 displays,
// no datagram over 2048 bytes, and one log line for everything left out.
TEST(SsdpSearch, AFloodIsCutToTheBounds) {
    FakeSsdpResponder responder;
    ASSERT_TRUE(responder.start());
    responder.replies << FakeSsdpResponder::reply("10.0.0.1", "Real_ke51");
    responder.answerFirstOnly = true;
    auto clock = std::make_shared<ManualClock>();
    DiscoveryConfig config = loopbackConfig(responder.port(), clock);
    config.ssdpWindowMs = 1000;
    ASSERT_EQ(config.ssdpMaxDisplays, 1024);
    ASSERT_EQ(config.ssdpMaxDatagramBytes, 2048);
    testing_support::LogCapture log;

    SsdpSearch search(config);
    Outcome out;
    search.start(SsdpReplyParser::searchRequest(), out.recorder(clock));
    advanceAnswered(*clock, 100);
    ASSERT_EQ(responder.requests.size(), 1);
    Flooder flooder(responder.requests[0].from, responder.requests[0].fromPort);
    flooder.start();
    // The flood runs while the search reads, well past the displays it may keep.
    ASSERT_TRUE(testing_support::waitUntil([&] { return flooder.sent.load() > 20000; }, 20000));
    advanceAnswered(*clock, 900);
    flooder.stop();

    ASSERT_EQ(out.calls.size(), 1u);
    const QStringList& replies = out.calls[0];
    EXPECT_EQ(replies.size(), 1024);
    QSet<QString> names;
    for (const QString& reply : replies) {
        EXPECT_LE(reply.size(), 2048);
        const std::optional<DeviceInfo> display = SsdpReplyParser::parseReply(reply);
        ASSERT_TRUE(display.has_value());
        names.insert(display->wifiName);
    }
    EXPECT_EQ(names.size(), replies.size()) << "one reply per display";
    ASSERT_FALSE(replies.isEmpty());
    EXPECT_EQ(SsdpReplyParser::parseReply(replies[0])->wifiName, "Real_ke51");
    const QStringList lines = log.all().filter("SSDP search:");
    ASSERT_EQ(lines.size(), 1) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines[0].startsWith("SSDP search: kept 1024; left out: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(" beyond the limit of 1024 displays")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(" over 2048 bytes")) << lines[0].toStdString();
}

}  // namespace

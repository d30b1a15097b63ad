#include <algorithm>
#include "socket/socket_manager.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testing_support::waitUntil;

namespace {

struct Result {
    int calls = 0;
    ConnectState state = ConnectState::fail;
    SocketHandle socket;
};

Result connectTo(const QString& host, quint16 port, int timeoutMs = 3000) {
    Result result;
    SocketManager::connect(host, port, [&](ConnectState state, SocketHandle socket) {
        ++result.calls;
        result.state = state;
        result.socket = std::move(socket);
    }, timeoutMs);
    EXPECT_EQ(result.calls, 0) << "answers on a later turn";
    EXPECT_TRUE(waitUntil([&] { return result.calls > 0; }, timeoutMs + 5000));
    testing_support::turn();
    return result;
}

TEST(SocketManager, ConnectsAndHandsOverAnOpenSocket) {
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort then reports.
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    Result r = connectTo(QStringLiteral("127.0.0.1"), server.serverPort());
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.state, ConnectState::success);
    ASSERT_TRUE(r.socket);
    EXPECT_EQ(r.socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(toString(r.state), QStringLiteral("ConnectState.success"));
}

TEST(SocketManager, FailsOnceForRefusedAndBadAddresses) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    // The port is read while the listener is open; after the close nothing listens there and a
    // connect is refused.
    const quint16 closed = probe.serverPort();
    probe.close();
    struct Case {
        const char* what;
        QString host;
        quint16 port;
    };
    const Case cases[] = {
        {"nothing listens", QStringLiteral("127.0.0.1"), closed},
        {"not an address", QStringLiteral("display.local"), 8000},
        {"empty", QString(), 8000},
        {"port 0", QStringLiteral("127.0.0.1"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = connectTo(c.host, c.port);
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.state, ConnectState::fail);
        EXPECT_FALSE(r.socket);
    }
}

// A listener whose backlog is full leaves new connects unanswered, so the time-out
// decides.
TEST(SocketManager, GivesUpAfterItsTimeOut) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const quint16 port = ntohs(address.sin_port);

    // Fill the accept queue.
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 4; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        fillers.push_back(std::move(s));
    }
    // The queue is full once the listener has taken what it can and left the rest waiting.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(fillers.begin(), fillers.end(),
                           [](const auto& f) { return f->state() == QAbstractSocket::ConnectedState; });
    }));

    auto clock = std::make_shared<testing_support::ManualClock>();
    Result r;
    SocketManager::connect(QStringLiteral("127.0.0.1"), port, [&](ConnectState state, SocketHandle socket) {
        ++r.calls;
        r.state = state;
        r.socket = std::move(socket);
    }, 400, nullptr, QIODevice::ReadWrite, clock);
    ASSERT_TRUE(testing_support::drainQueued());
    clock->advance(399);
    ASSERT_TRUE(testing_support::drainQueued());
    EXPECT_EQ(r.calls, 0) << "not a millisecond before the time-out";
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return r.calls > 0; }));
    testing_support::turn();
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.state, ConnectState::fail);
    EXPECT_FALSE(r.socket);
    ::close(listener);
}

// A caller that goes away takes its attempt with it: no call, and the connection the
// listener may already have accepted is closed.
TEST(SocketManager, AttemptEndsWithItsContext) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    int calls = 0;
    auto clock = std::make_shared<testing_support::ManualClock>();
    auto context = std::make_unique<QObject>();
    SocketManager::connect(QStringLiteral("127.0.0.1"), server.serverPort(),
                           [&](ConnectState, SocketHandle) { ++calls; }, 3000, context.get(), QIODevice::ReadWrite,
                           clock);
    EXPECT_EQ(clock->nextDue(), 3000);
    context.reset();
    EXPECT_FALSE(clock->nextDue()) << "the time-out goes with the attempt";
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket* accepted = server.nextPendingConnection();
    EXPECT_TRUE(waitUntil([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }));
    testing_support::turn();
    EXPECT_EQ(calls, 0);
}

TEST(SocketManager, OpensTheSocketInTheModeAsked) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    SocketHandle socket;
    SocketManager::connect(QStringLiteral("127.0.0.1"), server.serverPort(),
                           [&](ConnectState, SocketHandle s) { socket = std::move(s); }, 3000, nullptr,
                           QIODevice::ReadWrite | QIODevice::Unbuffered);
    ASSERT_TRUE(waitUntil([&] { return bool(socket); }));
    EXPECT_TRUE(socket->openMode().testFlag(QIODevice::Unbuffered));
    // Without a parent the handle is the socket's only owner; a parent would delete it as well.
    EXPECT_EQ(socket->parent(), nullptr);
}

}  // namespace

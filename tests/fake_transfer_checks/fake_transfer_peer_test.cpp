// The fake peers checked with plain sockets, apart from the links they test.
#include "fake_download_server.h"
#include "fake_upload_server.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

using namespace testing_support;

namespace {
QByteArray be64(quint64 v) {
    QByteArray out(8, 0);
    qToBigEndian(v, out.data());
    return out;
}
// T leaves out the type byte: a.mp4 with 10 data bytes gives T = 31 in a message of 32 bytes.
QByteArray uploadMessage(const QByteArray& name, const QByteArray& data) {
    return QByteArray(1, 0x01) + be64(16 + name.size() + data.size()) + be64(name.size()) + name + data;
}

// Connects, writes `bytes` and closes; false when the connection failed.
bool sendAndClose(quint16 port, const QByteArray& bytes) {
    QTcpSocket s;
    s.connectToHost("127.0.0.1", port);
    // An error of -1 is UnknownSocketError, the value before anything failed, so a refused
    // connection ends the wait early instead of using up the 5 seconds.
    if (!waitUntil([&] { return s.state() == QAbstractSocket::ConnectedState || s.error() != -1; }, 5000) ||
        s.state() != QAbstractSocket::ConnectedState)
        return false;
    s.write(bytes);
    // Also ends when the link drops, since the server may close first. The result tells whether
    // the connection came about, not whether all bytes arrived.
    waitUntil([&] { return s.bytesToWrite() == 0 || s.state() != QAbstractSocket::ConnectedState; }, 5000);
    s.disconnectFromHost();
    waitUntil([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 5000);
    return true;
}
}  // namespace

TEST(FakeUploadServer, ChecksEachMessage) {
    struct Case { const char* what; QByteArray bytes; bool complete; bool problem; };
    const QByteArray good = uploadMessage("a.mp4", "0123456789");
    QByteArray wrongType = good;
    wrongType[0] = 0x02;
    // A message that stops early is incomplete without being a problem, so the two flags are
    // checked apart. In the last case T is 10 where a name of 5 bytes needs at least 21.
    const Case cases[] = {
        {"well formed", good, true, false},
        {"empty file and name", uploadMessage("", ""), true, false},
        {"wrong first byte", wrongType, false, true},
        {"bytes past T", good + "X", false, true},
        {"closed early", good.left(good.size() - 1), false, false},
        {"T below 16 + L", QByteArray(1, 0x01) + be64(10) + be64(5) + "a.mp4", false, true},
    };
    FakeUploadServer server;
    ASSERT_TRUE(server.listen());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sendAndClose(server.port(), c.bytes));
        // One message is sent at a time, so the order of ending matches the order of the cases and
        // n picks the right record.
        ASSERT_TRUE(waitUntil([&] { return server.uploads().size() > n; }));
        const ReceivedUpload& got = server.uploads()[n++];
        EXPECT_EQ(got.complete(), c.complete);
        EXPECT_EQ(!got.problem.isEmpty(), c.problem) << got.problem.toStdString();
        // The raw bytes are kept for malformed messages too, including what came after the problem
        // was found.
        EXPECT_EQ(got.raw, c.bytes);
    }
    EXPECT_EQ(server.uploads()[0].name, "a.mp4");
    EXPECT_EQ(server.uploads()[0].data, "0123456789");
}

// Like the display, the fake reads the declared length and then closes the link
// itself, without waiting for the sender's close.
TEST(FakeUploadServer, ClosesOnceTheDeclaredLengthIsRead) {
    FakeUploadServer server;
    ASSERT_TRUE(server.listen());
    QTcpSocket s;
    s.connectToHost("127.0.0.1", server.port());
    ASSERT_TRUE(waitUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    // More than the server's 256 KiB read buffer, so the message takes several reads to complete.
    const QByteArray message = uploadMessage("a.mp4", QByteArray(300000, 'x'));
    s.write(message.left(1000));
    // Waits for the server's count as well as the empty write buffer, as written bytes may not
    // have been read yet.
    ASSERT_TRUE(waitUntil([&] { return s.bytesToWrite() == 0 && server.bytesReadOnOpenConnections() == 1000; }));
    EXPECT_TRUE(server.uploads().isEmpty()) << "a part of the message keeps the link open";
    s.write(message.mid(1000));
    ASSERT_TRUE(waitUntil([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 10000));
    // This error means that the other side closed; the test itself has not disconnected.
    EXPECT_EQ(s.error(), QAbstractSocket::RemoteHostClosedError);
    ASSERT_EQ(server.uploads().size(), 1);
    EXPECT_TRUE(server.uploads()[0].complete());
}

TEST(FakeUploadServer, FaultsRefuseResetAndCountOnly) {
    FakeUploadServer server;
    ASSERT_TRUE(server.listen());
    server.keepData(false);
    ASSERT_TRUE(sendAndClose(server.port(), uploadMessage("n", QByteArray(100000, 'x'))));
    ASSERT_TRUE(waitUntil([&] { return server.uploads().size() == 1; }));
    // Completeness rests on the counters, so it holds even though no file bytes are kept.
    EXPECT_TRUE(server.uploads()[0].complete());
    EXPECT_EQ(server.uploads()[0].dataBytes, 100000);
    EXPECT_TRUE(server.uploads()[0].data.isEmpty());

    // The limit is looked up on each read, so it can be set on a running server and applies to the
    // next connection.
    server.resetAfter(1000);
    QTcpSocket s;
    s.connectToHost("127.0.0.1", server.port());
    ASSERT_TRUE(waitUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    // 20 MiB is far above the limit of 1000, so the message cannot be complete when the reset
    // comes.
    s.write(uploadMessage("n", QByteArray(20 << 20, 'x')));
    EXPECT_TRUE(waitUntil([&] { return s.error() != QAbstractSocket::UnknownSocketError; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return server.uploads().size() == 2; }));
    EXPECT_TRUE(server.uploads()[1].resetByServer);
    // Exactly 1000: _read caps its last portion at the limit and _finish does not drain a reset
    // socket.
    EXPECT_EQ(server.uploads()[1].totalBytes, 1000);

    server.refuse();
    EXPECT_FALSE(sendAndClose(server.port(), "x"));
}

// A refused port stays this server's: a server of another test beside it cannot take the
// port over and accept what was sent to this one.
TEST(FakeUploadServer, RefusedPortCannotBeTakenOver) {
    FakeUploadServer server;
    ASSERT_TRUE(server.listen());
    const quint16 port = server.port();
    server.refuse();

    // Tried with a plain server and with a second fake, as both have to fail while the first one
    // holds the port.
    QTcpServer other;
    EXPECT_FALSE(other.listen(QHostAddress::LocalHost, port));
    FakeUploadServer next;
    EXPECT_FALSE(next.listen(QHostAddress::LocalHost, port));
    EXPECT_FALSE(sendAndClose(port, uploadMessage("n", "x")));
    // Counts accepted connections, so zero shows that the failed attempts did not reach this
    // server.
    EXPECT_EQ(server.connectionCount(), 0);
    server.refuse();  // twice is the same
    EXPECT_FALSE(sendAndClose(port, "x"));

    // It takes its own port back.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    // Listening again first releases the held socket; a whole upload shows that the port really
    // accepts once more.
    EXPECT_TRUE(sendAndClose(port, uploadMessage("n", "x")));
    EXPECT_TRUE(waitUntil([&] { return server.uploads().size() == 1; }));
}

TEST(FakeDownloadServer, ServesByIndexAndLogsEveryByte) {
    FakeDownloadServer server;
    ASSERT_TRUE(server.listen());
    DownloadScript chunked;
    chunked.chunkSize = 10;
    chunked.gapMs = 30;
    // The message is 8 + 3 + 25 = 36 bytes by its own T, and these two follow as bytes 37 and 38.
    chunked.trailing = "TT";
    server.setItem(2, FakeDownloadServer::message("two", QByteArray(25, 'a')), chunked);
    server.setItem(5, FakeDownloadServer::message("five", "b"));

    QTcpSocket s;
    QByteArray got;
    QList<qint64> arrivals;
    QObject::connect(&s, &QTcpSocket::readyRead, [&] {
        got += s.readAll();
        // Taken from the server's clock, so the times can be compared with its log.
        arrivals.append(server.now());
    });
    s.connectToHost("127.0.0.1", server.port());
    ASSERT_TRUE(waitUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
    // The request may come in pieces.
    s.write("\x02");
    s.flush();
    // Waiting for the first byte to be logged makes sure that the count and the indexes arrive in
    // separate reads.
    ASSERT_TRUE(waitUntil([&] { return server.requestBytes().size() == 1; }));
    // The 02 here is an index, not the count again: the request is N = 2, then items 2 and 5.
    s.write("\x02\x05");
    const QByteArray first = FakeDownloadServer::message("two", QByteArray(25, 'a')) + "TT";
    ASSERT_TRUE(waitUntil([&] { return got.size() == first.size(); }));
    EXPECT_EQ(got, first);
    // 38 bytes in pieces of 10, 30 ms apart.
    ASSERT_GE(arrivals.size(), 3);
    // Four pieces have three gaps, 90 ms in all. Asking for 50 leaves room for pieces that are
    // read together and for timers that fire a little early.
    EXPECT_GE(arrivals.last() - arrivals.first(), 2 * 30 - 10);

    // The same value as the index before, but after a complete request it stands for N and asks
    // for item 5.
    s.write("\x02");
    const QByteArray second = FakeDownloadServer::message("five", "b");
    ASSERT_TRUE(waitUntil([&] { return got.size() == first.size() + second.size(); }));
    EXPECT_EQ(got.mid(first.size()), second);
    EXPECT_TRUE(server.protocolErrors().isEmpty());

    s.write("\x02\x07");  // after the last file, and a stray byte
    // One error each: 02 is a valid request with no file left, and 07 differs from N.
    ASSERT_TRUE(waitUntil([&] { return server.protocolErrors().size() == 2; }));
    // Bytes that led to errors are in the log too.
    EXPECT_EQ(server.requestBytes().toHex(' '), QByteArray("02 02 05 02 02 07"));
    EXPECT_EQ(server.served(), (QList<int>{2, 5}));
    const auto log = server.requestLog();
    for (int i = 1; i < log.size(); ++i) EXPECT_LE(log[i - 1].atMs, log[i].atMs);
    EXPECT_EQ(server.finishedSendingAt().size(), 2);
    s.disconnectFromHost();
    EXPECT_TRUE(waitUntil([&] { return server.closedByClient(); }));
}

TEST(FakeDownloadServer, StallsAndClosesWhereScripted) {
    FakeDownloadServer server;
    ASSERT_TRUE(server.listen());
    const QByteArray message = FakeDownloadServer::message("x", QByteArray(100, 'x'));
    DownloadScript stall;
    // pauseMs keeps its default of -1, so the rest of the message is not sent and the link stays
    // open.
    stall.pauseAt = 40;
    DownloadScript close;
    close.closeAt = 30;
    server.setItem(0, message, stall);
    server.setItem(1, message, close);

    // Both items use a new connection with a request for one file, so the stalled first one does
    // not hold up the second.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        QTcpSocket s;
        QByteArray got;
        QObject::connect(&s, &QTcpSocket::readyRead, [&] { got += s.readAll(); });
        s.connectToHost("127.0.0.1", server.port());
        ASSERT_TRUE(waitUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }));
        // The index is added as a char because 0 in a string literal would end the string.
        s.write(QByteArray("\x01") + char(index));
        const qsizetype upTo = index == 0 ? 40 : 30;
        ASSERT_TRUE(waitUntil([&] {
            // The stalled link gives no closing to wait for, so its byte count has to do; the
            // other must also be disconnected.
            return got.size() >= upTo && (index == 0 || s.state() == QAbstractSocket::UnconnectedState);
        }));
        testing_support::turn();
        // The message has 8 + 1 + 100 = 109 bytes, so both cuts fall inside the data, and equality
        // shows that nothing came after them.
        EXPECT_EQ(got, message.left(upTo));
        EXPECT_EQ(s.state() == QAbstractSocket::ConnectedState, index == 0);
    }
}

/*
 * Drives the fake display over real TCP connections on loopback and checks what it parsed, what it
 * stored and what it answered. A helper starts a display on ephemeral ports, and a small client
 * sends bytes and gathers the replies. The tests wait for a number of reply bytes before they look
 * at the display, since a reply shows that the frame before it has been handled. They cover
 * framing, login, state, replies broken up or cut on purpose, and the refusal of an address
 * outside loopback.
 */
#include "fake_display.h"
#include "support/event_loop.h"
#include "support/frames.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QThread>

using fake::FakeDisplay;
using fake::FakeFault;
using testing_support::waitUntil;

namespace {

QByteArray fixed(quint8 code, quint16 data = 0) { return frames::command(code, data); }

// A plain client on the command link.
struct Client {
    // The display must have been started, because its actual port is read here. The handler
    // captures this, so a client must stay where it was made.
    explicit Client(const FakeDisplay& display) : display(display) {
        socket.connectToHost(display.options().address, display.commandPort());
        EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        // Pushes the bytes out now, so that a later send is not merged with them in the socket's
        // own buffer.
        socket.flush();
    }
    // Writes `bytes` a few at a time, each once the display has read the one before,
    // so they arrive as separate segments.
    void sendSplit(const QByteArray& bytes, int piece) {
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            // Taken before the send; read afterwards, it could already include this piece and the
            // wait would then expect too many bytes.
            const qint64 before = display.bytesReceived();
            const QByteArray part = bytes.mid(at, piece);
            send(part);
            EXPECT_TRUE(waitUntil([&] { return display.bytesReceived() >= before + part.size(); }));
        }
    }
    // Counts all bytes since the client was made or `received` was last cleared, not just new
    // ones. A test that reads a second reply either clears first or adds the two lengths.
    bool waitFor(qsizetype bytes, int ms = 5000) {
        return waitUntil([&] { return received.size() >= bytes; }, ms);
    }
    // A reference, so the display has to outlive the client; the tests declare the display first.
    const FakeDisplay& display;
    QTcpSocket socket;
    QByteArray received;
};

std::unique_ptr<FakeDisplay> startDisplay(QString password = {}) {
    FakeDisplay::Options options;
    options.address = QHostAddress(QStringLiteral("127.0.0.1"));
    options.ports = fake::FakeDisplayPorts::ephemeral();
    options.password = std::move(password);
    auto display = std::make_unique<FakeDisplay>(options);
    // A failed start is reported but the display is still returned, so the test goes on and fails
    // again at its own checks.
    EXPECT_TRUE(display->start()) << display->errorString().toStdString();
    return display;
}

}  // namespace

TEST(FakeDisplayParsing, FrameSplitIntoSingleBytesIsOneFrame) {
    auto display = startDisplay();
    Client client(*display);
    client.sendSplit(fixed(0x03, 0x000C), 1);
    ASSERT_TRUE(client.waitFor(5));
    ASSERT_EQ(display->frames().size(), 1);
    EXPECT_EQ(display->frames().at(0).code, 0x03);
    EXPECT_EQ(display->frames().at(0).data, 0x000C);
    EXPECT_EQ(display->state().light, 12);
    // The length is given because the bytes contain a zero, at which a plain literal would end.
    // The last two bytes are the value, high byte first: 00 0C is 12, the light level checked
    // above.
    EXPECT_EQ(client.received, QByteArray("\x35\xA4\x03\x00\x0C", 5));
}

TEST(FakeDisplayParsing, JoinedFramesAreSeparatedAndGarbageSkipped) {
    auto display = startDisplay();
    Client client(*display);
    // Everything goes out in one write: two stray bytes, then two frames back to back. The display
    // has to find the frame starts itself, and the two 5-byte replies make the 10 bytes waited
    // for.
    client.send(QByteArray("\x00\x01", 2) + fixed(0x14, 7) + fixed(0x08, 2));
    ASSERT_TRUE(client.waitFor(10));
    ASSERT_EQ(display->frames().size(), 2);
    EXPECT_EQ(display->frames().at(0).code, 0x14);
    EXPECT_EQ(display->frames().at(1).code, 0x08);
    EXPECT_EQ(display->garbageBytes(), 2);
    EXPECT_EQ(display->state().volume, 7);
    EXPECT_EQ(display->state().currentPlayIndex, 2);
}

TEST(FakeDisplayParsing, TextFramesByTheirLengthByte) {
    auto display = startDisplay();
    Client client(*display);
    // Timer frame: byte 0 counts the bytes after it.
    const QByteArray clock("2024-05-01 10:00:00");
    const QByteArray timer = frames::timer(clock, "08:00:00", "22:30:00");
    // Wi-Fi frame: byte 0 counts itself too.
    const QByteArray wifi = frames::wifi("home", "abcdefgh");
    const QByteArray address("AA:BB:CC:DD:EE:FF");
    const QByteArray bluetooth = frames::bluetooth(address);
    ASSERT_EQ(timer.size(), 42);
    // 6 header bytes, 4 for "home" and 8 for the password make 18.
    ASSERT_EQ(wifi.size(), 18);
    // Pieces of 7 put the cuts in different places. The 42 bytes of the timer frame fill exactly
    // six pieces, while the ninth carries the last 4 bytes of the Wi-Fi frame and the first 3 of
    // the Bluetooth one, so an end and a start arrive together.
    client.sendSplit(timer + wifi + bluetooth + fixed(0x0E), 7);
    ASSERT_TRUE(client.waitFor(20));
    ASSERT_EQ(display->frames().size(), 4);
    EXPECT_EQ(display->state().lastClock, QString::fromLatin1(clock));
    EXPECT_EQ(display->state().openTime, QStringLiteral("08:00:00"));
    EXPECT_EQ(display->state().closeTime, QStringLiteral("22:30:00"));
    EXPECT_EQ(display->state().wifiSsid, QStringLiteral("home"));
    // Compared inside EXPECT_TRUE so that a failure does not print the stored value.
    EXPECT_TRUE(display->state().wifiPassword == QStringLiteral("abcdefgh"));
    EXPECT_EQ(display->state().bluetoothConnected, QString::fromLatin1(address));
    EXPECT_EQ(display->state().timingState, 0);  // 0x0E came last
    // The logged Wi-Fi frame keeps only its header.
    EXPECT_EQ(display->frames().at(1).bytes.size(), 6);
}

TEST(FakeDisplayLogin, ChecksThePasswordEvenWhenSplit) {
    auto display = startDisplay(QStringLiteral("12345678"));
    {
        Client client(*display);
        // One piece of 4, but sendSplit returns after the display has read it, so the other half
        // comes in a second read.
        client.sendSplit("1234", 4);
        client.send("5678");
        ASSERT_TRUE(client.waitFor(1));
        EXPECT_EQ(client.received, QByteArray("1"));
        client.send(fixed(0x03, 1));
        // 1 login byte plus the 5 bytes of the confirmation; `received` was not cleared in
        // between.
        ASSERT_TRUE(client.waitFor(6));
    }
    {
        Client client(*display);
        // With 7 of 8 characters the rest might still be on its way, so the "0" comes after the
        // display has given up waiting.
        client.send("1234567");  // short: judged after a pause
        ASSERT_TRUE(client.waitFor(1));
        EXPECT_EQ(client.received, QByteArray("0"));
    }
    // Login attempts are logged under code 0xFF, the refused one included, and the accepted entry
    // holds no password bytes.
    const auto logins = display->framesWithCode(0xFF);
    ASSERT_EQ(logins.size(), 2);
    EXPECT_TRUE(logins.at(0).login && logins.at(0).accepted && logins.at(0).bytes.isEmpty());
    EXPECT_FALSE(logins.at(1).accepted);
}

TEST(FakeDisplayState, ReadsReportWhatWasSet) {
    auto display = startDisplay();
    display->state().configLevel = 25;
    Client client(*display);
    client.send(fixed(0x03, 15));
    ASSERT_TRUE(client.waitFor(5));
    // Drops the 5 bytes of the first reply, so that the offsets below count from the start of the
    // configuration reply.
    client.received.clear();
    client.send(fixed(0x0A));
    ASSERT_TRUE(client.waitFor(61));
    // waitFor is content with more than 61 bytes; this checks that no extra ones came along.
    EXPECT_EQ(client.received.size(), 61);
    EXPECT_EQ(quint8(client.received.at(2)), 0x0A);
    EXPECT_EQ(quint8(client.received.at(3 + 1)), 25);  // level
    EXPECT_EQ(quint8(client.received.at(3 + 2)), 15);  // brightness
}

TEST(FakeDisplayFaults, ChunkedReplyWithGapsAndClose) {
    auto display = startDisplay();
    // The 5-byte confirmation is cut into 2, 2 and the remaining 1, with 80 ms between pieces. The
    // checks ask for 75 ms, which leaves room for a timer that fires slightly early.
    display->addFault(FakeFault::chunked({2, 2}, 80), 0x03);
    // Two faults in one: 3 bytes of the reply go out and then the link is closed. Waiting for the
    // closed state first makes the size check final, as nothing can follow.
    FakeFault closing = FakeFault::shortReply(3);
    closing.closeLink = true;
    display->addFault(closing, 0x14);
    Client client(*display);
    client.send(fixed(0x03, 1));
    ASSERT_TRUE(client.waitFor(5));
    const auto& pieces = display->replies();
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces.at(0).bytes.size(), 2);
    EXPECT_EQ(pieces.at(2).bytes.size(), 1);
    EXPECT_GE(pieces.at(1).atMs - pieces.at(0).atMs, 75);
    EXPECT_GE(pieces.at(2).atMs - pieces.at(1).atMs, 75);

    client.received.clear();
    client.send(fixed(0x14, 3));
    ASSERT_TRUE(waitUntil([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(client.received.size(), 3);
}

TEST(FakeDisplayFaults, StepwiseReplyGoesOutOnePieceAtATime) {
    auto display = startDisplay();
    // The first 2 bytes leave at once and two pieces, 2 and 1 bytes, are held. Each releasePiece()
    // lets one go, which brings the total to 4 and then 5, and with nothing left it returns false.
    display->addFault(FakeFault::stepwise({2, 2}), 0x03);
    Client client(*display);
    client.send(fixed(0x03, 1));
    ASSERT_TRUE(client.waitFor(2));
    EXPECT_EQ(display->heldPieces(), 2);
    EXPECT_EQ(display->bytesSentSinceLastFrame(), 2);
    for (int expected : {4, 5}) {
        ASSERT_TRUE(display->releasePiece());
        ASSERT_TRUE(client.waitFor(expected));
    }
    EXPECT_FALSE(display->releasePiece());
    EXPECT_EQ(client.received, frames::confirmation(0x03, 1));
    EXPECT_EQ(display->bytesSentSinceLastFrame(), 5);
    EXPECT_EQ(display->framesOnLatestConnection(), 1);
}

TEST(FakeDisplayStart, RefusesAddressesOutsideLoopback) {
    FakeDisplay::Options options;
    options.address = QHostAddress(QStringLiteral("192.0.2.1"));
    options.ports = fake::FakeDisplayPorts::ephemeral();
    // Building the display with such an address is possible; it is start() that refuses it.
    FakeDisplay display(options);
    EXPECT_FALSE(display.start());
}

/*
 * Table-driven checks of the byte protocol and its receive timing. Fixed inputs go through the
 * frame builder, the completeness rule and the code matcher, and the results are compared with
 * hand-written bytes or flags. The gap tests drive one ReceiveGap object through events such as a
 * reply, a failure or an arriving chunk, then read back the gap in milliseconds. That object keeps
 * state between calls, so the order of events decides the expected number.
 */
#include "device/device_protocol.h"

#include <gtest/gtest.h>

namespace {

// Takes int so that values above 127, such as 0xA4, can stand in braces; a list of char would
// reject them as narrowing. Each value keeps its low eight bits.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// A frame is three fixed bytes, the code, then the data with the high byte first: 0x0102 becomes
// 01 02. A negative value is cut the same way, so -1 gives FF FF, just like 0xFFFF.
TEST(CommandFrame, EncodesCodeAndLow16BitsOfData) {
    struct Case {
        quint8 code;
        qint64 data;
        QByteArray frame;
    };
    const Case cases[] = {
        {0x08, 3, bytes({0x05, 0x35, 0xA4, 0x08, 0x00, 0x03})},
        {0x08, 0x10005, bytes({0x05, 0x35, 0xA4, 0x08, 0x00, 0x05})},  // only the low 16 bits
        {0x0B, 0x0102, bytes({0x05, 0x35, 0xA4, 0x0B, 0x01, 0x02})},
        {0x0C, 0x0300, bytes({0x05, 0x35, 0xA4, 0x0C, 0x03, 0x00})},
        {0x03, 15, bytes({0x05, 0x35, 0xA4, 0x03, 0x00, 0x0F})},
        {0x36, 6, bytes({0x05, 0x35, 0xA4, 0x36, 0x00, 0x06})},
        {0x0A, 0, bytes({0x05, 0x35, 0xA4, 0x0A, 0x00, 0x00})},
        {0x11, 0xFFFF, bytes({0x05, 0x35, 0xA4, 0x11, 0xFF, 0xFF})},
        {0x11, -1, bytes({0x05, 0x35, 0xA4, 0x11, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " data " << c.data);
        // Both sides are compared as spaced hex text, so a failure prints readable bytes.
        EXPECT_EQ(DeviceProtocol::commandFrame(c.code, c.data).toHex(' '), c.frame.toHex(' '));
    }
}

TEST(ReplyCompleteness, ByCode) {
    // Bytes 3 to 6 announce 100 bytes of text after a 7-byte header, so this reply is complete
    // from 107 bytes on: 7 + 80 = 87 is not enough.
    QByteArray list100 = bytes({0x35, 0xA4, 0x0B, 0, 0, 0, 100});
    struct Case {
        const char* what;
        quint8 code;
        QByteArray reply;
        bool complete;
    };
    const Case cases[] = {
        {"0x0A needs 4", 0x0A, bytes({1, 2, 0x0A}), false},
        {"0x0A 4 bytes", 0x0A, bytes({1, 2, 0x0A, 0}), true},
        {"0x2E needs 5", 0x2E, bytes({1, 2, 0x2E, 0}), false},
        {"0x2E 5 bytes", 0x2E, bytes({1, 2, 0x2E, 0, 0}), true},
        {"0x2F needs 4", 0x2F, bytes({1, 2, 0x2F}), false},
        {"0x2F 4 bytes", 0x2F, bytes({1, 2, 0x2F, 0}), true},
        {"0x0B short header", 0x0B, bytes({1, 2, 0x0B, 0, 0, 0}), false},
        {"0x0B empty text", 0x0B, bytes({1, 2, 0x0B, 0, 0, 0, 0}), true},
        {"0x0B 80 of 100", 0x0B, list100 + QByteArray(80, 'x'), false},
        {"0x0B 100 of 100", 0x0B, list100 + QByteArray(100, 'x'), true},
        {"0x0B more than announced", 0x0B, list100 + QByteArray(101, 'x'), true},
        // 7 + N must not wrap: N = 0x7FFFFFFF is never reached.
        {"0x0B largest length", 0x0B, bytes({1, 2, 0x0B, 0x7F, 0xFF, 0xFF, 0xFF}) + QByteArray(64, 'x'), false},
        {"0x0B negative length", 0x0B, bytes({1, 2, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF}), true},
        {"other code", 0x08, bytes({1, 2, 0x08}), true},
        {"login", 0xFF, bytes({'1'}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DeviceProtocol::isReplyComplete(c.code, c.reply), c.complete);
        // ruleFor hands out a callable bound to one code; it has to agree with isReplyComplete on
        // the same reply.
        EXPECT_EQ(DeviceProtocol::ruleFor(c.code)(c.reply), c.complete);
    }
}

// Position matters, not mere presence: with 0x09 at index 2, the 0x08 at index 3 does not match. A
// two-byte reply has no index 2 and is refused, while code 0xFF accepts even an empty reply.
TEST(ReplyMatching, ByteTwoCarriesTheCodeExceptForTheLogin) {
    EXPECT_TRUE(DeviceProtocol::matchesCode(0x08, bytes({0, 0, 0x08})));
    EXPECT_FALSE(DeviceProtocol::matchesCode(0x08, bytes({0, 0, 0x09, 0x08})));
    EXPECT_FALSE(DeviceProtocol::matchesCode(0x08, bytes({0x08, 0x08})));
    EXPECT_TRUE(DeviceProtocol::matchesCode(0xFF, bytes({'1'})));
    EXPECT_TRUE(DeviceProtocol::matchesCode(0xFF, QByteArray()));
}

// One step of the silence gap.
struct GapCase {
    const char* what;
    bool passwordLogin;  // the login settings apply
    // Gaps to reach by repeated failures before the event under test; empty means the event meets
    // the starting gap.
    std::vector<int> gapsBefore;
    enum Event { oneChunk, chunks, failure, failureWithPassword, maskChunk } event;
    int chunkCount = 1;
    // Time since the first chunk, including the closing silence. Three chunks at 200 + 2 * 350
    // have two spacings: (900 - 200) / 2 = 350.
    qint64 sinceFirstMs = 0;
    int expected = 0;
};

TEST(ReceiveGapAdaptation, Table) {
    const GapCase cases[] = {
        {"one chunk keeps the minimum", false, {}, GapCase::oneChunk, 1, 0, 200},
        {"several chunks follow their spacing", false, {}, GapCase::chunks, 3, 200 + 2 * 350, 350},
        {"spacing never below the minimum", false, {}, GapCase::chunks, 3, 200 + 2 * 50, 200},
        {"spacing held at the maximum", false, {}, GapCase::chunks, 2, 200 + 5000, 3000},
        {"re-armed once: count 2", false, {}, GapCase::chunks, 2, 200 + 250, 250},
        {"failure widens by 100", false, {}, GapCase::failure, 1, 0, 300},
        {"failure with password widens by 500", true, {}, GapCase::failureWithPassword, 1, 0, 1500},
        {"widening stops at 3000", false, {2950}, GapCase::failure, 1, 0, 3000},
        {"after login one chunk shrinks by 200", true, {}, GapCase::oneChunk, 1, 0, 800},
        {"masks hold 3000 for a chunk", false, {}, GapCase::maskChunk, 1, 0, 3000},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceLinkConfig config;
        ReceiveGap gap(config);
        if (c.passwordLogin) gap.afterPasswordLogin();
        for (int before : c.gapsBefore) {
            // Widen up to the wanted start.
            while (gap.gap() < before) gap.afterFailure(false);
        }
        switch (c.event) {
        case GapCase::oneChunk: gap.afterReply(1, 0); break;
        case GapCase::chunks: gap.afterReply(c.chunkCount, c.sinceFirstMs); break;
        case GapCase::failure: gap.afterFailure(false); break;
        case GapCase::failureWithPassword: gap.afterFailure(true); break;
        case GapCase::maskChunk: gap.onChunk(true); break;
        }
        EXPECT_EQ(gap.gap(), c.expected);
    }
}

// Traces the shrinking after a login: 1000 - 200 = 800, then 600, then 400 is lifted to the
// minimum of 500, where the fourth reply leaves it.
TEST(ReceiveGapAdaptation, AfterLoginThreeOneChunkRepliesReachTheRaisedMinimum) {
    ReceiveGap gap{DeviceLinkConfig{}};
    gap.afterPasswordLogin();
    EXPECT_EQ(gap.gap(), 1000);
    EXPECT_EQ(gap.minimum(), 500);
    EXPECT_EQ(gap.step(), 200);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        gap.afterReply(1, 0);
        seen.push_back(gap.gap());
    }
    EXPECT_EQ(seen, (std::vector<int>{800, 600, 500, 500}));
}

TEST(ReceiveGapAdaptation, MaskHoldRestoresAfterEveryChunk) {
    ReceiveGap gap{DeviceLinkConfig{}};
    gap.onChunk(true);
    gap.afterReply(1, 0);
    EXPECT_EQ(gap.gap(), 2500);  // shrinks once the reply is in ...
    gap.onChunk(true);
    EXPECT_EQ(gap.gap(), 3000);  // ... and is held again by the next chunk
    // A chunk without the mask hold leaves the gap where it was; it does not drop it back.
    gap.onChunk(false);
    EXPECT_EQ(gap.gap(), 3000);
}

}  // namespace

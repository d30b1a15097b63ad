/*
 * Checks the bytes CommandFrames builds for the timer, Wi-Fi and Bluetooth requests, and the
 * 16-bit values that carry an index or a flag. Byte 0 holds a length under two rules: the Wi-Fi
 * frame counts that byte itself, while the timer and Bluetooth frames count only what follows it.
 * Text or an index that does not fit its field gives an empty optional, never a shortened frame.
 */
#include "device/command_frames.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

const QDateTime kNow(QDate(2026, 3, 7), QTime(9, 5, 3));

TEST(TimerFrame, CarriesClockStartAndStopWithTheirLengths) {
    const auto frame = CommandFrames::openTime("08:30:00,22:15:00", kNow);
    ASSERT_TRUE(frame);
    // 7 bytes of head, 19 of clock text and 8 each for start and stop: 7 + 19 + 8 + 8 = 42.
    EXPECT_EQ(frame->size(), 42);
    // 0x29 is 41, one less than the size. 0x0D is the command code, and 0x13, 0x08, 0x08 are the
    // lengths 19, 8 and 8 of the three texts.
    EXPECT_EQ(frame->left(7).toHex(' '), bytes({0x29, 0x35, 0xA4, 0x0D, 0x13, 0x08, 0x08}).toHex(' '));
    EXPECT_EQ(frame->mid(7), QByteArray("2026-03-07 09:05:0308:30:0022:15:00"));
    // Byte 0 counts the bytes after it.
    EXPECT_EQ(quint8(frame->at(0)), frame->size() - 1);
}

TEST(TimerFrame, UsesTheClockItIsGiven) {
    // The halves are not checked for being times, so "a,b" is enough to build a frame.
    const auto midnight = CommandFrames::openTime("a,b", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
    ASSERT_TRUE(midnight);
    EXPECT_EQ(midnight->mid(7, 19), QByteArray("1999-12-31 23:59:59"));
}

// Parts after the second are left out: the start and the stop are the first two.
TEST(TimerFrame, TakesTheFirstTwoParts) {
    const auto frame = CommandFrames::openTime("08:00:00,09:00:00,10:00:00", kNow);
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, *CommandFrames::openTime("08:00:00,09:00:00", kNow));
    EXPECT_EQ(*CommandFrames::openTime("a,b,c", kNow), *CommandFrames::openTime("a,b", kNow));
}

TEST(WifiFrame, ByteZeroCountsItself) {
    const auto frame = CommandFrames::configWifi("home:12345678");
    ASSERT_TRUE(frame);
    // 6 bytes of head, 4 of name and 8 of password make 18, which is 0x12 in byte 0. The 0x12 in
    // byte 3 is the command code and only happens to be equal.
    EXPECT_EQ(frame->size(), 18);
    EXPECT_EQ(frame->left(6).toHex(' '), bytes({0x12, 0x35, 0xA4, 0x12, 0x04, 0x08}).toHex(' '));
    EXPECT_TRUE(frame->mid(6) == QByteArray("home12345678"));
}

TEST(WifiFrame, LengthsCountUtf8Bytes) {
    const QString ssid = QString::fromUtf8("家庭网");  // 9 bytes
    const auto frame = CommandFrames::configWifi(ssid + ":pw");
    ASSERT_TRUE(frame);
    // Three characters of 3 bytes each give 9, where counting characters would give 3 and cut the
    // name short.
    EXPECT_EQ(quint8(frame->at(4)), 9);
    EXPECT_EQ(quint8(frame->at(5)), 2);
    EXPECT_EQ(quint8(frame->at(0)), frame->size());
}

TEST(BluetoothFrame, CarriesTheAddress) {
    const auto frame = CommandFrames::connectBluetooth("AA:BB:CC:DD:EE:FF");
    ASSERT_TRUE(frame);
    // 0x11 is the address length 17, and 0x15 is 21: the 4 remaining head bytes plus 17. The whole
    // frame has 22 bytes.
    EXPECT_EQ(frame->toHex(' '),
              (bytes({0x15, 0x35, 0xA4, 0x30, 0x11}) + QByteArray("AA:BB:CC:DD:EE:FF")).toHex(' '));
}

// Texts a frame cannot carry make no frame at all, right up to the limits of the
// one-byte fields.
TEST(TextFrames, RefuseWhatTheyCannotCarry) {
    const QString clock19 = CommandFrames::clockText(kNow);
    ASSERT_EQ(clock19.size(), 19);
    // openTime: 6 + 19 + start + stop must stay within 255.
    const QString start(115, 'a');
    struct Case {
        const char* what;
        std::optional<QByteArray> frame;
        bool built;
    };
    // The limits follow from byte 0. Timer: 6 + 19 + 115 + 115 = 255 fits, one more character does
    // not; a long third part costs nothing, as it is dropped. Wi-Fi: 6 + 200 + 49 = 255.
    // Bluetooth: 4 + 251 = 255, and 90 characters of 3 bytes are 270.
    const Case cases[] = {
        {"timer without ','", CommandFrames::openTime("08:00:00", kNow), false},
        {"timer with two ','", CommandFrames::openTime("08:00:00,09:00:00,10:00:00", kNow), true},
        {"timer at 255 with a long third part", CommandFrames::openTime(start + "," + QString(115, 'b') + ",c" +
                                                                            QString(300, 'c'), kNow), true},
        {"timer at 255", CommandFrames::openTime(start + "," + QString(115, 'b'), kNow), true},
        {"timer at 256", CommandFrames::openTime(start + "," + QString(116, 'b'), kNow), false},
        {"empty timer halves", CommandFrames::openTime(",", kNow), true},
        {"Wi-Fi without ':'", CommandFrames::configWifi("home12345678"), false},
        {"':' inside the password", CommandFrames::configWifi("home:12:345678"), false},
        {"':' inside the name", CommandFrames::configWifi("my:home:12345678"), false},
        {"Wi-Fi at 255", CommandFrames::configWifi(QString(200, 's') + ":" + QString(49, 'p')), true},
        {"Wi-Fi at 256", CommandFrames::configWifi(QString(200, 's') + ":" + QString(50, 'p')), false},
        {"Wi-Fi name over 255 bytes", CommandFrames::configWifi(QString(300, 's') + ":p"), false},
        {"Bluetooth at 251 bytes", CommandFrames::connectBluetooth(QString(251, 'x')), true},
        {"Bluetooth at 252 bytes", CommandFrames::connectBluetooth(QString(252, 'x')), false},
        {"Bluetooth over 255 bytes in UTF-8", CommandFrames::connectBluetooth(QString(90, QChar(0x4E2D))), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.frame.has_value(), c.built);
        if (c.frame) {
            // Byte 3 is the command code. For Wi-Fi, 0x12, byte 0 equals the size; for the others
            // it is one less, so a timer frame with 255 in byte 0 has 256 bytes.
            EXPECT_EQ(quint8(c.frame->at(0)) + (c.frame->at(3) == 0x12 ? 0 : 1), c.frame->size());
        }
    }
}

TEST(CommandData, SelectorAndIndexKeepsTheIndexInTheLowByte) {
    EXPECT_EQ(CommandFrames::selectorAndIndex(CommandFrames::library, 0), 0x0100);
    EXPECT_EQ(CommandFrames::selectorAndIndex(CommandFrames::library, 2), 0x0102);
    EXPECT_EQ(CommandFrames::selectorAndIndex(CommandFrames::library, 255), 0x01FF);
    // 256 would carry into the high byte and change the selector, so it is refused.
    EXPECT_FALSE(CommandFrames::selectorAndIndex(CommandFrames::library, 256));
    EXPECT_FALSE(CommandFrames::selectorAndIndex(CommandFrames::library, -1));
    EXPECT_EQ(CommandFrames::wholeIndex(0), 0);
    EXPECT_EQ(CommandFrames::wholeIndex(0xFFFF), 0xFFFF);
    // Shares its value with index 0xFFFF above; -2 and 0x10000 have no such meaning and are
    // refused.
    EXPECT_EQ(CommandFrames::wholeIndex(-1), 0xFFFF);  // no item
    EXPECT_FALSE(CommandFrames::wholeIndex(0x10000));
    EXPECT_FALSE(CommandFrames::wholeIndex(-2));
    EXPECT_EQ(CommandFrames::flag(true), 1);
    EXPECT_EQ(CommandFrames::flag(false), 0);
    // The second argument inverts the flag, for commands where 0 means on.
    EXPECT_EQ(CommandFrames::flag(true, true), 0);
    EXPECT_EQ(CommandFrames::flag(false, true), 1);
}

}  // namespace

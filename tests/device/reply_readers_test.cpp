/*
 * Feeds hand-built byte arrays to the readers of ReplyReader and checks the status and the decoded
 * value of the result. Small builders put a three-byte head, ending in the reply code, in front of
 * a payload, and the tests then vary length, level or content. Where tooShort ends and unreadable
 * begins differs by reply code, so the length checks count bytes from the start of the head. The
 * tests share no mutable state.
 */
#include "device/reply_readers.h"

#include <gtest/gtest.h>

#include <array>

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

QByteArray header(quint8 code) { return bytes({0x35, 0xA4, code}); }

// Bytes 3 to 6 carry the text length, high byte first: 300 bytes of text give 0, 0, 1, 0x2C. A
// negative `announced` means the true size; any other value is sent as given, so a test can
// announce a length that disagrees with the text.
QByteArray textReply(const QByteArray& text, qint64 announced = -1) {
    const quint32 n = quint32(announced < 0 ? text.size() : announced);
    return header(0x0B) + bytes({int(n >> 24), int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF)}) + text;
}

const QByteArray kBadUtf8("\xC3\x28", 2);

// A decoding error has to show as an empty optional. QString::fromUtf8 would put replacement
// characters in the text instead, and a damaged name would pass for a real one.
TEST(Utf8, StrictDecoding) {
    EXPECT_EQ(ReplyReader::decodeUtf8(QByteArray("abc")), QStringLiteral("abc"));
    EXPECT_EQ(ReplyReader::decodeUtf8(QString("视频").toUtf8()), QStringLiteral("视频"));
    EXPECT_FALSE(ReplyReader::decodeUtf8(kBadUtf8).has_value());
    EXPECT_FALSE(ReplyReader::decodeUtf8(QByteArray("\xE4\xB8", 2)).has_value());  // cut in the middle
    EXPECT_FALSE(ReplyReader::decodeUtf8(QByteArray("\xFF", 1)).has_value());
}

// U+FEFF is a character of a name wherever it stands, the start of a reply included.
TEST(Utf8, AnFeffIsKeptWhereverItStands) {
    const QString feff(QChar(0xFEFF));
    // Qt's decoders by default take a leading U+FEFF for a byte order mark and drop it. Two in a
    // row show that not even one is lost, and the text made of it alone would come back empty.
    for (const QString& text : {feff + "a.mp4", "a" + feff + ".mp4", feff + feff + "b", feff}) {
        EXPECT_EQ(ReplyReader::decodeUtf8(text.toUtf8()), text) << text.toStdString();
    }
    const auto list = ReplyReader::playList(textReply((feff + "a.mp4,1M,1\r\n" + feff + "b.mp4,2M,3\r\n").toUtf8()));
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.value.size(), 2);
    EXPECT_EQ(list.value.at(0).fileName, feff + "a.mp4") << "the first name keeps its leading U+FEFF";
    EXPECT_EQ(list.value.at(1).fileName, feff + "b.mp4");
    const auto names = ReplyReader::multiPlayList(textReply((feff + "早上\n").toUtf8()));
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(names.value, (QList<MultiPlayListItem>{{feff + "早上"}}));
    const auto current = ReplyReader::currentPlayListName(header(0x0C) + bytes({0x03, 0x00}) + (feff + "x").toUtf8());
    EXPECT_EQ(current.value, feff + "x");
}

// ---- 0x0B text lists ----

TEST(PlayListReader, LinesWithCrLfOrLf) {
    // Both line ends must give equal items; splitting at LF and keeping the CR would report "1\r"
    // as the play count.
    for (const char* text : {"a.mp4,1M,1\r\nb.mp4,2M,3\r\n", "a.mp4,1M,1\nb.mp4,2M,3\n"}) {
        SCOPED_TRACE(text);
        const auto r = ReplyReader::playList(textReply(text));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.value.size(), 2);
        EXPECT_EQ(r.value.at(0), (PlayListItem{"a.mp4", "1M", "1", "", ""}));
        EXPECT_EQ(r.value.at(1), (PlayListItem{"b.mp4", "2M", "3", "", ""}));
    }
}

TEST(PlayListReader, FieldsPerLine) {
    // Three lines become items: "c.mp4,1M" has too few fields and the blank line has none. The
    // fourth field is taken as `extra` only when a fifth follows, so "x,y" at the end gives "x"
    // and a lone "x" gives nothing.
    const auto r = ReplyReader::playList(
        textReply(QString("a.mp4,1M,1,x\r\nb.mp4,1M,1,x,y\r\nc.mp4,1M\r\n视频.mp4,3M,2,,z\r\n\r\n").toUtf8()));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value.size(), 3);
    EXPECT_EQ(r.value.at(0).extra, QString());  // four fields lose the fourth
    EXPECT_EQ(r.value.at(1).extra, QStringLiteral("x"));
    EXPECT_EQ(r.value.at(2).fileName, QStringLiteral("视频.mp4"));
    EXPECT_EQ(r.value.at(2).playTimes, QStringLiteral("2"));
    EXPECT_EQ(r.value.at(2).localPath, QString());
}

TEST(PlayListReader, GuardEmptyAndBrokenText) {
    // The four length bytes are the boundary: six bytes in total are tooShort, seven with no text
    // are a valid empty list.
    EXPECT_EQ(ReplyReader::playList(header(0x0B) + bytes({0, 0, 0})).status, ReadStatus::tooShort);
    const auto empty = ReplyReader::playList(header(0x0B) + bytes({0, 0, 0, 0}));
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value.isEmpty());
    EXPECT_EQ(ReplyReader::playList(textReply(QByteArray("a.mp4,1M,1\r\n") + kBadUtf8)).status, ReadStatus::unreadable);
    // Everything from byte 7 on is read, whatever bytes 3..6 announce.
    const auto longer = ReplyReader::playList(textReply("a.mp4,1M,1\r\nb.mp4,2M,3\r\n", 4));
    ASSERT_TRUE(longer.ok());
    // The text has 24 bytes and only 4 are announced; cutting there would leave "a.mp" and no
    // second item.
    EXPECT_EQ(longer.value.size(), 2);
}

// These lines carry no play count, so the reader fills in "1". A name alone is still an item, with
// an empty size, whereas playList drops a line that lacks its third field.
TEST(VideoListReader, NameAndSizeBySemicolon) {
    const auto r = ReplyReader::videoList(textReply("v.mp4;12M\r\nw.mp4\r\n\r\nx.mp4;1K;extra\r\n"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value.size(), 3);
    EXPECT_EQ(r.value.at(0), (PlayListItem{"v.mp4", "12M", "1", "", ""}));
    EXPECT_EQ(r.value.at(1), (PlayListItem{"w.mp4", "", "1", "", ""}));
    EXPECT_EQ(r.value.at(2).size, QStringLiteral("1K"));
    EXPECT_EQ(ReplyReader::videoList(header(0x0B)).status, ReadStatus::tooShort);
}

TEST(MultiPlayListReader, EveryNonEmptyLineIsAName) {
    const auto r = ReplyReader::multiPlayList(textReply(QString("早上\nlist,2\n\n").toUtf8()));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, (QList<MultiPlayListItem>{{"早上"}, {"list,2"}}));
    EXPECT_TRUE(ReplyReader::multiPlayList(header(0x0B) + bytes({0, 0, 0, 0})).value.isEmpty());
    EXPECT_EQ(ReplyReader::multiPlayList(textReply(kBadUtf8)).status, ReadStatus::unreadable);
}

// ---- 0x0C ----

TEST(CurrentPlayListReaders, IndexAndName) {
    // The index is read as an unsigned byte: 0xFF is 255, not the -1 a signed char would give.
    EXPECT_EQ(ReplyReader::currentPlayListIndex(header(0x0C) + bytes({0x02, 0x07})).value, 7);
    EXPECT_EQ(ReplyReader::currentPlayListIndex(header(0x0C) + bytes({0x02, 0xFF})).value, 255);
    EXPECT_EQ(ReplyReader::currentPlayListIndex(header(0x0C) + bytes({0x02})).status, ReadStatus::unreadable);

    const auto name = ReplyReader::currentPlayListName(header(0x0C) + bytes({0x03, 0x00}) + QString("节目单1").toUtf8());
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(name.value, QStringLiteral("节目单1"));
    // Nothing after the two fixed bytes is a readable reply with an empty name. Without the second
    // fixed byte the status is unreadable, where the text lists answer tooShort for an incomplete
    // fixed part.
    const auto none = ReplyReader::currentPlayListName(header(0x0C) + bytes({0x03, 0x00}));
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.value, QString());
    EXPECT_EQ(ReplyReader::currentPlayListName(header(0x0C) + bytes({0x03})).status, ReadStatus::unreadable);
    EXPECT_EQ(ReplyReader::currentPlayListName(header(0x0C) + bytes({0x03, 0}) + kBadUtf8).status,
              ReadStatus::unreadable);
}

// ---- 0x0A configuration ----

// Q[0..57] of a configuration reply; Q[1], the level, is set per case.
std::array<int, 58> configQ() {
    std::array<int, 58> q{};
    // Entries not set below keep 0xEE, so a reader that picks a wrong index gets 238 and not a
    // plausible small number.
    q.fill(0xEE);
    const std::array<int, 8> sd{0x00, 0x00, 0x00, 0x02, 0x54, 0x0B, 0xE4, 0x00};  // 10'000'000'000
    q[0] = 1;
    q[2] = 9;
    q[3] = 0x01;
    q[4] = 0x02;
    q[6] = 1;
    for (int i = 0; i < 8; ++i) q[7 + i] = sd[i];
    // Q[15] and Q[16] are the lengths of two time texts that follow from Q[17] without a
    // separator: 8 and 8 split the sixteen characters into 08:00:00 and 22:30:00.
    q[15] = 8;
    q[16] = 8;
    const QByteArray times("08:00:0022:30:00");
    for (int i = 0; i < 16; ++i) q[17 + i] = quint8(times.at(i));
    q[33] = 0x01;
    q[34] = 0x0E;
    q[35] = 7;
    q[36] = 1;
    q[38] = 1;
    // From here on the bytes are present only at higher levels. Q[39] and Q[40] give "2.7", Q[41]
    // and Q[42] give "3.14", and Q[42] alone is also the minor version "14".
    q[39] = 2;
    q[40] = 7;
    q[41] = 3;
    q[42] = 14;
    q[43] = 5;
    q[44] = 1;
    q[45] = 2;
    q[46] = 4;
    // The zeros at Q[47] and Q[49] differ from the -1 reported when those fields are absent.
    // Fields that default to 0 get non-zero bytes, so present and absent can be told apart there
    // too.
    q[47] = 0;
    q[48] = 1;
    q[49] = 0;
    q[51] = 3;
    q[54] = 1;
    q[56] = 2;
    q[57] = 1;
    return q;
}

// `length` includes the head, so Q[i] lands at byte 3 + i and 61 bytes use up all 58 values; a
// larger length would index past the array. `q` is a copy, so setting the level leaves the
// caller's array alone.
QByteArray configReply(int level, int length, std::array<int, 58> q = configQ()) {
    q[1] = level;
    QByteArray reply = header(0x0A);
    for (int i = 0; reply.size() < length; ++i) reply.append(char(q[i]));
    return reply;
}

// What one level is expected to give: the reply length it needs and the fields its bytes carry. A
// field the level lacks is expected at its default, which is an empty string, -1 or 0 depending on
// the field.
struct LevelCase {
    int level;
    int length;
    const char* base;
    const char* core;
    const char* minor;
    const char* fpga;
    int serverType, playGap, multiListFlag, rotateSpeed, remote, playState, deviceRole, hotspotState, g4State;
};

// GoogleTest prints the parameter of a failing case with this operator; without it the struct
// would show as raw bytes.
std::ostream& operator<<(std::ostream& os, const LevelCase& c) { return os << "level " << c.level; }

class ConfigReaderLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ConfigReaderLevels, FieldsOfTheLevelAndItsLength) {
    const LevelCase& c = GetParam();
    const auto r = ReplyReader::deviceConfig(configReply(c.level, c.length));
    ASSERT_TRUE(r.ok());
    const DeviceConfigModel& m = r.value;
    // Always present.
    EXPECT_EQ(m.runStatus, 1);
    EXPECT_EQ(m.light, 9);
    EXPECT_EQ(m.currentPlayIndex, 258);
    EXPECT_EQ(m.timingState, 1);
    EXPECT_EQ(m.sdAvailable, 10'000'000'000LL);
    EXPECT_EQ(m.openTime, QStringLiteral("08:00:00"));
    EXPECT_EQ(m.closeTime, QStringLiteral("22:30:00"));
    EXPECT_EQ(m.angle, 270);
    EXPECT_EQ(m.volume, 7);
    EXPECT_EQ(m.breath, 1);
    EXPECT_EQ(m.autoPlay, 1);
    // By level.
    EXPECT_EQ(m.baseVersion, QLatin1String(c.base));
    EXPECT_EQ(m.coreVersion, QLatin1String(c.core));
    EXPECT_EQ(m.coreMinorVersion, QLatin1String(c.minor));
    EXPECT_EQ(m.fpgaVersion, QLatin1String(c.fpga));
    EXPECT_EQ(m.serverType, c.serverType);
    EXPECT_EQ(m.playGap, c.playGap);
    EXPECT_EQ(m.multiListFlag, c.multiListFlag);
    EXPECT_EQ(m.rotateSpeed, c.rotateSpeed);
    EXPECT_EQ(m.remote, c.remote);
    EXPECT_EQ(m.playState, c.playState);
    EXPECT_EQ(m.deviceRole, c.deviceRole);
    EXPECT_EQ(m.hotspotState, c.hotspotState);
    EXPECT_EQ(m.g4State, c.g4State);

    EXPECT_EQ(ReplyReader::deviceConfigLength(c.level), c.length);
    // One byte short of the level's length cannot be read.
    EXPECT_EQ(ReplyReader::deviceConfig(configReply(c.level, c.length - 1)).status, ReadStatus::unreadable);
}

// The rows follow the growth of the reply: level 12 adds two bytes to level 11 and with them the
// fpga version. Levels 18, 21 and 23 lengthen the reply without changing a checked field, while 9,
// 11, 16 and 20 equal the row before them. Level 40 reads like level 25.
INSTANTIATE_TEST_SUITE_P(
    Levels, ConfigReaderLevels,
    ::testing::Values(LevelCase{6, 42, "", "", "", "", -1, -1, -1, 0, -1, -1, 0, 0, 0},
                      LevelCase{9, 42, "", "", "", "", -1, -1, -1, 0, -1, -1, 0, 0, 0},
                      LevelCase{10, 46, "2.7", "3.14", "14", "", -1, -1, -1, 0, -1, -1, 0, 0, 0},
                      LevelCase{11, 46, "2.7", "3.14", "14", "", -1, -1, -1, 0, -1, -1, 0, 0, 0},
                      LevelCase{12, 48, "2.7", "3.14", "14", "5.1", -1, -1, -1, 0, -1, -1, 0, 0, 0},
                      LevelCase{13, 49, "2.7", "3.14", "14", "5.1", 2, -1, -1, 0, -1, -1, 0, 0, 0},
                      LevelCase{14, 50, "2.7", "3.14", "14", "5.1", 2, 4, -1, 0, -1, -1, 0, 0, 0},
                      LevelCase{15, 51, "2.7", "3.14", "14", "5.1", 2, 4, 0, 0, -1, -1, 0, 0, 0},
                      LevelCase{16, 51, "2.7", "3.14", "14", "5.1", 2, 4, 0, 0, -1, -1, 0, 0, 0},
                      LevelCase{17, 53, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, -1, 0, 0, 0},
                      LevelCase{18, 54, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, -1, 0, 0, 0},
                      LevelCase{19, 55, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, 3, 0, 0, 0},
                      LevelCase{20, 55, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, 3, 0, 0, 0},
                      LevelCase{21, 57, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, 3, 0, 0, 0},
                      LevelCase{22, 58, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, 3, 1, 0, 0},
                      LevelCase{23, 59, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, 3, 1, 0, 0},
                      LevelCase{24, 60, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, 3, 1, 2, 0},
                      LevelCase{25, 61, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, 3, 1, 2, 1},
                      LevelCase{40, 61, "2.7", "3.14", "14", "5.1", 2, 4, 0, 1, 0, 3, 1, 2, 1}));

TEST(ConfigReader, SpecialValues) {
    auto q = configQ();
    q[3] = 0x03;
    q[4] = 0xE8;  // 1000: nothing playing
    q[48] = 255;  // unknown speed
    const auto r = ReplyReader::deviceConfig(configReply(25, 61, q));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.currentPlayIndex, -1);
    EXPECT_EQ(r.value.rotateSpeed, 0);

    q = configQ();
    q[16] = 4;  // a stop text shorter than 5: neither text is reported
    // The reply still reads as ok and only the times are left out, although the start text has its
    // full eight bytes.
    const auto noTimes = ReplyReader::deviceConfig(configReply(6, 42, q));
    ASSERT_TRUE(noTimes.ok());
    EXPECT_EQ(noTimes.value.openTime, QString());
    EXPECT_EQ(noTimes.value.closeTime, QString());
}

TEST(ConfigReader, ShortOrBrokenReplies) {
    EXPECT_EQ(ReplyReader::deviceConfig(header(0x0A)).status, ReadStatus::tooShort);
    EXPECT_EQ(ReplyReader::deviceConfig(header(0x0A) + bytes({1})).status, ReadStatus::unreadable);  // no level byte
    EXPECT_EQ(ReplyReader::deviceConfig(configReply(25, 50)).status, ReadStatus::unreadable);

    auto q = configQ();
    // Two texts of 12 bytes fill Q[17] to Q[40], reply bytes 20 to 43. A reply of 42 bytes ends
    // inside the second text; 44 bytes hold both exactly.
    q[15] = 12;
    q[16] = 12;  // texts that run past a 42-byte reply
    // Q[37] now lies inside a text. Left at 0xEE it would make that text invalid UTF-8, and the
    // 44-byte reply would fail as well.
    q[37] = ' ';
    EXPECT_EQ(ReplyReader::deviceConfig(configReply(6, 42, q)).status, ReadStatus::unreadable);
    EXPECT_TRUE(ReplyReader::deviceConfig(configReply(6, 44, q)).ok());

    q = configQ();
    q[17] = 0xFF;  // not UTF-8
    EXPECT_EQ(ReplyReader::deviceConfig(configReply(25, 61, q)).status, ReadStatus::unreadable);
}

// ---- 0x2E masks ----

QByteArray maskReply(std::array<int, 23> p) {
    // One byte lies between the head and the values, so P[i] is reply byte 4 + i.
    QByteArray reply = header(0x2E) + bytes({0});
    for (int v : p) reply.append(char(v));
    return reply;
}

// The first two values are offsets raised by 128: 200 reads as 72 and 28 as -100. P[3] is a flag,
// so 5 is reported as 1. From P[4] on, all but P[6] are pairs with the high byte first, such as
// 0x07, 0xD0 for 2000.
std::array<int, 23> maskP() {
    return {200, 28, 2, 5, 0x01, 0x2C, 40, 0x07, 0xD0, 0x01, 0xF4, 0x02, 0x00,
            0x03, 0xFF, 0x04, 0x00, 0x01, 0x68, 0x06, 0x00, 0x02, 0x58};
}

TEST(MaskReader, GoldenReply) {
    const auto r = ReplyReader::maskConfig(maskReply(maskP()));
    ASSERT_TRUE(r.ok());
    const DeviceMaskConfigModel expected{72, -100, 2, 1, 300, 40, 2000, 500, 512, 1023, 1024, 360, 1536, 600};
    EXPECT_EQ(r.value, expected);
}

// A bad value does not fail the reply; its field alone gets a default. For angles that is 0 at the
// right and top, 512 at the left and 1024 at the bottom. The right range wraps past zero: 512 and
// 2000 are kept, while 600 and 1535 become 0. Distances outside 360 to 1023 become 360.
TEST(MaskReader, OutOfRangeValuesAreReplaced) {
    struct Case {
        const char* what;
        int at;    // P index of the value (two bytes from here for 16-bit values)
        int value;
        bool wide;
        int DeviceMaskConfigModel::*field;
        int expected;
    };
    const Case cases[] = {
        {"mask mode 4", 2, 4, false, &DeviceMaskConfigModel::maskMode, 0},
        {"inner diameter 361", 4, 361, true, &DeviceMaskConfigModel::innerDiameterLength, 0},
        {"right angle 600", 7, 600, true, &DeviceMaskConfigModel::rightMaskAngle, 0},
        {"right angle 512", 7, 512, true, &DeviceMaskConfigModel::rightMaskAngle, 512},
        {"right angle 1535", 7, 1535, true, &DeviceMaskConfigModel::rightMaskAngle, 0},
        {"right angle 2048", 7, 2048, true, &DeviceMaskConfigModel::rightMaskAngle, 0},
        {"right distance 1024", 9, 1024, true, &DeviceMaskConfigModel::rightMaskDistance, 360},
        {"top angle 1025", 11, 1025, true, &DeviceMaskConfigModel::topMaskAngle, 0},
        {"top distance 359", 13, 359, true, &DeviceMaskConfigModel::topMaskDistance, 360},
        {"left angle 300", 15, 300, true, &DeviceMaskConfigModel::leftMaskAngle, 512},
        {"left angle 1537", 15, 1537, true, &DeviceMaskConfigModel::leftMaskAngle, 512},
        {"left distance 2000", 17, 2000, true, &DeviceMaskConfigModel::leftMaskDistance, 360},
        {"bottom angle 1023", 19, 1023, true, &DeviceMaskConfigModel::bottomMaskAngle, 1024},
        {"bottom angle 2047", 19, 2047, true, &DeviceMaskConfigModel::bottomMaskAngle, 2047},
        {"bottom distance 1023", 21, 1023, true, &DeviceMaskConfigModel::bottomMaskDistance, 1023},
        {"pure white 0", 3, 0, false, &DeviceMaskConfigModel::pureWhiteBg, 0},
        {"offset 0", 0, 0, false, &DeviceMaskConfigModel::moveX, -128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = maskP();
        if (c.wide) {
            p[c.at] = c.value >> 8;
            p[c.at + 1] = c.value & 0xFF;
        } else {
            p[c.at] = c.value;
        }
        const auto r = ReplyReader::maskConfig(maskReply(p));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value.*c.field, c.expected);
    }
}

// A whole reply is 3 bytes of head, 1 between and 23 of values, 27 in all. Four bytes hold no
// value yet and are tooShort; with 5 or 26 the values have begun but are incomplete, which is
// unreadable.
TEST(MaskReader, Lengths) {
    const QByteArray full = maskReply(maskP());
    EXPECT_EQ(ReplyReader::maskConfig(full.left(4)).status, ReadStatus::tooShort);
    EXPECT_EQ(ReplyReader::maskConfig(full.left(5)).status, ReadStatus::unreadable);
    EXPECT_EQ(ReplyReader::maskConfig(full.left(26)).status, ReadStatus::unreadable);
    EXPECT_TRUE(ReplyReader::maskConfig(full.left(27)).ok());
}

// ---- 0x2F Bluetooth ----

QByteArray bluetoothReply(const QByteArray& json) {
    return header(0x2F) + bytes({0, 0, 0, int(json.size() & 0xFF)}) + json;
}

TEST(BluetoothReader, JsonArrayOfNameAndAddress) {
    const auto r = ReplyReader::bluetoothList(bluetoothReply(
        QString(R"([{"name":"Speaker","address":"AA:BB:CC:DD:EE:FF"},{"name":"耳机","address":"11:22"}])").toUtf8()));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value.size(), 2);
    EXPECT_EQ(r.value.at(0), (BluetoothDeviceModel{"Speaker", "AA:BB:CC:DD:EE:FF"}));
    EXPECT_EQ(r.value.at(1), (BluetoothDeviceModel{"耳机", "11:22"}));
}

TEST(BluetoothReader, EmptyShortAndBroken) {
    EXPECT_TRUE(ReplyReader::bluetoothList(header(0x2F) + bytes({0, 0, 0, 0})).value.isEmpty());
    EXPECT_TRUE(ReplyReader::bluetoothList(header(0x2F) + bytes({0, 0, 0, 0})).ok());
    EXPECT_TRUE(ReplyReader::bluetoothList(bluetoothReply("[]")).ok());
    EXPECT_EQ(ReplyReader::bluetoothList(header(0x2F)).status, ReadStatus::tooShort);
    struct Case {
        const char* what;
        QByteArray reply;
    };
    // One malformed element makes the whole reply unreadable, not just that entry. The first two
    // labels count the head as well: the bare three-byte head is tooShort, while 4 and 6 bytes are
    // already unreadable.
    const Case unreadable[] = {
        {"4 bytes", header(0x2F) + bytes({0})},
        {"6 bytes", header(0x2F) + bytes({0, 0, 0})},
        {"object, not array", bluetoothReply(R"({"name":"a","address":"b"})")},
        {"missing address", bluetoothReply(R"([{"name":"a"}])")},
        {"name not text", bluetoothReply(R"([{"name":1,"address":"b"}])")},
        {"element not object", bluetoothReply(R"(["a"])")},
        {"cut JSON", bluetoothReply(R"([{"name":"a","address":)")},
        {"garbage after", bluetoothReply(R"([] x)")},
        {"not UTF-8", bluetoothReply(QByteArray("[\"\xC3\x28\"]"))},
    };
    for (const Case& c : unreadable) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReplyReader::bluetoothList(c.reply).status, ReadStatus::unreadable);
    }
}

}  // namespace

#include "socket/transfer_frames.h"

#include <gtest/gtest.h>

#include <QList>
#include <QtEndian>
#include <random>

using namespace TransferFrames;

namespace {
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
}  // namespace

TEST(UploadHeader, GoldenBytes) {
    struct Case { QString name; qint64 dataLength; QByteArray header; };
    // The first length counts both 8-byte length fields, the name and the data, but not the
    // leading 01 byte. For a.mp4 with 10 bytes that is 16 + 5 + 10 = 31, or 1F, and the whole
    // message is one byte longer.
    const Case cases[] = {
        {"a.mp4", 10, hex("01 000000000000001F 0000000000000005") + "a.mp4"},
        {"", 0, hex("01 0000000000000010 0000000000000000")},
        {"list", 0, hex("01 0000000000000014 0000000000000004") + "list"},
        // L counts the UTF-8 bytes: é is two of them.
        {QString::fromUtf8("é.mp4"), 1, hex("01 0000000000000017 0000000000000006") + QByteArray("\xC3\xA9.mp4")},
        // Lengths past 32 bits: 5 GiB of data.
        {"v", 5LL << 30, hex("01 0000000140000011 0000000000000001") + "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(uploadHeader(c.name, c.dataLength).toHex(' '), c.header.toHex(' '));
    }
    // The whole 32-byte message for a.mp4 with 10 bytes.
    const QByteArray data = "0123456789";
    EXPECT_EQ((uploadHeader("a.mp4", 10) + data).toHex(' '),
              hex("01 00 00 00 00 00 00 00 1F 00 00 00 00 00 00 00 05 61 2E 6D 70 34 30 31 32 33 34 35 36 37 38 39")
                  .toHex(' '));
}

// The share of the file the display has taken; the header counts for nothing, and
// 100 needs the whole message.
TEST(UploadProgress, ShareOfTheFileTaken) {
    struct Case { qint64 taken; qint64 header; qint64 data; int expected; };
    const Case cases[] = {
        {0, 25, 1000, 0},     {24, 25, 1000, 0},    {25, 25, 1000, 0},   {35, 25, 1000, 1},
        {524, 25, 1000, 49},  {1024, 25, 1000, 99}, {1025, 25, 1000, 100}, {5000, 25, 1000, 100},
        // An empty file: 0 until the header is taken.
        {0, 25, 0, 0},        {24, 25, 0, 0},       {25, 25, 0, 100},
        // Past 32 bits.
        {25 + (5LL << 30) - 1, 25, 5LL << 30, 99},  {25 + (5LL << 29), 25, 5LL << 30, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken);
        EXPECT_EQ(uploadProgress(c.taken, c.header, c.data), c.expected);
    }
}

TEST(Percent, TruncatesAndStaysInRange) {
    struct Case { qint64 part; qint64 whole; int expected; };
    // Results are cut off, not rounded, so 100 appears only when the part reaches the whole. A
    // whole of 0 counts as complete and a negative part as 0. The last row rules out both a plain
    // part * 100, which overflows 64 bits at 2^62, and double arithmetic, which would round the
    // quotient up to 1.
    const Case cases[] = {
        {0, 8, 0},       {600000, 1000000, 60}, {999999, 1000000, 99}, {7, 7, 100},
        {12, 7, 100},    {5, 0, 100},           {-1, 10, 0},
        {(1LL << 40) - 1, 1LL << 40, 99},       {(1LL << 62), (1LL << 62) + 1, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + "/" + std::to_string(c.whole));
        EXPECT_EQ(percent(c.part, c.whole), c.expected);
    }
}

TEST(DownloadRequest, CountThenIndexBytes) {
    struct Case { QList<int> indexes; std::optional<QByteArray> bytes; };
    QList<int> many;
    for (int i = 0; i < 255; ++i) many.append(i);
    // The count travels in one byte, so 255 indexes are the most a request can hold and a 256th
    // makes it fail. Each index also has to fit a byte: 255 is accepted, while 256 and -1 are not.
    QList<int> tooMany = many;
    tooMany.append(0);
    const Case cases[] = {
        {{2, 5}, hex("02 02 05")}, {{0}, hex("01 00")},  {{255, 7}, hex("02 FF 07")},
        {{256}, std::nullopt},     {{-1}, std::nullopt}, {{}, std::nullopt},
        {tooMany, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.indexes.size()));
        const auto got = downloadRequest(c.indexes);
        // This has to be an assertion that stops the test, because the block below dereferences
        // both optionals after testing only one.
        ASSERT_EQ(got.has_value(), c.bytes.has_value());
        if (got) {
            EXPECT_EQ(got->toHex(' '), c.bytes->toHex(' '));
        }
    }
    const auto full = downloadRequest(many);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), 256);
    EXPECT_EQ(quint8(full->at(0)), 255);
    EXPECT_EQ(downloadNextRequest(2), hex("02"));
}

namespace {
// Writes both length fields as given, big-endian and four bytes each, without checking them
// against the real sizes. That lets the cases below announce lengths that contradict the content.
QByteArray message(quint32 total, qint32 nameLength, const QByteArray& name, const QByteArray& data) {
    QByteArray out(8, 0);
    qToBigEndian(total, out.data());
    qToBigEndian(nameLength, out.data() + 4);
    return out + name + data;
}
// The well-formed variant: the total includes its own two fields, so a 5-byte name with 11 bytes
// of data announces 24.
QByteArray message(const QByteArray& name, const QByteArray& data) {
    return message(quint32(8 + name.size() + data.size()), qint32(name.size()), name, data);
}

struct ReadResult {
    QByteArray data;
    std::optional<QString> name;
    bool whole = false;
    bool malformed = false;
    qint64 extra = 0;
    int progress = 0;
    int nameReadyCount = 0;
};

// Feeds `bytes` in pieces of the given sizes (the last one repeats).
ReadResult read(const QByteArray& bytes, const std::vector<int>& pieces) {
    DownloadMessageReader reader;
    ReadResult r;
    qint64 pos = 0;
    size_t i = 0;
    while (pos < bytes.size()) {
        // Pieces of {3, 5, 2} become 3, 5, 2, 2 and so on, with the last one clipped to what is
        // left.
        const qint64 n = std::min<qint64>(pieces[std::min(i, pieces.size() - 1)], bytes.size() - pos);
        ++i;
        const auto step = reader.feed(QByteArrayView(bytes).sliced(pos, n));
        if (step.nameReady) ++r.nameReadyCount;
        // The data is copied out at once, before the next feed.
        r.data.append(step.data.toByteArray());
        pos += n;
    }
    r.name = reader.name();
    r.whole = reader.whole();
    r.malformed = reader.malformed();
    r.extra = reader.extraBytes();
    r.progress = reader.progress();
    return r;
}
}  // namespace

TEST(DownloadMessageReader, MessagesWholeOrMalformedInAnySplit) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool whole;
        bool malformed;
        std::optional<QString> name;
        QByteArray data;
        qint64 extra;
        int progress;
    };
    const QByteArray hello = "hello world";
    // A malformed message still becomes whole: the reader counts up to the announced total and
    // hands out neither name nor data. Bytes beyond the total are only counted, as with the 8 of
    // TRAILING. In the half case 8 + 3 + 489 = 500 of 1000 bytes have arrived, hence 50.
    const Case cases[] = {
        {"plain", message("a.mp4", hello), true, false, "a.mp4", hello, 0, 100},
        {"empty name", message("", hello), true, false, "", hello, 0, 100},
        {"utf-8 name", message("\xE8\xA7\x86\xE9\xA2\x91.mp4", hello), true, false, QString::fromUtf8("视频.mp4"), hello, 0, 100},
        {"cut at T", message("a.mp4", hello) + "TRAILING", true, false, "a.mp4", hello, 8, 100},
        {"hostile name is the saver's concern", message("../x", hello), true, false, "../x", hello, 0, 100},
        {"half of it", message(1000, 3, "abc", QByteArray(489, 'x')), false, false, "abc", QByteArray(489, 'x'), 0, 50},
        {"T below the header", message(6, 0, "", "") .left(6), true, true, std::nullopt, "", 0, 100},
        {"T of 2", message(2, 0, "", "").left(4) + "zz", true, true, std::nullopt, "", 2, 100},
        {"negative L", message(20, -1, "", QByteArray(12, 'x')), true, true, std::nullopt, "", 0, 100},
        {"L past T", message(12, 9, "abcd", ""), true, true, std::nullopt, "", 0, 100},
        {"no file bytes", message(13, 5, "a.mp4", ""), true, true, std::nullopt, "", 0, 100},
        {"name not UTF-8", message("\xFF\xFE", hello), true, true, std::nullopt, "", 0, 100},
        {"name too long", message(QByteArray(5000, 'n'), hello), true, true, std::nullopt, "", 0, 100},
        {"only the length", message(100, 0, "", "").left(4), false, false, std::nullopt, "", 0, 4},
    };
    for (const Case& c : cases) {
        // The splits are everything at once, single bytes, cuts inside the first length field, and
        // a first piece that ends one byte past the two lengths.
        for (const auto& pieces : std::vector<std::vector<int>>{{1 << 20}, {1}, {3, 5, 2}, {9, 1000}}) {
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + testing::PrintToString(pieces));
            const ReadResult r = read(c.bytes, pieces);
            EXPECT_EQ(r.whole, c.whole);
            EXPECT_EQ(r.malformed, c.malformed);
            EXPECT_EQ(r.name, c.name);
            EXPECT_EQ(r.data, c.data);
            EXPECT_EQ(r.extra, c.extra);
            EXPECT_EQ(r.progress, c.progress);
            // The name is announced in exactly one step, even when it is empty, and not at all if
            // it was never accepted.
            EXPECT_EQ(r.nameReadyCount, c.name ? 1 : 0);
        }
    }
}

TEST(DownloadMessageReader, LengthsAreUnsignedAndProgressFollowsThem) {
    DownloadMessageReader reader;
    // Until the total is known, the reader expects just the two 4-byte length fields.
    EXPECT_EQ(reader.expectedLength(), 8);
    EXPECT_EQ(reader.progress(), 0);
    // 1,000,000 announced, 600,000 in: 60 %.
    const QByteArray head = message(1000000, 7, "big.mp4", "");
    reader.feed(head);
    reader.feed(QByteArray(600000 - head.size(), 'd'));
    EXPECT_EQ(reader.expectedLength(), 1000000);
    EXPECT_EQ(reader.progress(), 60);
    EXPECT_FALSE(reader.whole());
    // The 15 bytes taken off are the two length fields and the 7-byte name.
    EXPECT_EQ(reader.dataLength(), 1000000 - 15);

    // T with its top bit set is a length, not a negative number.
    DownloadMessageReader huge;
    // Read as a signed 32-bit number this total would be -16, which would fall below the header
    // size and count as malformed.
    huge.feed(message(0xFFFFFFF0u, 1, "h", ""));
    EXPECT_EQ(huge.expectedLength(), qint64(0xFFFFFFF0u));
    EXPECT_FALSE(huge.malformed());
    EXPECT_EQ(huge.dataLength(), qint64(0xFFFFFFF0u) - 9);
}

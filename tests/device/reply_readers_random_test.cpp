// Random replies through every reader: no reader may crash or read past a reply,
// and each gives one stable answer. The sanitizer build (bounds assertions, ASan,
// UBSan) is where a read past the end shows.
#include "device/device_protocol.h"
#include "device/reply_readers.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Reader = std::function<ReadStatus(const QByteArray&)>;

// One reader with the code its replies carry and the size below which it must answer tooShort.
struct ReaderCase {
    const char* name;
    quint8 code;
    int guard;  // shorter replies are tooShort; 0: no guard
    Reader read;
};

// The readers return results with different value types. Keeping just the status gives them one
// signature, so a single table can hold them.
template <class F>
Reader statusOf(F f) {
    return [f](const QByteArray& reply) { return f(reply).status; };
}

const std::vector<ReaderCase>& readers() {
    static const std::vector<ReaderCase> all{
        {"playList", 0x0B, 7, statusOf(ReplyReader::playList)},
        {"videoList", 0x0B, 7, statusOf(ReplyReader::videoList)},
        {"multiPlayList", 0x0B, 7, statusOf(ReplyReader::multiPlayList)},
        {"currentPlayListIndex", 0x0C, 0, statusOf(ReplyReader::currentPlayListIndex)},
        {"currentPlayListName", 0x0C, 0, statusOf(ReplyReader::currentPlayListName)},
        {"deviceConfig", 0x0A, 4, statusOf(ReplyReader::deviceConfig)},
        {"maskConfig", 0x2E, 5, statusOf(ReplyReader::maskConfig)},
        {"bluetoothList", 0x2F, 4, statusOf(ReplyReader::bluetoothList)},
    };
    return all;
}

// Mostly plausible replies: the right code, small lengths, level bytes and text.
QByteArray randomReply(std::mt19937& rng, quint8 code) {
    std::uniform_int_distribution<int> byte(0, 255);
    // About one reply in four may reach 300 bytes; the others stop at 70, which still leaves room
    // for the longest configuration reply of 61 bytes.
    std::uniform_int_distribution<int> length(0, rng() % 4 == 0 ? 300 : 70);
    QByteArray reply(length(rng), '\0');
    for (char& c : reply) c = char(byte(rng));
    if (reply.size() > 2) reply[2] = char(code);
    if (code == 0x0B && reply.size() > 6 && rng() % 2) {
        // The announced length, 0 to 79, is drawn independently of the real text size, so the two
        // often disagree.
        const int n = int(rng() % 80);
        reply[3] = 0;
        reply[4] = 0;
        reply[5] = 0;
        reply[6] = char(n);
        // Twelve entries count the literal's terminating zero. The last three visible bytes form
        // one UTF-8 character, but they are drawn singly, so broken sequences are common.
        for (qsizetype i = 7; i < reply.size(); ++i) reply[i] = "ab,;.\r\n1\xE4\xB8\xAD"[rng() % 12];
    }
    if (code == 0x0A && reply.size() > 4) {
        // Byte 4 is the level. Values 0 to 31 fall on both sides of the steps between levels 10
        // and 25.
        reply[4] = char(rng() % 32);
        if (reply.size() > 19 && rng() % 2) {
            // Bytes 18 and 19 hold the lengths of the two time texts; small values let them fit
            // inside many replies.
            reply[18] = char(rng() % 12);
            reply[19] = char(rng() % 12);
        }
    }
    if (code == 0x2F && reply.size() > 7 && rng() % 2) {
        static const QByteArray json = R"([{"name":"a","address":"b"},{"name":"c","address":"d"}])";
        // The modulus is size + 1, so the cut ranges from no text at all to the whole array, which
        // is the case that parses.
        QByteArray text = json.left(rng() % (json.size() + 1));
        // The emptiness test must come first, since a modulus by size zero is undefined.
        if (!text.isEmpty() && rng() % 3 == 0) text[rng() % text.size()] = char(byte(rng));
        reply = reply.left(7) + text;
    }
    return reply;
}

TEST(ReplyReadersRandom, NoCrashAndOneStableAnswer) {
    const unsigned seed = 20240501u;
    std::mt19937 rng(seed);
    std::map<std::string, std::map<ReadStatus, int>> seen;
    for (int i = 0; i < 60000; ++i) {
        // Takes the readers in turn, which gives each of the eight 7500 replies.
        const ReaderCase& reader = readers()[size_t(i) % readers().size()];
        const QByteArray reply = randomReply(rng, reader.code);
        const ReadStatus first = reader.read(reply);
        // The copy lives in its own buffer, so an answer that depended on bytes beyond the reply
        // could differ here.
        const ReadStatus again = reader.read(QByteArray(reply.constData(), reply.size()));
        ASSERT_EQ(first, again) << "seed " << seed << " iteration " << i << " " << reader.name;
        if (reader.guard > 0) {
            // Checks both directions: a reply below the guard must be tooShort, and one at or
            // above it must not be.
            ASSERT_EQ(reply.size() < reader.guard, first == ReadStatus::tooShort)
                << "seed " << seed << " iteration " << i << " " << reader.name << " size " << reply.size();
        }
        ++seen[reader.name][first];
    }
    // The generator reaches the readers' successes, not only their refusals.
    for (const ReaderCase& reader : readers()) {
        EXPECT_GT(seen[reader.name][ReadStatus::ok], 0) << reader.name;
        EXPECT_GT(seen[reader.name][ReadStatus::unreadable], 0) << reader.name;
    }
}

// Bytes 3 to 6 are a signed length, so a negative one makes any reply of at least 7 bytes
// complete. With n = 0x7FFFFFFF the 64-bit sum 7 + n does not overflow.
TEST(ReplyReadersRandom, CompletenessRuleOnRandomLengths) {
    std::mt19937 rng(7u);
    for (int i = 0; i < 20000; ++i) {
        QByteArray reply = randomReply(rng, 0x0B);
        const bool complete = DeviceProtocol::isReplyComplete(0x0B, reply);
        if (reply.size() < 7) {
            ASSERT_FALSE(complete);
            continue;
        }
        const qint64 n = DeviceProtocol::readI32(reply, 3);
        ASSERT_EQ(complete, qint64(reply.size()) >= 7 + n);
    }
}

}  // namespace

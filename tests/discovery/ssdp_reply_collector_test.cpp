// The bounds on what one search keeps of the SSDP answers, datagram by datagram.
#include "device/discovery/ssdp_reply_collector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Padding adds a header line of its own size plus eight bytes, so "xx" lengthens the answer by 10.
// Empty padding adds no line at all.
QByteArray answer(const QByteArray& name, const QByteArray& address = "10.0.0.1", const QByteArray& padding = {}) {
    QByteArray text = "HTTP/1.1 200 OK\r\nLOCATION:" + address + "\r\nSERVER:" + name + "\r\n";
    if (!padding.isEmpty()) text += "X-PAD:" + padding + "\r\n";
    return text + "\r\n";
}

// One row of the table: the two limits, the datagrams in arrival order, and what must remain. An
// empty summary means nothing is reported, which also holds when only repeats of a kept display
// were dropped.
struct CollectorCase {
    const char* label;
    int maxDisplays;
    int maxBytes;
    std::vector<QByteArray> datagrams;
    std::vector<QByteArray> keptNames;
    QString summary;
};
// GoogleTest finds this by argument-dependent lookup and prints the label in failures instead of a
// dump of the struct's bytes.
void PrintTo(const CollectorCase& c, std::ostream* os) { *os << c.label; }

class Collector : public ::testing::TestWithParam<CollectorCase> {};

TEST_P(Collector, KeepsOneReplyPerDisplayWithinTheBounds) {
    const CollectorCase& c = GetParam();
    SsdpReplyCollector collector(c.maxDisplays, c.maxBytes);
    // As read from the socket: at most one byte over the limit, with the datagram's size.
    for (const QByteArray& d : c.datagrams)
        collector.take(QByteArrayView(d).first(qMin<qsizetype>(d.size(), c.maxBytes + 1)), d.size());
    QStringList names;
    for (const QString& reply : collector.replies()) {
        EXPECT_LE(reply.size(), c.maxBytes);
        // Skips the seven characters of "SERVER:" and reads up to the line end, so "SERVER:A"
        // yields "A".
        const qsizetype at = reply.indexOf("SERVER:") + 7;
        names << reply.mid(at, reply.indexOf("\r\n", at) - at);
    }
    QStringList expected;
    for (const QByteArray& n : c.keptNames) expected << QString::fromLatin1(n);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(collector.summary(), c.summary);
}

// Must stay above the table: objects in one source file are initialised in order of definition,
// and the table copies this padding.
const QByteArray pad60k(60000, 'p');

// Limits are tested on both sides. In the exact-size row the limit is computed from the first
// datagram, and the second is one byte longer. In the row of unusable answers six datagrams split
// into one kept and 2 + 1 + 1 + 1 left out.
const CollectorCase collectorCases[] = {
    {"one display answering every request", 4, 2048, {answer("A"), answer("A"), answer("A", "10.0.0.2")}, {"A"}, ""},
    {"arrival order kept", 4, 2048, {answer("B"), answer("A"), answer("C")}, {"B", "A", "C"}, ""},
    {"displays beyond the limit", 2, 2048, {answer("A"), answer("B"), answer("C"), answer("D")}, {"A", "B"},
     "SSDP search: kept 2; left out: 2 beyond the limit of 2 displays"},
    {"a kept display again is no display beyond the limit", 2, 2048,
     {answer("A"), answer("B"), answer("A"), answer("B")}, {"A", "B"}, ""},
    {"datagrams over the byte limit", 4, 2048, {answer("A", "10.0.0.1", pad60k), answer("B"), answer("C", "10.0.0.1", pad60k)},
     {"B"}, "SSDP search: kept 1; left out: 2 over 2048 bytes"},
    {"a datagram of exactly the byte limit is kept", 4, int(answer("A", "10.0.0.1", "xx").size()),
     {answer("A", "10.0.0.1", "xx"), answer("B", "10.0.0.1", "xxx")}, {"A"},
     QStringLiteral("SSDP search: kept 1; left out: 1 over %1 bytes").arg(answer("A", "10.0.0.1", "xx").size())},
    {"unusable answers counted by reason", 4, 2048,
     {"NOTIFY * HTTP/1.1\r\n\r\n", answer("A", "host.local"), answer("a\tb"), answer(QByteArray(65, 'n')), answer("ok"),
      answer(QByteArray(70, 'm'))},
     {"ok"},
     "SSDP search: kept 1; left out: 2 x name longer than 64 characters, 1 x name with a control character, "
     "1 x no IPv4 address, 1 x not an SSDP answer"},
    {"no displays at all", 0, 2048, {answer("A")}, {},
     "SSDP search: kept 0; left out: 1 beyond the limit of 0 displays"},
};

// GoogleTest allows only letters, digits and underscores in these names, so "arrival order kept"
// becomes "arrival_order_kept". Labels must still differ after that replacement.
INSTANTIATE_TEST_SUITE_P(Cases, Collector, ::testing::ValuesIn(collectorCases), [](const auto& info) {
    std::string out;
    for (const char* p = info.param.label; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
});

}  // namespace

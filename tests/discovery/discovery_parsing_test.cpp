// Pure parts of the display search: request bytes, SSDP replies, host list, progress,
// probe replies, the address rule, the connection budget.
#include "device/discovery/discovery_rules.h"
#include "device/discovery/ssdp_reply_parser.h"
#include "device/discovery/subnet_probe.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Test names from the case labels ("space after colon" -> "space_after_colon").
std::string nameOf(const char* label, size_t index) {
    // GoogleTest accepts only letters, digits and underscores in these names and needs them
    // unique. The index keeps labels apart that become equal once their punctuation is replaced.
    // The cast matters because std::isalnum is undefined for negative char values.
    std::string out;
    for (const char* p = label; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out + "_" + std::to_string(index);
}

TEST(DiscoveryFrames, SearchRequestIsTheExactMSearchText) {
    const QByteArray expected =
        "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 5\r\n"
        "ST: ssdp:orvanta_client\r\n\r\n";
    EXPECT_EQ(SsdpReplyParser::searchRequest(), expected);
}

TEST(DiscoveryFrames, ProbeIsCommand0x11WithDataZero) {
    EXPECT_EQ(SubnetProbe::probeFrame(), QByteArray::fromHex("0535a4110000"));
}

// `ip` and `name` are compared only when `found` is true; rejected cases leave them empty.
struct ReplyCase {
    const char* label;
    QString text;
    bool found;
    QString ip;
    QString name;
};
// GoogleTest finds this overload by argument type and prints the label in failure messages instead
// of a raw dump of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.label; }

class SsdpReplyTable : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SsdpReplyTable, ParsesOneReply) {
    const ReplyCase& c = GetParam();
    const std::optional<DeviceInfo> info = SsdpReplyParser::parseReply(c.text);
    // Must be an ASSERT: when a reply was expected and none was parsed, the test has to stop
    // before `info` is dereferenced. The return after it covers replies that were rejected as
    // expected.
    ASSERT_EQ(info.has_value(), c.found) << c.label;
    if (!info) return;
    EXPECT_EQ(info->ip, c.ip);
    EXPECT_EQ(info->wifiName, c.name);
    // The reply supplies only address and name, so the remaining fields must hold these fixed
    // values whatever the text says.
    EXPECT_EQ(info->resolution, "");
    EXPECT_EQ(info->bitRate, "");
    EXPECT_EQ(info->pixelSize, 720);
}

const ReplyCase replyCases[] = {
    {"crlf", "HTTP/1.1 200 OK\r\nLOCATION:192.168.1.20\r\nSERVER:Disp_ke51_01\r\n\r\n", true, "192.168.1.20",
     "Disp_ke51_01"},
    {"lf only", "HTTP/1.1 200 OK\nLOCATION:192.168.1.20\nSERVER:Disp_ke51_01\n\n", true, "192.168.1.20",
     "Disp_ke51_01"},
    {"space after colon: address trimmed, name as it stands",
     "HTTP/1.1 200 OK\r\nLOCATION: 10.0.0.7 \r\nSERVER: Disp\r\n\r\n", true, "10.0.0.7", " Disp"},
    {"later headers win", "HTTP/1.1 200 OK\r\nLOCATION:10.0.0.1\r\nSERVER:a\r\nLOCATION:10.0.0.2\r\nSERVER:b\r\n",
     true, "10.0.0.2", "b"},
    {"other headers ignored", "HTTP/1.1 200 OK\r\nCACHE-CONTROL:max-age=1800\r\nLOCATION:10.0.0.3\r\nSERVER:x\r\n",
     true, "10.0.0.3", "x"},
    {"status line with more after it", "HTTP/1.1 200 OK extra\r\nLOCATION:10.0.0.3\r\nSERVER:x\r\n", true,
     "10.0.0.3", "x"},
    {"latin-1 name kept", QString::fromLatin1("HTTP/1.1 200 OK\r\nLOCATION:10.0.0.3\r\nSERVER:caf\xe9\r\n"), true,
     "10.0.0.3", QString::fromUtf8("café")},
    {"missing location", "HTTP/1.1 200 OK\r\nSERVER:Disp\r\n\r\n", false, "", ""},
    {"empty location", "HTTP/1.1 200 OK\r\nLOCATION:\r\nSERVER:Disp\r\n\r\n", false, "", ""},
    {"location is a url", "HTTP/1.1 200 OK\r\nLOCATION:http://10.0.0.3:80/d.xml\r\nSERVER:Disp\r\n", false, "", ""},
    {"location is a host name", "HTTP/1.1 200 OK\r\nLOCATION:display.local\r\nSERVER:Disp\r\n", false, "", ""},
    {"location out of range", "HTTP/1.1 200 OK\r\nLOCATION:10.0.0.256\r\nSERVER:Disp\r\n", false, "", ""},
    {"lower-case header names", "HTTP/1.1 200 OK\r\nlocation:10.0.0.3\r\nserver:Disp\r\n", false, "", ""},
    {"missing server", "HTTP/1.1 200 OK\r\nLOCATION:10.0.0.3\r\n\r\n", false, "", ""},
    {"name with comma", "HTTP/1.1 200 OK\r\nLOCATION:10.0.0.3\r\nSERVER:a,b\r\n", false, "", ""},
    {"name with control character", "HTTP/1.1 200 OK\r\nLOCATION:10.0.0.3\r\nSERVER:a\tb\r\n", false, "", ""},
    {"mixed line ends leave a line break in the name",
     "HTTP/1.1 200 OK\r\nLOCATION:10.0.0.3\r\nSERVER:a\nX:1\r\n", false, "", ""},
    {"not found status", "HTTP/1.1 404 Not Found\r\nLOCATION:10.0.0.3\r\nSERVER:Disp\r\n", false, "", ""},
    {"notify instead of reply", "NOTIFY * HTTP/1.1\r\nLOCATION:10.0.0.3\r\nSERVER:Disp\r\n", false, "", ""},
    {"status in lower case", "http/1.1 200 ok\r\nLOCATION:10.0.0.3\r\nSERVER:Disp\r\n", false, "", ""},
    {"leading blank line", "\r\nHTTP/1.1 200 OK\r\nLOCATION:10.0.0.3\r\nSERVER:Disp\r\n", false, "", ""},
    {"empty", "", false, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, SsdpReplyTable, ::testing::ValuesIn(replyCases),
                         [](const auto& info) { return nameOf(info.param.label, info.index); });

TEST(SsdpReplies, FirstReplyOfANameWinsAndOrderIsKept) {
    QList<DeviceInfo> list;
    SsdpReplyParser::appendReplies(
        {
            "HTTP/1.1 200 OK\r\nLOCATION:10.0.0.1\r\nSERVER:b\r\n",
            "HTTP/1.1 404 Not Found\r\nLOCATION:10.0.0.9\r\nSERVER:c\r\n",
            "HTTP/1.1 200 OK\r\nLOCATION:10.0.0.2\r\nSERVER:a\r\n",
            "HTTP/1.1 200 OK\r\nLOCATION:10.0.0.3\r\nSERVER:b\r\n",
        },
        list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].wifiName, "b");
    EXPECT_EQ(list[0].ip, "10.0.0.1");
    EXPECT_EQ(list[1].wifiName, "a");
}

TEST(SsdpReplies, NamesAlreadyListedAreSkipped) {
    QList<DeviceInfo> list;
    DeviceInfo known;
    known.wifiName = "a";
    known.ip = "10.9.9.9";
    list << known;
    SsdpReplyParser::appendReplies({"HTTP/1.1 200 OK\r\nLOCATION:10.0.0.2\r\nSERVER:a\r\n"}, list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].ip, "10.9.9.9");
}

// The last number runs from 0 to 255, which is 256 addresses; leaving out the computer's own gives
// 255. The .0 and .255 addresses are deliberately part of the list.
TEST(SubnetHosts, AllOtherAddressesOfTheSlash24) {
    const QStringList hosts = SubnetProbe::hostList("192.168.1.37");
    ASSERT_EQ(hosts.size(), 255);
    EXPECT_EQ(hosts.front(), "192.168.1.0");
    EXPECT_EQ(hosts.back(), "192.168.1.255");
    EXPECT_FALSE(hosts.contains("192.168.1.37"));
    EXPECT_TRUE(hosts.contains("192.168.1.36"));
    EXPECT_TRUE(hosts.contains("192.168.1.38"));
    // removeDuplicates() edits the list in place and returns how many entries it removed, hence
    // the copy and the expected 0.
    QStringList unique = hosts;
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

// With .0 or .255 as its own address the computer sits at an end of the range, where an off-by-one
// in the exclusion would show as a wrong size or as its own address in the list.
TEST(SubnetHosts, EdgeAddressesOfTheComputer) {
    for (const char* own : {"10.1.2.0", "10.1.2.255", "127.0.0.1"}) {
        const QStringList hosts = SubnetProbe::hostList(own);
        EXPECT_EQ(hosts.size(), 255) << own;
        EXPECT_FALSE(hosts.contains(own)) << own;
    }
}

// An address that is not strictly dotted IPv4 gives an empty list rather than a guessed subnet.
// Surrounding spaces, leading zeros, signs and IPv6 are all refused.
TEST(SubnetHosts, NoHostsWithoutAUsableAddress) {
    for (const char* own : {"", "wifi", "192.168.1", "192.168.1.300", " 192.168.1.2", "192.168.1.2.3", "::1",
                            "192.168.01.2", "192.168.1.-1"})
        EXPECT_TRUE(SubnetProbe::hostList(own).isEmpty()) << own;
}

// 1 of 255 is 0.39 percent and gives 1, 3 of 255 is 1.18 and gives 2, while 128 of 256 is exactly
// 50 and stays there. Because of the rounding, 254 of 255 (99.6) already reads 100, so 100 percent
// does not prove that the last host has finished.
TEST(ScanProgress, FinishedHostsInPercentRoundedUp) {
    struct Case { int finished, total, percent; };
    const Case cases[] = {{0, 255, 0}, {1, 255, 1}, {2, 255, 1}, {3, 255, 2}, {127, 255, 50},
                          {128, 255, 51}, {254, 255, 100}, {255, 255, 100}, {1, 256, 1}, {128, 256, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(SubnetProbe::progressPercent(c.finished, c.total), c.percent) << c.finished << "/" << c.total;
}

// `name` is filled only for the state S::name; the incomplete and rejected cases expect it empty.
struct ProbeCase {
    const char* label;
    QByteArray bytes;
    SubnetProbe::ReplyState state;
    QString name;
};
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.label; }

class ProbeReplyTable : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeReplyTable, JudgesEverythingReceived) {
    const ProbeCase& c = GetParam();
    // The parser gets everything received so far, not just the newest piece. That is why a short
    // reply is incomplete, meaning more bytes could still finish it, whereas rejected is a verdict
    // on a name that has fully arrived.
    const SubnetProbe::ProbeReply reply = SubnetProbe::parseReply(c.bytes);
    EXPECT_EQ(reply.state, c.state) << c.label;
    EXPECT_EQ(reply.name, c.name) << c.label;
}

using S = SubnetProbe::ReplyState;
// The fourth byte announces the name's length in bytes, not characters: 06 covers two Chinese
// characters of three bytes each. With 02 before "abcdef" the name is "ab", and with 08 before
// "abc" the reply is incomplete. The case with a nul passes an explicit size of 3, since a plain C
// string would end at the nul.
const ProbeCase probeCases[] = {
    {"four-byte name", QByteArray::fromHex("0535a404") + "Ab_1", S::name, "Ab_1"},
    {"header bytes not read", QByteArray::fromHex("ffffff03") + "xyz", S::name, "xyz"},
    {"utf-8 name", QByteArray::fromHex("0535a406") + "显示", S::name, QString::fromUtf8("显示")},
    {"bytes after the name ignored", QByteArray::fromHex("0535a402") + "abcdef", S::name, "ab"},
    {"64-character name", QByteArray::fromHex("0535a440") + QByteArray(64, 'n'), S::name, QString(64, 'n')},
    {"255-byte name, longer than a display name", QByteArray::fromHex("0535a4ff") + QByteArray(255, 'n'), S::rejected,
     ""},
    {"nothing yet", QByteArray(), S::incomplete, ""},
    {"header only in part", QByteArray::fromHex("0535a4"), S::incomplete, ""},
    {"shorter than announced", QByteArray::fromHex("0535a408") + "abc", S::incomplete, ""},
    {"empty name", QByteArray::fromHex("0535a400"), S::rejected, ""},
    {"malformed utf-8", QByteArray::fromHex("0535a403") + QByteArray::fromHex("61ff62"), S::rejected, ""},
    {"overlong utf-8", QByteArray::fromHex("0535a402c080"), S::rejected, ""},
    {"cut utf-8 sequence", QByteArray::fromHex("0535a402") + QByteArray::fromHex("61e6"), S::rejected, ""},
    {"comma in name", QByteArray::fromHex("0535a403") + "a,b", S::rejected, ""},
    {"line break in name", QByteArray::fromHex("0535a403") + "a\nb", S::rejected, ""},
    {"nul in name", QByteArray::fromHex("0535a403") + QByteArray("a\0b", 3), S::rejected, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProbeReplyTable, ::testing::ValuesIn(probeCases),
                         [](const auto& info) { return nameOf(info.param.label, info.index); });

TEST(DiscoveryRules, Addresses) {
    for (const char* ok : {"0.0.0.0", "192.168.1.37", "255.255.255.255", "10.0.0.1"})
        EXPECT_TRUE(DiscoveryRules::isIPv4(ok)) << ok;
    // The last entry begins with a full-width digit one, which a test for Unicode digits would
    // accept; only ASCII digits may count. It is also why the strings go through fromUtf8.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "1.2.3.256", "01.2.3.4", "1.2.3.4 ", "a.b.c.d", "1..3.4",
                            "1.2.3.+4", "１.2.3.4"})
        EXPECT_FALSE(DiscoveryRules::isIPv4(QString::fromUtf8(bad))) << bad;
}

TEST(ProbeConnectionBudget, AllAtOnceWhenTheLimitAllows) {
    // The arguments are connections wanted, descriptors already open, soft limit and hard limit. A
    // raiseSoftLimitTo of 0 means the soft limit can stay as it is.
    const auto b = SubnetProbe::connectionBudget(255, 40, 1024, 4096);
    EXPECT_EQ(b.maxOpen, 255);
    EXPECT_EQ(b.raiseSoftLimitTo, 0);
    EXPECT_EQ(SubnetProbe::connectionBudget(255, 40, SubnetProbe::unlimitedFiles, SubnetProbe::unlimitedFiles).maxOpen,
              255);
}

TEST(ProbeConnectionBudget, RaisesTheSoftLimitBeforeBounding) {
    // A typical desktop soft limit of 256 with a higher hard limit.
    const auto b = SubnetProbe::connectionBudget(255, 40, 256, 10240);
    EXPECT_EQ(b.maxOpen, 255);
    EXPECT_EQ(b.raiseSoftLimitTo, 40 + 255 + SubnetProbe::reservedFiles);
    const auto u = SubnetProbe::connectionBudget(255, 40, 256, SubnetProbe::unlimitedFiles);
    EXPECT_EQ(u.maxOpen, 255);
    EXPECT_EQ(u.raiseSoftLimitTo, 40 + 255 + SubnetProbe::reservedFiles);
}

TEST(ProbeConnectionBudget, BoundsWhenTheHardLimitIsTooLow) {
    // Soft and hard limits are equal, so nothing can be raised and the connections must share what
    // is left: 256 less 40 open descriptors and the reserve.
    const auto b = SubnetProbe::connectionBudget(255, 40, 256, 256);
    EXPECT_EQ(b.raiseSoftLimitTo, 0);
    EXPECT_EQ(b.maxOpen, 256 - 40 - SubnetProbe::reservedFiles);
    // Here both measures apply: the soft limit goes from 128 up to the hard limit of 300, and
    // since that still falls short, the number of connections is cut as well.
    const auto r = SubnetProbe::connectionBudget(255, 40, 128, 300);
    EXPECT_EQ(r.raiseSoftLimitTo, 300);
    EXPECT_EQ(r.maxOpen, 300 - 40 - SubnetProbe::reservedFiles);
    // Never below one connection at a time.
    EXPECT_EQ(SubnetProbe::connectionBudget(255, 200, 210, 210).maxOpen, 1);
}

}  // namespace

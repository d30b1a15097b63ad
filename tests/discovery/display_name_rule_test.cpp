// One display-name rule wherever a name comes in: an SSDP reply, a probe reply and the
// known-devices file each keep or leave out the same names, and say why in the log.
#include "device/discovery/display_name_rule.h"
#include "device/discovery/ssdp_reply_parser.h"
#include "device/discovery/subnet_probe.h"
#include "mvvm/known_displays.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::LogCapture;
using Problem = DisplayNameRule::Problem;

namespace {

// Problem::none means the name must be kept; any other value is the reason each entry point has to
// report.
struct NameCase {
    const char* label;
    QString name;
    Problem problem;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// QString's fill constructor repeats a single UTF-16 unit, but an emoji takes two, so the cases
// need whole strings repeated.
QString repeated(const QString& part, int times) {
    QString out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

const NameCase nameCases[] = {
    {"plain", "Disp_ke51_01", Problem::none},
    {"leading space kept", " lead space", Problem::none},
    {"utf-8 name", QStringLiteral("显示屏_kh80"), Problem::none},
    {"dots and dashes", "a.b-c", Problem::none},
    {"64 characters", QString(64, 'n'), Problem::none},
    {"64 CJK characters", repeated(QStringLiteral("显"), 64), Problem::none},
    // 96 UTF-16 units but 64 characters: characters are counted, not units.
    {"64 characters with emoji", repeated(QStringLiteral("\U0001F600"), 32) + QString(32, 'a'), Problem::none},
    {"65 characters", QString(65, 'n'), Problem::tooLong},
    {"65 CJK characters", repeated(QStringLiteral("显"), 65), Problem::tooLong},
    {"5000 characters", QString(5000, 'n'), Problem::tooLong},
    {"empty", "", Problem::empty},
    {"nul", QString("a") + QChar(0) + "b", Problem::controlCharacter},
    {"tab", "a\tb", Problem::controlCharacter},
    {"escape sequence", "a\x1b[31m", Problem::controlCharacter},
    {"del", QString("a") + QChar(0x7f), Problem::controlCharacter},
    {"c1 control", QString("a") + QChar(0x85), Problem::controlCharacter},
    {"comma", "a,b", Problem::separator},
    {"line feed", "a\nb", Problem::separator},
    {"carriage return", "a\rb", Problem::separator},
    {"line separator", QString("a") + QChar(0x2028) + "b", Problem::separator},
    {"paragraph separator", QString("a") + QChar(0x2029) + "b", Problem::separator},
    // Look-alikes of "Disp_ke51_01": the same picture in the picker, another name.
    {"zero width space", QString("Disp_ke51_01") + QChar(0x200B), Problem::formatCharacter},
    {"zero width space inside", QString("Disp_") + QChar(0x200B) + "ke51_01", Problem::formatCharacter},
    {"right-to-left override", QString("Disp_") + QChar(0x202E) + "10_15ek", Problem::formatCharacter},
    {"first strong isolate", QString(QChar(0x2068)) + "Disp_ke51_01", Problem::formatCharacter},
    {"zero width no-break space", QString(QChar(0xFEFF)) + "Disp_ke51_01", Problem::formatCharacter},
    {"soft hyphen", QString("Disp") + QChar(0xAD) + "_ke51_01", Problem::formatCharacter},
    {"tag character beyond the BMP", QStringLiteral("Disp_ke51_01\U000E0041"), Problem::formatCharacter},
};

// GoogleTest builds a new fixture for each case, so each one starts with its own log capture.
class DisplayNameEntries : public ::testing::TestWithParam<NameCase> {
protected:
    LogCapture log;
};

TEST_P(DisplayNameEntries, SameVerdictFromEveryEntry) {
    const NameCase& c = GetParam();
    const bool kept = c.problem == Problem::none;
    EXPECT_EQ(DisplayNameRule::check(c.name), c.problem);
    const QString why = DisplayNameRule::describe(c.problem);

    // SSDP: the name as it stands after "SERVER:".
    const SsdpReplyParser::Parsed ssdp =
        SsdpReplyParser::parse("HTTP/1.1 200 OK\r\nLOCATION:10.0.0.3\r\nSERVER:" + c.name + "\r\n\r\n");
    ASSERT_EQ(ssdp.display.has_value(), kept);
    if (kept) {
        EXPECT_EQ(ssdp.display->wifiName, c.name);
    } else {
        EXPECT_EQ(ssdp.problem, why);
    }

    // The probe: a length byte, then the name in UTF-8 (at most 255 bytes fit).
    const QByteArray utf8 = c.name.toUtf8();
    if (utf8.size() <= 255) {
        const SubnetProbe::ProbeReply probe =
            SubnetProbe::parseReply(QByteArray::fromHex("0535a4") + char(quint8(utf8.size())) + utf8);
        EXPECT_EQ(probe.state, kept ? SubnetProbe::ReplyState::name : SubnetProbe::ReplyState::rejected);
        EXPECT_EQ(probe.name, kept ? c.name : QString());
        if (!kept) {
            EXPECT_EQ(probe.problem, why);
        }
    }

    // The known-devices file, where "," and line breaks are the format's own separators.
    if (!c.name.contains(',') && !c.name.contains('\n') && !c.name.contains('\r')) {
        log.clear();
        const QList<DeviceInfo> list = KnownDisplays::parse("First,1.1.1.1\n" + c.name + ",2.2.2.2\n");
        ASSERT_GE(list.size(), 1);
        EXPECT_EQ(list[0].wifiName, "First");
        if (c.problem == Problem::empty) {
            EXPECT_EQ(list.size(), 1) << "a line without a name names no display";
        } else if (kept) {
            ASSERT_EQ(list.size(), 2);
            EXPECT_EQ(list[1].wifiName, c.name);
            EXPECT_EQ(list[1].ip, "2.2.2.2");
            EXPECT_TRUE(log.all().isEmpty());
        } else {
            EXPECT_EQ(list.size(), 1);
            EXPECT_EQ(log.all(), QStringList{"NetDeviceList.txt line 2 left out: " + why});
        }
    }
}

// No index is appended here, so labels must stay different from each other even after punctuation
// and spaces turn into underscores; GoogleTest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(Names, DisplayNameEntries, ::testing::ValuesIn(nameCases), [](const auto& info) {
    std::string out;
    for (const char* p = info.param.label; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
});

}  // namespace

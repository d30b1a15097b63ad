/*
 * Pins down what the plain records and text helpers give for fixed inputs: connection data and
 * model flags derived from a display's name, the play list's text form and its splitting into
 * lines, and the defaults of configuration and response records. The name checks run over tables,
 * one as a parameterized suite and one as a loop, so a new model is mostly a new row. The tests
 * share no state and need no order.
 */
#include "device/base_device.h"
#include "model/device_config_model.h"
#include "model/device_info.h"
#include "model/play_list_text.h"
#include "mvvm/response_model.h"

#include <gtest/gtest.h>

namespace {

struct HotspotCase {
    const char* name;
    const char* ip;
    const char* resolution;
    const char* bitRate;
    // Not derived from one side of the resolution alone at a glance: "1300x512" goes with 512, and
    // the names without a model part have resolution "512" but 720 here.
    int pixelSize;
};

// GoogleTest finds this through the argument's namespace and prints the name of a failing row
// instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const HotspotCase& c) { return os << c.name; }

class HotspotTable : public ::testing::TestWithParam<HotspotCase> {};

// The name must come back unchanged, capitals included, even where the lookup ignores case, as for
// "Orvanta_KA10_01".
TEST_P(HotspotTable, NameGivesAddressAndFormat) {
    const HotspotCase& c = GetParam();
    const DeviceInfo info = DeviceInfo::getDeviceInfoByWifiName(QString::fromUtf8(c.name));
    EXPECT_EQ(info.wifiName, QString::fromUtf8(c.name));
    EXPECT_EQ(info.ip, QLatin1String(c.ip));
    EXPECT_EQ(info.resolution, QLatin1String(c.resolution));
    EXPECT_EQ(info.bitRate, QLatin1String(c.bitRate));
    EXPECT_EQ(info.pixelSize, c.pixelSize);
}

// Model codes are matched whole, not by prefix: kw9 gives 800x800 and kw9cm 1024x1024, while kw9c
// gets the same values as the unknown xyz. The km codes are found inside a longer part too, as in
// "ke51km8".
INSTANTIATE_TEST_SUITE_P(
    Rows, HotspotTable,
    ::testing::Values(
        HotspotCase{"Orvanta", "192.168.2.1", "512", "", 720},  // no model part
        HotspotCase{"", "192.168.2.1", "512", "", 720},
        HotspotCase{"Orvanta_ke54_01", "192.168.2.1", "512x512", "1M", 512},
        HotspotCase{"Orvanta_KA10_01", "192.168.2.1", "512x512", "1M", 512},  // lower-cased first
        HotspotCase{"Orvanta_ke51", "192.168.2.1", "720x720", "1M", 720},
        HotspotCase{"Orvanta_kh82_7", "192.168.0.1", "768x768", "1M", 768},
        HotspotCase{"Orvanta_KH81_7", "192.168.0.1", "1024x1024", "1M", 1024},
        HotspotCase{"Orvanta_kh80_7", "192.168.43.1", "1024x1024", "1M", 1024},
        HotspotCase{"Orvanta_KB21_7", "192.168.43.1", "720x720", "1M", 720},
        HotspotCase{"Orvanta_kg70_7", "192.168.43.1", "960x960", "1M", 960},
        HotspotCase{"Orvanta_kw9_7", "192.168.43.1", "800x800", "2M", 800},
        HotspotCase{"Orvanta_kw9c_7", "192.168.21.1", "512x512", "1M", 512},  // not a table code
        HotspotCase{"Orvanta_kw9cm_7", "192.168.43.1", "1024x1024", "5M", 1024},
        HotspotCase{"Orvanta_kj4_7", "192.168.43.1", "1300x512", "2M", 512},
        HotspotCase{"Orvanta_kj3_7", "192.168.43.1", "1024x1024", "5M", 1024},
        HotspotCase{"Orvanta_xyz_7", "192.168.21.1", "512x512", "1M", 512},
        HotspotCase{"Orvanta_km7a", "192.168.0.1", "768x768", "1M", 768},
        HotspotCase{"Orvanta_ke51km8", "192.168.0.1", "1024x1024", "1M", 1024},  // km8 overrides
        HotspotCase{"Orvanta_km7km8", "192.168.0.1", "768x768", "1M", 768}));     // km7 first

struct ModelCase {
    const char* name;
    bool android;
    bool support4G;
};

// Unlike the hotspot lookup, these flags depend on case: "KB21" is Android and "kb21" is not, "4G"
// counts and "4g" does not. The two flags are independent: kj4 has the first without the second,
// "4G_ke51" the second without the first.
TEST(ModelTests, AndroidAndMobileDataByNameCaseSensitive) {
    const ModelCase cases[] = {
        {"Orvanta_KB21_1", true, false}, {"Orvanta_kb21_1", false, false}, {"Orvanta_KH80", true, false},
        {"Orvanta_kj1", true, true},     {"Orvanta_kj4", true, false},     {"Orvanta_kw9c", true, true},
        {"Orvanta_kw9", true, false},    {"Orvanta_4G_ke51", false, true}, {"Orvanta_4g", false, false},
        {"Orvanta_ke51", false, false},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(BaseDevice::isAndroidDeviceName(name), c.android);
        EXPECT_EQ(BaseDevice::isSupport4GName(name), c.support4G);
    }
}

TEST(PlayListTextFormat, FourFieldsPerLineWithTheDisplaysLineEnd) {
    // The fifth field must not reach the text, hence a value that would show up. The empty fourth
    // field of the first item still leaves its comma: "a.mp4,1M,1,".
    const QList<PlayListItem> items{{"a.mp4", "1M", "1", "", ""}, {"视频.mp4", "2M", "3", "x", "/tmp/ignored"}};
    EXPECT_EQ(PlayListText::format(items, false), QByteArray("a.mp4,1M,1,\r\n") + QString("视频.mp4,2M,3,x\r\n").toUtf8());
    EXPECT_EQ(PlayListText::format(items, true), QByteArray("a.mp4,1M,1,\n") + QString("视频.mp4,2M,3,x\n").toUtf8());
    // An empty list is a success with empty text, not the missing value that a refusal gives.
    EXPECT_EQ(PlayListText::format({}, false), QByteArray());
}

// A comma would add a field and a CR or LF would add or damage a line. One such field makes the
// whole result empty-handed (no value) rather than dropping the item.
TEST(PlayListTextFormat, RefusesFieldsThatWouldBreakTheLine) {
    for (const PlayListItem& bad : {PlayListItem{"a,b.mp4", "1M", "1", "", ""}, PlayListItem{"a.mp4", "1M", "1", "x\ny", ""},
                                    PlayListItem{"a\r.mp4", "1M", "1", "", ""}}) {
        EXPECT_FALSE(PlayListText::format({bad}, false).has_value()) << bad.fileName.toStdString();
    }
}

TEST(PlayListTextFormat, LineSplitFollowsTheFirstLineEnd) {
    EXPECT_EQ(PlayListText::splitLines("a\r\nb\r\n"), (QStringList{"a", "b", ""}));
    EXPECT_EQ(PlayListText::splitLines("a\nb\n"), (QStringList{"a", "b", ""}));
    // The first LF stands at index 1, before the CR LF at 3, so LF becomes the separator for the
    // whole text and the later CR stays in "b\r".
    EXPECT_EQ(PlayListText::splitLines("a\nb\r\nc"), (QStringList{"a", "b\r", "c"}));  // LF before the first CR LF
    EXPECT_EQ(PlayListText::splitLines("a\r\nb\nc"), (QStringList{"a", "b\nc"}));
    EXPECT_EQ(PlayListText::splitLines("single"), (QStringList{"single"}));
}

// For the fields at -1, a 0 from a display can be told from no answer; rotateSpeed starts at 0 and
// does not make that distinction.
TEST(Records, ConfigurationDefaultsMarkWhatNoReplyCarried) {
    const DeviceConfigModel c;
    EXPECT_EQ(c.serverType, -1);
    EXPECT_EQ(c.playGap, -1);
    EXPECT_EQ(c.multiListFlag, -1);
    EXPECT_EQ(c.remote, -1);
    EXPECT_EQ(c.playState, -1);
    EXPECT_EQ(c.rotateSpeed, 0);
    EXPECT_EQ(c.openTime, QString());
    EXPECT_EQ(toString(ResponseType::success), QStringLiteral("ResponseType.success"));
    EXPECT_EQ(toString(ResponseType::fail), QStringLiteral("ResponseType.fail"));
    EXPECT_EQ(ResponseModel<int>::fail(-1).data, -1);
    // Without an argument a failure carries no data at all, which differs from fail(-1) above.
    EXPECT_FALSE(ResponseModel<int>::fail().data.has_value());
}

}  // namespace

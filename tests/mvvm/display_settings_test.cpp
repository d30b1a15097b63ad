// The display settings table without a display: its order and names, what each kind
// takes and how the records' values read as text, reported or not.
#include "mvvm/display_settings.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

namespace DS = DisplaySettings;
using Id = DS::Id;

TEST(DisplaySettings, EachIdFindsItsOwnRowByAUniqueName) {
    // The values 0 to count - 1 are cast to Id below. A setting added to the enum without a row,
    // or a row without an Id, ends the test here before `of` is called with it.
    ASSERT_EQ(DS::all().size(), int(Id::count));
    QSet<QString> names;
    for (int i = 0; i < int(Id::count); ++i) {
        const DS::Setting& s = DS::of(Id(i));
        SCOPED_TRACE(s.name.toStdString());
        EXPECT_EQ(s.id, Id(i));
        EXPECT_FALSE(names.contains(s.name));
        names.insert(s.name);
        // Compares addresses, not contents: `find` and `of` both have to hand out the row in the
        // table itself, and a copy with equal fields would fail.
        EXPECT_EQ(DS::find(s.name), &s);
        EXPECT_NE(s.send, nullptr);
        EXPECT_LE(s.minimum, s.maximum);
        // The value of a choice is an index into `choices`, so three words give the values 0 to 2
        // and a maximum of 2. `labels` runs parallel to it and needs one entry for each word.
        if (s.kind == DS::Kind::choice) {
            EXPECT_EQ(s.maximum, s.choices.size() - 1);
            EXPECT_EQ(s.labels.size(), s.choices.size());
        }
    }
    EXPECT_EQ(DS::find("Brightness"), nullptr) << "names are matched as written";
    EXPECT_EQ(DS::find(""), nullptr);
}

TEST(DisplaySettings, EachKindSaysWhatItTakes) {
    EXPECT_EQ(DS::of(Id::blur).accepted(), "0..255");
    EXPECT_EQ(DS::of(Id::x).accepted(), "-127..127");
    EXPECT_EQ(DS::of(Id::breath).accepted(), "on|off");
    EXPECT_EQ(DS::of(Id::speed).accepted(), "normal|low|high");
    EXPECT_EQ(DS::of(Id::timing).accepted(), "HH:MM-HH:MM|off");
}

TEST(DisplaySettings, ParsingTakesSpacesCaseAndEveryTimeOfDay) {
    struct Case {
        Id id;
        const char* text;
        int shown;
        const char* times;
    };
    // "Bottom" and "OFF" are taken in spite of their capitals, unlike the names in `find`. For
    // timing, `times` is start and stop joined by a comma with seconds added: "21:00-08:00" gives
    // "21:00:00,08:00:00". A stop earlier than the start is accepted, and "Off" leaves `times`
    // empty.
    const Case cases[] = {
        {Id::volume, " 4 ", 4, ""},
        {Id::x, "-5", -5, ""},
        {Id::hotspot, "OFF", 0, ""},
        {Id::maskMode, "Bottom", 2, ""},
        {Id::timing, "00:00-23:59", 1, "00:00:00,23:59:00"},
        {Id::timing, "21:00-08:00", 1, "21:00:00,08:00:00"},
        {Id::timing, "Off", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DS::Parsed p = DS::parse(DS::of(c.id), c.text);
        ASSERT_TRUE(p.value) << p.error.toStdString();
        EXPECT_TRUE(p.error.isEmpty());
        EXPECT_EQ(p.value->shown, c.shown);
        EXPECT_EQ(p.value->times, c.times);
    }
}

// What `info` shows: the form `set` takes, and nothing for what the display does not report.
TEST(DisplaySettings, TheRecordsReadAsTheTextSetTakes) {
    // Stored values often differ from the text. Angle 1 reads as 360 - 1 = 359, breath 0 reads as
    // "on" while autoPlay 1 does too, and the stop time 22:10:30 loses its seconds. A -1 stands
    // for a value that is not reported.
    DeviceConfigModel config;
    config.light = 9;
    config.angle = 1;
    config.playGap = -1;
    config.rotateSpeed = 1;
    config.breath = 0;
    config.remote = -1;
    config.autoPlay = 1;
    config.timingState = 1;
    config.openTime = "07:05:00";
    config.closeTime = "22:10:30";
    config.serverType = 1;
    config.hotspotState = 2;
    config.playState = -1;
    // moveX changes its sign in the text, -10 to 10, and moveY does not. The mask angles are read
    // from the centre of their side: 1600 - 2048 = -448 on the right, 1536 - 1536 = 0 at the
    // bottom.
    DeviceMaskConfigModel mask;
    mask.moveX = -10;
    mask.moveY = 20;
    mask.maskMode = 7;
    mask.rightMaskAngle = 1600;
    mask.bottomMaskAngle = 1536;
    mask.pureWhiteBg = 1;
    const struct {
        Id id;
        const char* text;
    } cases[] = {
        {Id::brightness, "9"},
        {Id::angle, "359"},
        {Id::x, "10"},
        {Id::y, "20"},
        {Id::rightMaskAngle, "-448"},
        {Id::bottomMaskAngle, "0"},
        {Id::whiteBackground, "on"},
        {Id::speed, "low"},
        {Id::playGap, ""},  // not reported
        {Id::maskMode, ""},  // no mode the page knows
        {Id::breath, "on"},
        {Id::remote, ""},  // no remote control
        {Id::autoPlay, "on"},
        {Id::hotspot, "off"},  // 2: off, asks before switching
        {Id::timing, "07:05-22:10"},
        {Id::serverType, "eu.cloud.orvanta.com"},
        {Id::play, ""},
        {Id::audioSync, ""},  // no record carries it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DS::of(c.id).name.toStdString());
        EXPECT_EQ(DS::text(DS::of(c.id), config, mask), c.text);
    }
    config.closeTime.clear();
    EXPECT_EQ(DS::text(DS::of(Id::timing), config, mask), "") << "on, with no stop time to show";
    // closeTime is still empty here: "off" needs no times, while "on" without a stop time gives no
    // text.
    config.timingState = 0;
    EXPECT_EQ(DS::text(DS::of(Id::timing), config, mask), "off");
}

// Each record carries its own settings only: the screen takes each value from one report.
TEST(DisplaySettings, EachSettingIsReportedByOneRecordAtMost) {
    // Default-built records are enough, because the question is which record carries a setting,
    // not what value it holds. A setting that neither record carries, such as audioSync, passes
    // too.
    for (const DS::Setting& s : DS::all()) {
        SCOPED_TRACE(s.name.toStdString());
        EXPECT_FALSE(DS::reported(s, DeviceConfigModel{}) && DS::reported(s, DeviceMaskConfigModel{}));
    }
    EXPECT_TRUE(DS::reported(DS::of(Id::volume), DeviceConfigModel{}));
    EXPECT_FALSE(DS::reported(DS::of(Id::volume), DeviceMaskConfigModel{}));
    EXPECT_TRUE(DS::reported(DS::of(Id::blur), DeviceMaskConfigModel{}));
    EXPECT_FALSE(DS::reported(DS::of(Id::audioSync), DeviceConfigModel{}));
}

}  // namespace

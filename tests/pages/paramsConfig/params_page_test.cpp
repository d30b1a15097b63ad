// The parameter page over a fake display: which sections a display gets, what they
// show before and after its reports, and that every control reaches the display
// through the view model, the sliders once per release.
#include "config/cloud_server_config.h"
#include "pages/union/union_view_model.h"
#include "params_page_support.h"
#include "widget/slider/round_slider/math.h"

#include <QLineEdit>
#include <QTest>

using namespace params_test;

namespace {

using State = fake::FakeDisplayState;

// A missing label gives a text that names it, such as "<no angleText>", so the comparison fails
// with a readable message and no null pointer is followed.
QString labelText(PageBench& b, const QString& name) {
    auto* l = b.find<QLabel>(name);
    return l ? l->text() : QStringLiteral("<no %1>").arg(name);
}

// Reads the choice shown on the closed picker, not its list of entries; a missing picker is
// reported as in labelText.
QString pickerText(PageBench& b, const QString& name) {
    auto* p = b.find<DropDownPicker>(name);
    return p ? p->label() : QStringLiteral("<no %1>").arg(name);
}

// False is also a proper state of a switch, so a missing one is recorded as a failure here and
// cannot pass for "off".
bool switchOn(PageBench& b, const QString& name) {
    auto* s = b.find<SoftSwitch>(name);
    EXPECT_NE(s, nullptr) << name.toStdString();
    return s && s->isOn();
}

// The keys of the tiles the page shows, top to bottom.
QStringList shownSections(PageBench& b) {
    QStringList keys;
    // Only direct children are taken, so a tile nested inside a section would not count. Cutting
    // off the prefix turns "section_btConnect" into "btConnect", the form that sectionKeys
    // returns.
    for (ExpandedTile* t : b.find<QWidget>("paramsSections")->findChildren<ExpandedTile*>(Qt::FindDirectChildrenOnly))
        keys.append(t->objectName().mid(QStringLiteral("section_").size()));
    return keys;
}

// The table says which sections a display has, and the order comes from the full list of
// sectionKeys(true, true). Filtering that list gives the expectation, which both the built page
// and sectionKeys for the same two flags must meet.
TEST(ParamsPage, SectionsFollowTheDisplaysName) {
    const QStringList plain = {"deviceInfo", "briControl", "deviceControl", "timingOpenClose",
                               "screenControl", "netSetting", "rotatePlayInterval", "maskSetting"};
    const struct {
        QString name;
        bool android, mobile;
        QStringList added;
    } cases[] = {
        {Bench::plainName, false, false, {}},
        {Bench::androidName, true, false, {"volumeControl", "btConnect"}},
        {mobileName, false, true, {"hotSpotSetting"}},
        {mobileAndroidName, true, true, {"volumeControl", "hotSpotSetting", "btConnect"}},
    };
    const QStringList order = ParamsConfigPage::sectionKeys(true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QStringList expected;
        // Walks the full order and not the table, so an added section lands in its place:
        // "volumeControl" comes where the full list has it, not after the plain ones.
        for (const QString& k : order) {
            if (plain.contains(k) || c.added.contains(k)) expected.append(k);
        }
        PageBench b(c.name);
        EXPECT_EQ(shownSections(b), expected);
        EXPECT_EQ(ParamsConfigPage::sectionKeys(c.android, c.mobile), expected);
        for (ExpandedTile* t : b.page->findChildren<ExpandedTile*>()) EXPECT_FALSE(t->isExpanded());
        EXPECT_EQ(b.find<QWidget>("backArrow"), nullptr);  // only when embedded
        ASSERT_TRUE(b.loaded());
    }
}

// What the page shows while the display has not answered yet.
TEST(ParamsPage, StartValuesBeforeTheFirstReport) {
    // loaded() is called only at the end of this test. Calling it here would take in the display's
    // first report, and the start values would be gone.
    PageBench b(mobileAndroidName);
    const struct {
        const char* label;
        QString text;
    } labels[] = {
        {"infoValue_currentState", "followDevice"}, {"infoValue_coreVersion", ""}, {"infoValue_baseVersion", ""},
        {"infoValue_fpgaVersion", ""}, {"infoValue_sdAvailable", "0M"}, {"infoValue_connectServer", "-1"},
        {"timedStartupRowTime", "08:00:00"}, {"timedShutdownRowTime", "21:00:00"}, {"angleText", "0"},
        {"screenXYText", "X:0  Y:0"}, {"innerDiameterLengthLabel", "innerDiameterLength(0)"},
        {"blurLengthLabel", "blurLength(0)"}, {"topMaskAngleLabel", "topMaskAngle(0)"},
        {"bottomMaskAngleLabel", "bottomMaskAngle(0)"}, {"leftMaskAngleLabel", "leftMaskAngle(0)"},
        {"rightMaskAngleLabel", "rightMaskAngle(0)"}, {"topMaskDistanceLabel", "topMaskDistance(360)"},
        {"bottomMaskDistanceLabel", "bottomMaskDistance(360)"}, {"leftMaskDistanceLabel", "leftMaskDistance(360)"},
        {"rightMaskDistanceLabel", "rightMaskDistance(360)"},
    };
    for (const auto& l : labels) EXPECT_EQ(labelText(b, l.label), l.text) << l.label;
    const struct {
        const char* picker;
        QString text;
    } pickers[] = {
        {"maskModePicker", "noMask"}, {"playGapPicker", "0.5s"}, {"rotateSpeedPicker", "lowSpeed"},
        {"cloudServerPicker", CloudServerConfig::hosts().first()}, {"bluetoothPicker", ""},
    };
    for (const auto& p : pickers) EXPECT_EQ(pickerText(b, p.picker), p.text) << p.picker;
    const struct {
        const char* name;
        bool on;
    } switches[] = {{"startSwitchSwitch", false}, {"breathingSwitchSwitch", true}, {"timingSettingSwitch", false},
                    {"hotSpotSwitch", false}, {"mobileDataSwitch", false}, {"pureWhiteBgSwitch", false}};
    for (const auto& s : switches) EXPECT_EQ(switchOn(b, s.name), s.on) << s.name;
    // isHidden() tells whether the row itself was hidden. isVisible() would also depend on its
    // parents and on the window.
    EXPECT_TRUE(b.find<QWidget>("remoteSwitch")->isHidden());
    EXPECT_FALSE(b.find<QWidget>("cloudServerRow")->isHidden());
    // The time rows are grey and ignore taps while timing is off.
    auto* row = b.find<TapArea>("timedStartupRow");
    EXPECT_FALSE(row->property("active").toBool());
    EXPECT_EQ(b.find<QWidget>("timedStartupRowArrow"), nullptr);
    // tap() goes straight to the row, past any question of where the mouse is, so it is the row's
    // own inactive state that must keep the time dialog from opening.
    row->tap();
    EXPECT_EQ(b.bench.dialog(), nullptr);
    ASSERT_TRUE(b.loaded());
}

// The display's reports show in the controls, and showing them sends nothing back.
TEST(ParamsPage, ReportsShowWithoutSendingAnything) {
    // The raw values are chosen so that the shown ones differ from the start values and, where
    // there is a conversion, from the raw ones too. A control that ignored the report or skipped
    // the conversion would fail.
    PageBench b(mobileAndroidName, [](State& s) {
        s.light = 12;
        s.volume = 3;
        s.moveX = 100;  // X 28
        s.moveY = 150;  // Y 22
        s.angle = 330;  // shown 30
        s.innerDiameterLength = 120;
        s.blurLength = 40;
        s.topMaskAngle = 600;
        s.bottomMaskAngle = 2047;
        s.rightMaskAngle = 1600;
        s.leftMaskDistance = 800;
        s.pureWhiteBg = 1;
        s.maskMode = 2;
        s.rotateSpeed = 2;
        s.playGap = 1;
        s.hotspotState = 1;
        s.g4State = 1;
        s.timingState = 1;
        s.openTime = "06:45:00";
        s.closeTime = "23:00:00";
        s.bluetooth = {{"Speaker", "11:22:33:44:55:66"}};
    });
    ASSERT_TRUE(b.loaded());
    // Everything sent since the start must be the reads of the refresh and nothing else. A control
    // that treated a reported value as a user's change would add a write here.
    EXPECT_EQ(b.bench.codesFrom(0), b.bench.readCodes());

    // What the conversions give: X is 128 - 100 = 28, Y is 150 - 128 = 22, the top angle 600 - 512
    // = 88, the bottom angle 2047 - 1536 = 511, and the right angle 1600 - 2048 = -448. The other
    // values are shown as they come.
    const struct {
        const char* slider;
        int value;
    } sliders[] = {{"briControlSlider", 12}, {"volumeControlSlider", 3}, {"screenXSlider", 28},
                   {"screenYSlider", 22}, {"innerDiameterLengthSlider", 120}, {"blurLengthSlider", 40},
                   {"topMaskAngleSlider", 88}, {"bottomMaskAngleSlider", 511}, {"rightMaskAngleSlider", -448},
                   {"leftMaskDistanceSlider", 800}};
    for (const auto& s : sliders) EXPECT_EQ(b.find<ValueSlider>(s.slider)->value(), s.value) << s.slider;
    EXPECT_EQ(labelText(b, "screenXYText"), "X:28  Y:22");
    EXPECT_EQ(labelText(b, "bottomMaskAngleLabel"), "bottomMaskAngle(511)");
    EXPECT_EQ(labelText(b, "angleText"), "30");
    // The dial holds a share of a full turn, not degrees.
    EXPECT_DOUBLE_EQ(b.find<RoundSlider>("roundSlider")->value(), 30 / 360.0);
    EXPECT_EQ(pickerText(b, "maskModePicker"), "bottomLevelMask");
    EXPECT_EQ(pickerText(b, "rotateSpeedPicker"), "highSpeed");
    EXPECT_EQ(pickerText(b, "playGapPicker"), "1s");
    EXPECT_EQ(pickerText(b, "bluetoothPicker"), "Speaker");
    for (const char* s : {"pureWhiteBgSwitch", "hotSpotSwitch", "mobileDataSwitch", "timingSettingSwitch"})
        EXPECT_TRUE(switchOn(b, s)) << s;
    EXPECT_EQ(labelText(b, "timedStartupRowTime"), "06:45:00");
    EXPECT_TRUE(b.find<TapArea>("timedStartupRow")->property("active").toBool());
    EXPECT_NE(b.find<QWidget>("timedStartupRowArrow"), nullptr);
    EXPECT_EQ(b.vm().rotateAnimController->period(), 50);

    // A later report through the refresh button: again only the reads go out.
    b.bench.display->state().light = 2;
    b.bench.display->state().moveX = 150;  // X -22
    // Taken after the new state is set and before the tap, so the codes compared below belong to
    // this refresh alone. Changing the fake's state does not by itself update the page.
    const int mark = b.bench.mark();
    b.find<TapArea>("refreshButton")->tap();
    ASSERT_TRUE(b.loaded());
    EXPECT_EQ(b.bench.codesFrom(mark), b.bench.readCodes());
    EXPECT_EQ(b.find<ValueSlider>("briControlSlider")->value(), 2);
    EXPECT_EQ(b.find<ValueSlider>("screenXSlider")->value(), -22);
    EXPECT_TRUE(b.bench.toasts.list.isEmpty());
}

// Each case changes the raw state, refreshes and looks at one label or row. The edges are on
// purpose: 1048575 free bytes are still "0M" and 1048576 are "1M"; minor version 14 hides the
// cloud server row and 15 shows it; a server type outside the list appears as its bare number.
TEST(ParamsPage, DeviceInformationAndTheRowsItDecides) {
    const struct {
        const char* what;
        std::function<void(State&)> raw;
        const char* label;  // a label and its text, or a row and whether it shows
        QString text;
    } cases[] = {
        {"master", [](State& s) { s.deviceRole = 1; }, "infoValue_currentState", "materDevice"},
        {"follower", [](State& s) { s.deviceRole = 0; }, "infoValue_currentState", "followDevice"},
        {"versions", [](State& s) { s.coreVersion[0] = 7; s.coreVersion[1] = 21; }, "infoValue_coreVersion", "7.21"},
        {"base", [](State&) {}, "infoValue_baseVersion", "1.2"},
        {"fpga", [](State&) {}, "infoValue_fpgaVersion", "5.6"},
        {"below a megabyte", [](State& s) { s.sdAvailable = 1048575; }, "infoValue_sdAvailable", "0M"},
        {"one megabyte", [](State& s) { s.sdAvailable = 1048576; }, "infoValue_sdAvailable", "1M"},
        {"server 1", [](State& s) { s.serverType = 1; }, "infoValue_connectServer", CloudServerConfig::hosts()[1]},
        {"server 2", [](State& s) { s.serverType = 2; }, "infoValue_connectServer", CloudServerConfig::hosts()[2]},
        {"unknown server", [](State& s) { s.serverType = 3; }, "infoValue_connectServer", "3"},
        {"remote on", [](State& s) { s.remote = 0; }, "remoteSwitch", "shown"},
        {"remote not reported", [](State& s) { s.configLevel = 16; }, "remoteSwitch", "hidden"},
        {"firmware 14", [](State& s) { s.coreVersion[1] = 14; }, "cloudServerRow", "hidden"},
        {"firmware 15", [](State& s) { s.coreVersion[1] = 15; }, "cloudServerRow", "shown"},
        {"no versions", [](State& s) { s.configLevel = 9; }, "cloudServerRow", "shown"},
    };
    PageBench b(Bench::plainName);
    ASSERT_TRUE(b.loaded());
    // A copy of the whole state, put back before every case. Without it a change such as the low
    // configLevel would carry over into the cases that follow.
    const State initial = b.bench.display->state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b.bench.display->state() = initial;
        c.raw(b.bench.display->state());
        b.vm().refreshData();
        ASSERT_TRUE(b.loaded());
        turn();
        // The words "shown" and "hidden" mark a case about a row's visibility; any other text is
        // compared with the label.
        if (c.text == "shown" || c.text == "hidden") {
            EXPECT_EQ(b.find<QWidget>(c.label)->isHidden(), c.text == "hidden");
        } else {
            EXPECT_EQ(labelText(b, c.label), c.text);
        }
    }
    // The remote control switch shows the display's side: 0 is on.
    b.bench.display->state() = initial;
    b.bench.display->state().remote = 1;
    b.vm().refreshData();
    ASSERT_TRUE(b.loaded());
    turn();
    EXPECT_FALSE(switchOn(b, "remoteSwitchSwitch"));
}

// Each slider that sends on release: a drag changes the shown value only, the
// release sends it, once, in the display's encoding.
TEST(ParamsPage, EverySliderSendsOnceOnRelease) {
    // Mask angles are held as an offset from the middle of their side, and the sides lie 512 apart
    // on a circle of 2048: top adds 512, left 1024 and bottom 1536. The right side lies at 0, so
    // its negative offsets wrap round: -200 goes out as 1848. X is mirrored, so 50 goes out as 78,
    // while Y -100 goes out as 28.
    const struct {
        const char* tile;
        const char* slider;
        const char* label;  // the row's label, "" for the offsets
        quint8 code;
        int target;         // beyond an end: the slider stops there
        int expected;       // what the slider then holds (INT_MIN: near the target)
        std::function<int(int)> encode;
    } cases[] = {
        {"screenControl", "screenXSlider", "", 0x20, 50, INT_MIN, [](int v) { return 128 - v; }},
        {"screenControl", "screenYSlider", "", 0x21, -100, INT_MIN, [](int v) { return v + 128; }},
        {"maskSetting", "innerDiameterLengthSlider", "innerDiameterLength", 0x24, 500, 360, [](int v) { return v; }},
        {"maskSetting", "blurLengthSlider", "blurLength", 0x25, 400, 255, [](int v) { return v; }},
        {"maskSetting", "topMaskAngleSlider", "topMaskAngle", 0x28, 100, INT_MIN, [](int v) { return v + 512; }},
        {"maskSetting", "topMaskDistanceSlider", "topMaskDistance", 0x29, 700, INT_MIN, [](int v) { return v; }},
        // The bottom side stops at 511: the display's angles end at 2047.
        {"maskSetting", "bottomMaskAngleSlider", "bottomMaskAngle", 0x2C, 900, 511, [](int v) { return v + 1536; }},
        {"maskSetting", "bottomMaskDistanceSlider", "bottomMaskDistance", 0x2D, 0, 360, [](int v) { return v; }},
        {"maskSetting", "leftMaskAngleSlider", "leftMaskAngle", 0x2A, -900, -512, [](int v) { return v + 1024; }},
        {"maskSetting", "leftMaskDistanceSlider", "leftMaskDistance", 0x2B, 1500, 1023, [](int v) { return v; }},
        {"maskSetting", "rightMaskAngleSlider", "rightMaskAngle", 0x26, -200, INT_MIN,
         [](int v) { return v < 0 ? v + 2048 : v; }},
        {"maskSetting", "rightMaskDistanceSlider", "rightMaskDistance", 0x27, 500, INT_MIN, [](int v) { return v; }},
    };
    PageBench b(Bench::plainName);
    ASSERT_TRUE(b.loaded());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        ASSERT_TRUE(b.open(c.tile));
        auto* slider = b.find<ValueSlider>(c.slider);
        ASSERT_NE(slider, nullptr);
        // Taken once the section is open, so that only the drag's own traffic is compared.
        const int mark = b.bench.mark();
        // The drag starts at the slider's present value and makes four moves on the way. A slider
        // that sent while moving would show up as extra codes below.
        b.drag(slider, slider->value(), c.target);
        ASSERT_TRUE(b.bench.settle());
        const int held = slider->value();
        // A value is reached through a pixel, and neighbouring values can share one, so a target
        // inside the range is met only closely. A target beyond an end is cut to that end and can
        // be compared exactly.
        if (c.expected == INT_MIN) EXPECT_NEAR(held, c.target, 3);
        else EXPECT_EQ(held, c.expected);
        EXPECT_EQ(b.bench.codesFrom(mark), QList<quint8>({c.code}));
        // Encodes the value the slider really holds, not the target, so the rounding to pixels
        // does not blur the check of the encoding.
        EXPECT_EQ(b.bench.dataFrom(mark, c.code), QList<int>({c.encode(held)}));
        // The two offsets have no label of their own; they share "screenXYText", which is checked
        // after the loop, when both have been moved.
        if (*c.label) {
            EXPECT_EQ(labelText(b, QString(c.label) + "Label"), QStringLiteral("%1(%2)").arg(c.label).arg(held));
        }
    }
    EXPECT_EQ(b.vm().screenX.value(), b.find<ValueSlider>("screenXSlider")->value());
    EXPECT_EQ(labelText(b, "screenXYText"), QStringLiteral("X:%1  Y:%2")
                                                 .arg(b.find<ValueSlider>("screenXSlider")->value())
                                                 .arg(b.find<ValueSlider>("screenYSlider")->value()));
    EXPECT_TRUE(b.bench.toasts.list.isEmpty());
}

// The inner-diameter and blur sliders start at one x, whatever their labels say, and
// stay there while the values (and so the labels) change.
TEST(ParamsPage, TheMaskSlidersStartAtOneXAndStayThere) {
    PageBench b(Bench::plainName);
    ASSERT_TRUE(b.loaded());
    ASSERT_TRUE(b.open("maskSetting"));
    auto* inner = b.find<ValueSlider>("innerDiameterLengthSlider");
    auto* blur = b.find<ValueSlider>("blurLengthSlider");
    ASSERT_TRUE(inner && blur);
    QWidget* page = inner->window();
    // Measured from the window, since a widget's own x() counts from its parent and the two
    // sliders could not be compared by it.
    auto left = [page](QWidget* w) { return w->mapTo(page, QPoint(0, 0)).x(); };
    const int start = left(inner);
    EXPECT_EQ(left(blur), start);
    EXPECT_EQ(blur->width(), inner->width());
    // Both go to their upper ends, 360 and 255, where the number in the label has three digits.
    b.drag(inner, inner->value(), 360);
    b.drag(blur, blur->value(), 255);
    ASSERT_TRUE(b.bench.settle());
    // Makes sure that the label did change; if it had not, the unchanged positions below would
    // prove nothing.
    ASSERT_EQ(labelText(b, "innerDiameterLengthLabel"), "innerDiameterLength(360)");
    EXPECT_EQ(left(inner), start);
    EXPECT_EQ(left(blur), start);
}

// Brightness and volume send what the slider reports while it moves; the release adds nothing.
TEST(ParamsPage, BrightnessAndVolumeSendWhileDragging) {
    // How many values go out depends on the steps the drag passes through, so the count is left
    // open. What is fixed is that something was sent and that the last value is the target, with
    // nothing different following at the release.
    const struct {
        const char* tile;
        const char* slider;
        quint8 code;
        int target;
    } cases[] = {{"briControl", "briControlSlider", 0x03, 13}, {"volumeControl", "volumeControlSlider", 0x14, 9}};
    PageBench b(Bench::androidName);
    ASSERT_TRUE(b.loaded());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        ASSERT_TRUE(b.open(c.tile));
        auto* slider = b.find<ValueSlider>(c.slider);
        int mark = b.bench.mark();
        b.drag(slider, slider->value(), c.target);
        ASSERT_TRUE(b.bench.settle());
        const QList<int> sent = b.bench.dataFrom(mark, c.code);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.last(), c.target);
        EXPECT_EQ(b.bench.codesFrom(mark).count(c.code), sent.size());
        // A tap on the thumb where it stands changes nothing and sends nothing.
        mark = b.bench.mark();
        // Pressing where the thumb stands yields the value it already has, so neither the press
        // nor the release may send.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->positionOf(c.target), slider->height() / 2));
        ASSERT_TRUE(b.bench.settle());
        EXPECT_TRUE(b.bench.codesFrom(mark).isEmpty());
    }
}

TEST(ParamsPage, TheAngleGoesOutFromTheButtonsAndOnceAtTheDialsRelease) {
    // The display counts the other way round: the shown angle is 360 minus the raw one, so 330 is
    // shown as 30.
    PageBench b(Bench::plainName, [](State& s) { s.angle = 330; });  // shown 30
    ASSERT_TRUE(b.loaded());
    ASSERT_TRUE(b.open("screenControl"));
    auto* dial = b.find<RoundSlider>("roundSlider");
    ASSERT_TRUE(waitUntil([dial] { return !dial->isAnimating(); }));
    b.reveal(dial);
    const QPoint middle = dial->box().center().toPoint();
    // Takes steps relative to the place before: `y` adds them up inside the call, and the button
    // is let go where the last move ended.
    const auto dragDial = [&](const QList<int>& downs) {
        b.press(dial, middle);
        int y = 0;
        for (int dy : downs) b.moveTo(dial, middle + QPoint(0, y += dy));
        b.release(dial, middle + QPoint(0, y));
        turn();
    };

    // Away and back: the same angle goes out again, not one degree less.
    int mark = b.bench.mark();
    // The steps add up to zero (9 + 14 - 5 + 21 - 39), so the pointer ends where it was pressed. A
    // dial that rounded to whole degrees at each step could lose one on the way; 330 must go out
    // unchanged, and only once.
    dragDial({9, 14, -5, 21, -39});
    ASSERT_TRUE(b.bench.settle());
    EXPECT_EQ(b.bench.codesFrom(mark), QList<quint8>({0x11}));
    EXPECT_EQ(b.bench.dataFrom(mark, 0x11), QList<int>({330}));
    EXPECT_EQ(b.vm().angle.value(), 30);

    // Down a fifth of a turn's drag: about 72 degrees on, sent once at the release.
    const int tenth = int(dial->style().dragScale * 2 * dial->style().radius / 10);
    mark = b.bench.mark();
    dragDial({tenth, tenth});
    ASSERT_TRUE(b.bench.settle());
    const int turned = b.vm().angle.value();
    EXPECT_NEAR(turned, 102, 2);
    EXPECT_EQ(b.bench.dataFrom(mark, 0x11), QList<int>({360 - turned}));
    EXPECT_EQ(labelText(b, "angleText"), QString::number(turned));

    // "+" and "-" go round the ends and send at every tap.
    const struct {
        int shown;
        const char* button;
        int sent;
    } taps[] = {{359, "anglePlusButton", 360}, {0, "angleMinusButton", 1}, {30, "anglePlusButton", 329},
                {30, "angleMinusButton", 331}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.button);
        b.vm().setAngle(t.shown);
        // Taken after setAngle, which only prepares the shown angle, so the one value expected
        // below is the tap's.
        mark = b.bench.mark();
        b.find<TapArea>(t.button)->tap();
        ASSERT_TRUE(b.bench.settle());
        EXPECT_EQ(b.bench.dataFrom(mark, 0x11), QList<int>({t.sent}));
    }
}

// Buttons, switches and pickers each reach the display through their operation.
TEST(ParamsPage, EveryControlForwardsToTheViewModel) {
    // All cases run one after the other on one page and one display, so each starts from what the
    // earlier ones left. "The mask mode shown, again" relies on this: it repeats the choice of the
    // case before it and must still send.
    struct Case {
        const char* what;
        std::function<void(PageBench&)> act;
        QList<quint8> codes;  // from the start of what goes out
        std::function<void(PageBench&)> check;
    };
    // Builds the action for a case. The click is delivered to the widget itself, so its section
    // need not be open or scrolled into view. The assertion inside ends only this action, not the
    // test.
    const auto click = [](const char* name) {
        return [name](PageBench& b) {
            QWidget* w = b.find<QWidget>(name);
            ASSERT_NE(w, nullptr) << name;
            QTest::mouseClick(w, Qt::LeftButton);
            turn();
        };
    };
    const auto choose = [](const char* picker, QString text) {
        return [picker, text](PageBench& b) { ASSERT_TRUE(PageBench::choose(b.find<DropDownPicker>(picker), text)); };
    };
    // Gives the data of the latest frame with this code, or -1 if there is none, so a missing
    // frame cannot be taken for a sent 0.
    const auto first = [](PageBench& b, quint8 code) {
        const auto frames = b.bench.display->framesWithCode(code);
        return frames.isEmpty() ? -1 : int(frames.last().data);
    };
    // The switches in the first four cases write and then read the display again: their codes end
    // with 0x0A, 0x2E, 0x2F, the same three that the refresh button sends. The later writes go out
    // without a read after them. Breathing light and remote control are reversed on the wire, so
    // switching them off sends 1, while auto play off sends 0.
    const Case cases[] = {
        {"auto play off, then the report", click("startSwitchSwitch"), {0x17, 0x0A, 0x2E, 0x2F},
         [first](PageBench& b) {
             EXPECT_EQ(first(b, 0x17), 0);
             EXPECT_FALSE(switchOn(b, "startSwitchSwitch"));
         }},
        {"breathing light off", click("breathingSwitchSwitch"), {0x15, 0x0A, 0x2E, 0x2F},
         [first](PageBench& b) { EXPECT_EQ(first(b, 0x15), 1); }},
        {"remote control off", click("remoteSwitchSwitch"), {0x38, 0x0A, 0x2E, 0x2F},
         [first](PageBench& b) { EXPECT_EQ(first(b, 0x38), 1); }},
        {"timing on", click("timingSettingSwitch"), {0x0D, 0x0A, 0x2E, 0x2F},
         [](PageBench& b) { EXPECT_EQ(b.bench.display->state().openTime, "08:00:00"); }},
        {"pure white", click("pureWhiteBgSwitch"), {0x23}, [first](PageBench& b) {
             EXPECT_EQ(first(b, 0x23), 1);
             EXPECT_TRUE(switchOn(b, "pureWhiteBgSwitch"));
         }},
        {"hot spot on", click("hotSpotSwitch"), {0x43}, [first](PageBench& b) { EXPECT_EQ(first(b, 0x43), 1); }},
        {"mobile data on", click("mobileDataSwitch"), {0x44}, [first](PageBench& b) { EXPECT_EQ(first(b, 0x44), 1); }},
        {"mask mode", choose("maskModePicker", "topLevelMask"), {0x22},
         [first](PageBench& b) { EXPECT_EQ(first(b, 0x22), 1); }},
        {"the mask mode shown, again", choose("maskModePicker", "topLevelMask"), {0x22}, {}},
        {"play gap", choose("playGapPicker", "1s"), {0x36}, [first](PageBench& b) { EXPECT_EQ(first(b, 0x36), 1); }},
        {"rotation speed", choose("rotateSpeedPicker", "highSpeed"), {0x37}, [first](PageBench& b) {
             EXPECT_EQ(first(b, 0x37), 2);
             EXPECT_EQ(b.vm().rotateAnimController->period(), 50);
         }},
        {"cloud server is only stored", choose("cloudServerPicker", CloudServerConfig::hosts()[2]), {},
         [](PageBench& b) {
             // No code goes out for this choice, so the view model's index and the picker's text
             // are the only traces of it.
             EXPECT_EQ(b.vm().selectedCloudServerUrlIndex.value(), 2);
             EXPECT_EQ(pickerText(b, "cloudServerPicker"), CloudServerConfig::hosts()[2]);
         }},
        {"general mode", click("generalModeButton"), {0x18}, {}},
        {"rescan", click("rescanButton"), {0x2F}, {}},
        {"Bluetooth", click("btConnectButton"), {0x30},
         [](PageBench& b) { EXPECT_EQ(b.bench.display->state().bluetoothConnected, "11:22:33:44:55:66"); }},
        {"refresh", click("refreshButton"), {0x0A, 0x2E, 0x2F}, {}},
        {"reboot, after asking", [](PageBench& b) {
             // The click alone only opens the question. 0x33 may go out only once "sure" is
             // pressed, and the dialog's text is checked before that.
             QTest::mouseClick(b.find<QWidget>("rebootButton"), Qt::LeftButton);
             turn();
             EXPECT_EQ(b.bench.dialogText("dialogContent"), "rebootDeviceSure");
             b.bench.press("sureButton");
         }, {0x33}, {}},
        {"Wi-Fi", [](PageBench& b) {
             auto* name = b.find<QLineEdit>("wifiNameField");
             auto* password = b.find<QLineEdit>("wifiPasswordField");
             // keyClicks types into whatever the field already holds, so both fields are emptied
             // first.
             name->clear();
             password->clear();
             QTest::keyClicks(name, "home");
             QTest::keyClicks(password, "secret12");
             EXPECT_EQ(b.vm().wifiNameController.text(), "home");
             EXPECT_EQ(password->echoMode(), QLineEdit::Password);
             QTest::mouseClick(b.find<QWidget>("setWifiButton"), Qt::LeftButton);
         }, {0x31, 0x12}, [](PageBench& b) { EXPECT_EQ(b.bench.display->state().wifiSsid, "home"); }},
        {"hot-spot password: at most 8, then only a confirmation", [](PageBench& b) {
             auto* field = b.find<QLineEdit>("hotspotPasswordField");
             // Nine keys are typed and the ninth is dropped, in the field as well as in the view
             // model's controller. The confirmation then sends nothing, which the case's empty
             // code list checks.
             QTest::keyClicks(field, "123456789");
             EXPECT_EQ(field->text(), "12345678");
             EXPECT_EQ(b.vm().hotspotPasswordController.text(), "12345678");
             QTest::mouseClick(b.find<QWidget>("hotspotPasswordButton"), Qt::LeftButton);
             turn();
             EXPECT_EQ(b.bench.dialogText("dialogContent"), "hotspotPasswordNotSent");
             b.bench.press("sureButton");
         }, {}, {}},
    };
    PageBench b(mobileAndroidName, [](State& s) {
        s.coreVersion[1] = 20;  // offers the cloud server
        s.bluetooth = {{"Speaker", "11:22:33:44:55:66"}, {"Headset", "AA:BB:CC:DD:EE:FF"}};
    });
    ASSERT_TRUE(b.loaded());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int mark = b.bench.mark();
        c.act(b);
        ASSERT_TRUE(b.bench.settle());
        turn();
        // Compares the whole list, so a frame too many fails the case just as a missing one does.
        EXPECT_EQ(b.bench.codesFrom(mark), c.codes);
        // Some cases have no check of their own, and calling an empty std::function would throw.
        if (c.check) c.check(b);
    }
    // The messages have piled up over all the cases, so this one look covers every operation
    // above.
    EXPECT_EQ(b.bench.toasts.messages().count("settingFailed"), 0);
}

TEST(ParamsPage, TimeRowsPickATimeWhileTimingIsOn) {
    // The start time has 30 seconds on purpose: the picker takes over hour and minute only, and
    // the time sent later ends in ":00".
    PageBench b(Bench::plainName, [](State& s) {
        s.timingState = 1;
        s.openTime = "07:15:30";
        s.closeTime = "21:00:00";
    });
    ASSERT_TRUE(b.loaded());
    int mark = b.bench.mark();
    b.find<TapArea>("timedStartupRow")->tap();
    turn();
    ASSERT_NE(b.bench.dialog(), nullptr);
    TimeOfDayPicker* picker = nullptr;
    for (QWidget* w : b.bench.dialog()->findChildren<QWidget*>()) {
        if (auto* p = dynamic_cast<TimeOfDayPicker*>(w)) picker = p;
    }
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->time(), QTime(7, 15, 0));  // the stored hour and minute, second 0
    picker->stepHour(1);
    b.bench.press("sureButton");
    // loaded() and not settle(): setting the time is followed by a new refresh, and the row's
    // label below comes from its report. For the same reason only the first code is compared, as
    // the reads come after it.
    ASSERT_TRUE(b.loaded());
    EXPECT_EQ(b.bench.codesFrom(mark).first(), 0x0D);
    EXPECT_EQ(b.bench.display->state().openTime, "08:15:00");
    EXPECT_EQ(b.bench.display->state().closeTime, "21:00:00");
    EXPECT_EQ(labelText(b, "timedStartupRowTime"), "08:15:00");  // from the display's new report

    // Cancelling sends nothing.
    mark = b.bench.mark();
    b.find<TapArea>("timedShutdownRow")->tap();
    turn();
    // The dialog is left without a choice, so not even the unchanged time may go out.
    b.bench.press("cancelButton");
    ASSERT_TRUE(b.bench.settle());
    EXPECT_TRUE(b.bench.codesFrom(mark).isEmpty());

    // Enter answers like "sure": the stop time goes out with the stored start time.
    mark = b.bench.mark();
    b.find<TapArea>("timedShutdownRow")->tap();
    turn();
    ASSERT_NE(b.bench.dialog(), nullptr);
    auto* stop = b.bench.dialog()->findChild<TimeOfDayPicker*>("timePicker");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->time(), QTime(21, 0));
    // Steps from 00 back to 59 without borrowing from the hour: 21:00 becomes 21:59, not 20:59.
    stop->stepMinute(-1);
    QTest::keyClick(b.bench.dialog(), Qt::Key_Return);
    ASSERT_TRUE(b.loaded());
    // The key must close the dialog as well as answer it.
    EXPECT_EQ(b.bench.dialog(), nullptr);
    EXPECT_EQ(b.bench.codesFrom(mark).first(), 0x0D);
    EXPECT_EQ(b.bench.display->state().openTime, "08:15:00");
    EXPECT_EQ(b.bench.display->state().closeTime, "21:59:00");  // the minutes wrap alone
}

// A report that arrives while a slider is held does not take the gesture away: the
// release still sends the value where the finger let go.
TEST(ParamsPage, AReportDuringADragLeavesTheDragAlone) {
    PageBench b(Bench::plainName);
    ASSERT_TRUE(b.loaded());
    ASSERT_TRUE(b.open("screenControl"));
    auto* slider = b.find<ValueSlider>("screenXSlider");
    b.reveal(slider);
    const auto at = [slider](int v) { return QPoint(slider->positionOf(v), slider->height() / 2); };
    b.press(slider, at(0));
    // The button stays down from the press above until the release at 60, so the whole refresh
    // falls within one gesture.
    b.moveTo(slider, at(40));
    b.bench.display->state().moveX = 200;  // the display now reports X -72
    // Taken before the refresh, so the check on 0x20 would also catch a value sent because of the
    // report, such as 200 for the reported -72.
    const int mark = b.bench.mark();
    b.vm().refreshData();
    ASSERT_TRUE(b.loaded());
    turn();
    b.moveTo(slider, at(60));
    b.release(slider, at(60));
    ASSERT_TRUE(b.bench.settle());
    const int held = slider->value();
    EXPECT_NEAR(held, 60, 3);
    // One value only, and the one under the finger: about 128 - 60 = 68.
    EXPECT_EQ(b.bench.dataFrom(mark, 0x20), QList<int>({128 - held}));
    EXPECT_EQ(b.vm().screenX.value(), held);
}

// A rebuild of the page (a language change does one) keeps open sections open, the
// scroll position and the dial with its animation.
TEST(ParamsPage, OpenSectionsScrollAndDialOutliveARebuild) {
    PageBench b(Bench::plainName);
    ASSERT_TRUE(b.loaded());
    ASSERT_TRUE(b.open("screenControl"));
    ASSERT_TRUE(b.open("maskSetting"));
    // A QPointer becomes null when its object is destroyed, which shows below whether the rebuild
    // kept this very dial or made a new one.
    QPointer<RoundSlider> dial = b.find<RoundSlider>("roundSlider");
    b.vm().setAngle(270);  // the dial sets off towards it
    turn();
    // Without a running animation at this point, the last check of the test would have nothing to
    // show.
    ASSERT_TRUE(dial->isAnimating());
    auto* area = b.find<QScrollArea>("paramsScroll");
    // A scroll bar cuts a value to its maximum, so there must be more than 200 to scroll or the
    // position could not be set and recognised.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 200);
    area->verticalScrollBar()->setValue(200);

    b.page->rebuild();
    turn();
    auto* again = b.find<QScrollArea>("paramsScroll");
    // Shows that the rebuild did replace the widgets around the dial. From here on `area` is only
    // compared and not used, as the old scroll area may be gone.
    ASSERT_NE(again, area);
    EXPECT_TRUE(b.tile("screenControl")->isExpanded());
    EXPECT_TRUE(b.tile("maskSetting")->isExpanded());
    EXPECT_FALSE(b.tile("deviceInfo")->isExpanded());
    // Waits, because the new scroll bar cannot take 200 until its content is laid out and the
    // range reaches that far.
    EXPECT_TRUE(waitUntil([again] { return again->verticalScrollBar()->value() == 200; }));
    ASSERT_FALSE(dial.isNull());
    EXPECT_EQ(b.find<RoundSlider>("roundSlider"), dial.data());
    // 270 / 360 = 0.75. While the dial is still turning, value() already gives the angle it is
    // heading for.
    EXPECT_DOUBLE_EQ(dial->value(), 0.75);
    EXPECT_TRUE(dial->isAnimating());
}

// The back arrow is there only when the embedding screen gives a way back, and it
// calls that and reaches for no other screen.
TEST(ParamsPage, TheBackArrowCallsTheEmbeddingScreensCallback) {
    // Both cases end at the same checks: with a callback the arrow exists and one tap calls it
    // once; without one there is no arrow and the count stays 0.
    for (const bool embedded : {true, false}) {
        SCOPED_TRACE(embedded);
        int backs = 0;
        auto unionVm = std::make_shared<UnionViewModel>();
        unionVm->unionPageType = UnionPageType::paramsConfig;
        // Registered before the page is built, so code that looks the view model up by its type
        // finds this one. If the arrow switched the screen through it, unionPageType would change
        // and the last check would fail.
        ViewModelRegistry::instance().put(std::type_index(typeid(UnionViewModel)), unionVm);
        PageBench b(Bench::plainName, {}, embedded ? std::function<void()>([&backs] { ++backs; }) : nullptr);
        auto* back = b.find<TapArea>("backArrow");
        EXPECT_EQ(back != nullptr, embedded);
        if (back) back->tap();
        EXPECT_EQ(backs, embedded ? 1 : 0);
        EXPECT_EQ(unionVm->unionPageType.value(), UnionPageType::paramsConfig);
        ASSERT_TRUE(b.loaded());
    }
}

TEST(ParamsPage, BluetoothPickerChoosesTheFirstOfEqualNames) {
    // Two entries share a name but not an address, so the name alone cannot tell them apart.
    PageBench b(Bench::androidName, [](State& s) {
        s.bluetooth = {{"Speaker", "11:22:33:44:55:66"}, {"Speaker", "22:33:44:55:66:77"}, {"Headset", "AA:BB"}};
    });
    ASSERT_TRUE(b.loaded());
    turn();
    auto* picker = b.find<DropDownPicker>("bluetoothPicker");
    EXPECT_EQ(picker->items(), QStringList({"Speaker", "Speaker", "Headset"}));
    // Moves the choice to index 2 first; otherwise the 0 expected after the next choice could
    // simply be the start value.
    ASSERT_TRUE(PageBench::choose(picker, "Headset"));
    turn();
    EXPECT_EQ(b.vm().selectedBtDeviceIndex.value(), 2);
    EXPECT_EQ(pickerText(b, "bluetoothPicker"), "Headset");
    // Looked up again, since the change of choice may have made the page build a new picker.
    picker = b.find<DropDownPicker>("bluetoothPicker");
    picker->menu()->actions()[1]->trigger();  // the second "Speaker"
    turn();
    // Entry 1 was triggered, but the choice is matched by its text, and the first "Speaker" stands
    // at index 0.
    EXPECT_EQ(b.vm().selectedBtDeviceIndex.value(), 0);

    // An empty list shows an empty choice and offers nothing.
    b.bench.display->state().bluetooth.clear();
    // Clearing the fake's list does not reach the page by itself; the rescan reads the list anew.
    b.find<TapArea>("rescanButton")->tap();
    ASSERT_TRUE(b.bench.settle());
    turn();
    EXPECT_EQ(pickerText(b, "bluetoothPicker"), "");
    EXPECT_TRUE(b.find<DropDownPicker>("bluetoothPicker")->items().isEmpty());
}

}  // namespace

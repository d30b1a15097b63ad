// The parameter view model against a fake display: the display's reports turned
// into screen values, the bytes each setter sends, rollback on refusal, coalesced
// sends, the refresh guard, the rules a display's name sets and the preview period.
#include "params_support.h"

#include "pages/paramsConfig/rotate_anim_controller.h"

using namespace params_test;

namespace {

using State = fake::FakeDisplayState;

// The fixture holds no state. Tests build their own Bench, so a display, view model and toast list
// never carry over from one test to the next.
class ParamsConfigTest : public ::testing::Test {};

// The display reports a raw value; the screen shows its own form of it.
TEST_F(ParamsConfigTest, ReportsBecomeScreenValues) {
    // One row writes a raw field into the fake display, and a reader pulls the matching screen
    // value out of the view model. Booleans are cast to int so that a single expected type serves
    // the whole table.
    struct Case {
        const char* what;
        std::function<void(State&)> raw;
        std::function<int(const VM&)> shown;
        int expected;
    };
    // The angle runs the other way on the display: raw 1 shows 360 - 1 = 359, and both 0 and 360
    // show 0. Offsets are centred on 128, with X mirrored: raw 118 gives X = 128 - 118 = 10 but Y
    // = 118 - 128 = -10. Mask angles have a different zero per side: top is raw - 512, left raw -
    // 1024, bottom raw - 1536. Right keeps 0 to 512 and subtracts 2048 from the high values, so
    // 1536 shows -512.
    const Case cases[] = {
        {"angle 0", [](State& s) { s.angle = 0; }, [](const VM& v) { return v.angle.value(); }, 0},
        {"angle 360", [](State& s) { s.angle = 360; }, [](const VM& v) { return v.angle.value(); }, 0},
        {"angle 1", [](State& s) { s.angle = 1; }, [](const VM& v) { return v.angle.value(); }, 359},
        {"angle 180", [](State& s) { s.angle = 180; }, [](const VM& v) { return v.angle.value(); }, 180},
        {"offset X -10 flips", [](State& s) { s.moveX = 118; }, [](const VM& v) { return v.screenX.value(); }, 10},
        {"offset Y -10 stays", [](State& s) { s.moveY = 118; }, [](const VM& v) { return v.screenY.value(); }, -10},
        {"right 1536", [](State& s) { s.rightMaskAngle = 1536; }, [](const VM& v) { return v.rightMaskAngle.value(); }, -512},
        {"right 2047", [](State& s) { s.rightMaskAngle = 2047; }, [](const VM& v) { return v.rightMaskAngle.value(); }, -1},
        {"right 512", [](State& s) { s.rightMaskAngle = 512; }, [](const VM& v) { return v.rightMaskAngle.value(); }, 512},
        {"right 0", [](State& s) { s.rightMaskAngle = 0; }, [](const VM& v) { return v.rightMaskAngle.value(); }, 0},
        {"top 0", [](State& s) { s.topMaskAngle = 0; }, [](const VM& v) { return v.topMaskAngle.value(); }, -512},
        {"bottom 2047", [](State& s) { s.bottomMaskAngle = 2047; }, [](const VM& v) { return v.bottomMaskAngle.value(); }, 511},
        {"left 512", [](State& s) { s.leftMaskAngle = 512; }, [](const VM& v) { return v.leftMaskAngle.value(); }, -512},
        {"top distance", [](State& s) { s.topMaskDistance = 1023; }, [](const VM& v) { return v.topMaskDistance.value(); }, 1023},
        {"bottom distance", [](State& s) { s.bottomMaskDistance = 700; }, [](const VM& v) { return v.bottomMaskDistance.value(); }, 700},
        {"left distance", [](State& s) { s.leftMaskDistance = 361; }, [](const VM& v) { return v.leftMaskDistance.value(); }, 361},
        {"right distance", [](State& s) { s.rightMaskDistance = 999; }, [](const VM& v) { return v.rightMaskDistance.value(); }, 999},
        {"mask mode", [](State& s) { s.maskMode = 3; }, [](const VM& v) { return v.maskModeIndex.value(); }, 3},
        {"pure white", [](State& s) { s.pureWhiteBg = 1; }, [](const VM& v) { return int(v.pureWhiteBg.value()); }, 1},
        {"inner diameter", [](State& s) { s.innerDiameterLength = 360; }, [](const VM& v) { return v.innerDiameterLength.value(); }, 360},
        {"blur", [](State& s) { s.blurLength = 255; }, [](const VM& v) { return v.blurLength.value(); }, 255},
        {"brightness", [](State& s) { s.light = 15; }, [](const VM& v) { return v.light.value(); }, 15},
        {"volume", [](State& s) { s.volume = 10; }, [](const VM& v) { return v.volume.value(); }, 10},
        {"rotation speed", [](State& s) { s.rotateSpeed = 2; }, [](const VM& v) { return v.rotateSpeed.value(); }, 2},
        {"play gap", [](State& s) { s.playGap = 4; }, [](const VM& v) { return v.selectedPlayGapIndex.value(); }, 4},
        {"play gap not reported", [](State& s) { s.configLevel = 13; }, [](const VM& v) { return v.selectedPlayGapIndex.value(); }, -1},
        {"hot spot 1 is on", [](State& s) { s.hotspotState = 1; }, [](const VM& v) { return int(v.hotSpot.value()); }, 1},
        {"hot spot 2 is off", [](State& s) { s.hotspotState = 2; }, [](const VM& v) { return int(v.hotSpot.value()); }, 0},
        {"mobile data 1 is on", [](State& s) { s.g4State = 1; }, [](const VM& v) { return int(v.g4State.value()); }, 1},
        {"mobile data 2 is off", [](State& s) { s.g4State = 2; }, [](const VM& v) { return int(v.g4State.value()); }, 0},
    };
    // A single bench serves the whole table, which also shows that a later report replaces the
    // values of an earlier one.
    Bench b;
    const State initial = b.display->state();
    ASSERT_TRUE(b.open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restoring the opening state first means a row differs from it in its own field alone.
        // Without this, the earlier rows' raw values, such as the lowered config level, would leak
        // into later ones.
        b.display->state() = initial;
        c.raw(b.display->state());
        ASSERT_TRUE(b.refresh());
        EXPECT_EQ(c.shown(*b.vm), c.expected);
    }
    // Checked once after the loop, since the toast list grows across the rows: a single failed
    // read anywhere would show here.
    EXPECT_TRUE(b.toasts.list.isEmpty());
}

// The bench is never opened here, so these are the view model's own defaults. Some differ from
// what the fake display reports: the rotation speed starts at 1 but becomes 0 once the display has
// been read.
TEST_F(ParamsConfigTest, StartValuesHoldUntilTheFirstReport) {
    Bench b;
    const VM& vm = *b.vm;
    EXPECT_EQ(vm.rotateSpeed.value(), 1);
    EXPECT_EQ(vm.angle.value(), 0);
    EXPECT_EQ(vm.topMaskDistance.value(), 360);
    EXPECT_EQ(vm.rightMaskDistance.value(), 360);
    // -1 stands for "not reported". It has to lie outside the picker positions, because 0 is a
    // valid choice; the play gap picker shows the same -1 when the display leaves its value out.
    EXPECT_EQ(vm.deviceConfig.value().serverType, -1);
    EXPECT_EQ(vm.deviceConfig.value().playGap, -1);
    EXPECT_EQ(vm.timeOpenTime, "08:00:00");
    EXPECT_EQ(vm.timeOffTime, "21:00:00");
    // List order is part of the protocol, because the position is the number sent to the display.
    // Play gap 1 means "1s", and "0s" sits last at position 6 rather than first.
    EXPECT_EQ(vm.playGapList, QStringList({"0.5s", "1s", "1.5s", "2s", "2.5s", "3s", "0s"}));
    EXPECT_EQ(vm.maskModeList, QStringList({"noMask", "topLevelMask", "bottomLevelMask", "bottomLevelMixedMask"}));
    EXPECT_EQ(vm.rotateSpeedList, QStringList({"normal", "lowSpeed", "highSpeed"}));
    EXPECT_EQ(vm.cloudServerUrlList.size(), 3);
    EXPECT_TRUE(vm.showsCloudServerChoice()) << "no versions reported yet";
}

TEST_F(ParamsConfigTest, TheConfigurationKeepsTheCloudChoiceAndTimesWithoutAReport) {
    // The display reports server 2 while the user picks position 1, so the two sources can be told
    // apart in the check after opening.
    Bench b(Bench::androidName, [](State& s) {
        s.serverType = 2;
        s.openTime = "07:15:00";
        s.closeTime = "20:00:00";
    });
    // Chosen before the display is opened, so the first report arrives after the choice and would
    // overwrite it if the report were allowed to set this picker.
    b.vm->setCloudServerUrlIndex(1);
    ASSERT_TRUE(b.open());
    EXPECT_EQ(b.vm->selectedCloudServerUrlIndex.value(), 1) << "the user's choice, not the reported server";
    EXPECT_EQ(b.vm->timeOpenTime, "07:15:00");
    EXPECT_EQ(b.vm->timeOffTime, "20:00:00");
    // A report without both times leaves the stored ones.
    b.display->state().closeTime.clear();
    // Just the stop time is missing from this report, yet both stored times must survive: the pair
    // is taken together or not at all.
    ASSERT_TRUE(b.refresh());
    EXPECT_EQ(b.vm->timeOpenTime, "07:15:00");
    EXPECT_EQ(b.vm->timeOffTime, "20:00:00");
}

// Each setter shows its value at once, sends the display's encoding, and reads back
// the same value.
TEST_F(ParamsConfigTest, EverySetterSendsItsEncodingAndReadsItBack) {
    // A row names the setter call, the one command code and number expected on the wire, and the
    // value the screen must show both before the answer and after a fresh read.
    struct Case {
        const char* what;
        std::function<void(VM&)> set;
        quint8 code;
        int data;
        std::function<int(const VM&)> shown;
        int expected;
    };
    // Readers used by several rows are named once here; the rest are written inside their rows.
    const auto angle = [](const VM& v) { return v.angle.value(); };
    const auto x = [](const VM& v) { return v.screenX.value(); };
    const auto y = [](const VM& v) { return v.screenY.value(); };
    const auto right = [](const VM& v) { return v.rightMaskAngle.value(); };
    // The encodings are the inverse of the report conversions. Angle sends 360 - a, so 0 goes out
    // as 360 and 359 as 1. Offset X sends 128 - x and Y sends 128 + y, so -127 becomes 255 on X
    // but 1 on Y. Top adds 512, left 1024 and bottom 1536; right adds 2048 to negative values, so
    // -1 becomes 2047. Rows such as "right 0" and "pure white off" repeat the value already shown
    // and still expect a frame.
    const Case cases[] = {
        {"angle 360 is stored as 0", [](VM& v) { v.setAngle(360, true); }, 0x11, 360, angle, 0},
        {"angle 0", [](VM& v) { v.setAngle(0, true); }, 0x11, 360, angle, 0},
        {"angle 359", [](VM& v) { v.setAngle(359, true); }, 0x11, 1, angle, 359},
        {"offset X -127", [](VM& v) { v.setScreenXY(-127, true, true); }, 0x20, 255, x, -127},
        {"offset Y -127", [](VM& v) { v.setScreenXY(-127, false, true); }, 0x21, 1, y, -127},
        {"offset X 0", [](VM& v) { v.setScreenXY(0, true, true); }, 0x20, 128, x, 0},
        {"offset Y 0", [](VM& v) { v.setScreenXY(0, false, true); }, 0x21, 128, y, 0},
        {"offset X 127", [](VM& v) { v.setScreenXY(127, true, true); }, 0x20, 1, x, 127},
        {"right -512", [](VM& v) { v.setRightMaskAngle(-512, true); }, 0x26, 1536, right, -512},
        {"right -1", [](VM& v) { v.setRightMaskAngle(-1, true); }, 0x26, 2047, right, -1},
        {"right 0", [](VM& v) { v.setRightMaskAngle(0, true); }, 0x26, 0, right, 0},
        {"top -512", [](VM& v) { v.setTopMaskAngle(-512, true); }, 0x28, 0, [](const VM& v) { return v.topMaskAngle.value(); }, -512},
        {"bottom 511", [](VM& v) { v.setBottomMaskAngle(511, true); }, 0x2C, 2047, [](const VM& v) { return v.bottomMaskAngle.value(); }, 511},
        {"left 512", [](VM& v) { v.setLeftMaskAngle(512, true); }, 0x2A, 1536, [](const VM& v) { return v.leftMaskAngle.value(); }, 512},
        {"top distance", [](VM& v) { v.setTopMaskDistance(1023, true); }, 0x29, 1023, [](const VM& v) { return v.topMaskDistance.value(); }, 1023},
        {"bottom distance", [](VM& v) { v.setBottomMaskDistance(400, true); }, 0x2D, 400, [](const VM& v) { return v.bottomMaskDistance.value(); }, 400},
        {"left distance", [](VM& v) { v.setLeftMaskDistance(361, true); }, 0x2B, 361, [](const VM& v) { return v.leftMaskDistance.value(); }, 361},
        {"right distance", [](VM& v) { v.setRightMaskDistance(777, true); }, 0x27, 777, [](const VM& v) { return v.rightMaskDistance.value(); }, 777},
        {"brightness", [](VM& v) { v.setLight(15, true); }, 0x03, 15, [](const VM& v) { return v.light.value(); }, 15},
        {"volume", [](VM& v) { v.setVolume(10, true); }, 0x14, 10, [](const VM& v) { return v.volume.value(); }, 10},
        {"rotation speed", [](VM& v) { v.setRotateSpeed(2, true); }, 0x37, 2, [](const VM& v) { return v.rotateSpeed.value(); }, 2},
        {"play gap", [](VM& v) { v.setPlayGapIndex(1, true); }, 0x36, 1, [](const VM& v) { return v.selectedPlayGapIndex.value(); }, 1},
        {"mask mode", [](VM& v) { v.setMaskModeIndex(3, true); }, 0x22, 3, [](const VM& v) { return v.maskModeIndex.value(); }, 3},
        {"pure white on", [](VM& v) { v.setPureWhiteBg(true, true); }, 0x23, 1, [](const VM& v) { return int(v.pureWhiteBg.value()); }, 1},
        {"pure white off", [](VM& v) { v.setPureWhiteBg(false, true); }, 0x23, 0, [](const VM& v) { return int(v.pureWhiteBg.value()); }, 0},
        {"inner diameter", [](VM& v) { v.setInnerDiameterLength(360, true); }, 0x24, 360, [](const VM& v) { return v.innerDiameterLength.value(); }, 360},
        {"blur", [](VM& v) { v.setBlurLength(255, true); }, 0x25, 255, [](const VM& v) { return v.blurLength.value(); }, 255},
        {"hot spot on", [](VM& v) { v.setHotSpot(true, true); }, 0x43, 1, [](const VM& v) { return int(v.hotSpot.value()); }, 1},
        {"mobile data on", [](VM& v) { v.set4gState(true, true); }, 0x44, 1, [](const VM& v) { return int(v.g4State.value()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh bench per row keeps a value set by one row from being the starting point of the
        // next.
        Bench b;
        ASSERT_TRUE(b.open());
        // Marked after opening, so the reads made while opening do not count among the setter's
        // frames.
        const int from = b.mark();
        c.set(*b.vm);
        // Nothing has waited for the display yet, so this value can only come from the setter
        // itself.
        EXPECT_EQ(c.shown(*b.vm), c.expected) << "shown before the display answers";
        EXPECT_EQ(b.dialog(), nullptr);
        ASSERT_TRUE(b.settle());
        // The whole list is compared, not just searched: a second send, or a read triggered by the
        // setter, fails the row as well.
        EXPECT_EQ(b.codesFrom(from), QList<quint8>{c.code});
        EXPECT_EQ(b.dataFrom(from, c.code), QList<int>{c.data});
        // The refresh loads the view model from the display again, so the next check covers both
        // directions. Angle 359 was sent as 1, and 1 must come back as 359.
        ASSERT_TRUE(b.refresh());
        EXPECT_EQ(c.shown(*b.vm), c.expected) << "read back from the display";
        EXPECT_TRUE(b.toasts.list.isEmpty());
    }
}

TEST_F(ParamsConfigTest, SettersWithoutSendingSendNothing) {
    Bench b;
    ASSERT_TRUE(b.open());
    // Taken after opening and compared after the refresh below, so the span holds the setters'
    // traffic, which should be none, plus one round of reads.
    const int from = b.mark();
    VM& vm = *b.vm;
    // The last argument, which asks for a send, is left out of these calls. Its default must
    // therefore mean "store only", and sliders rely on that while they are dragged.
    vm.setLight(3);
    vm.setVolume(4);
    vm.setAngle(10);
    vm.setScreenXY(5, true);
    vm.setRotateSpeed(2);
    vm.setPlayGapIndex(3);
    vm.setMaskModeIndex(1);
    vm.setPureWhiteBg(true);
    vm.setInnerDiameterLength(20);
    vm.setBlurLength(30);
    vm.setTopMaskAngle(40);
    vm.setRightMaskDistance(500);
    vm.setHotSpot(true);
    vm.set4gState(false);
    EXPECT_TRUE(b.idle());
    ASSERT_TRUE(b.refresh());
    EXPECT_EQ(b.codesFrom(from), b.readCodes()) << "only the refresh's reads";
    EXPECT_EQ(b.dialog(), nullptr);
    EXPECT_TRUE(b.toasts.list.isEmpty());
}

// A refusal puts back the display's value, notifies it and shows "settingFailed".
TEST_F(ParamsConfigTest, ARefusedOffsetComesBackWithItsToast) {
    // Both axes show 10 although their raw values differ, because X is mirrored: 128 - 118 = 10
    // and 138 - 128 = 10.
    Bench b(Bench::androidName, [](State& s) {
        s.moveX = 118;  // shows 10
        s.moveY = 138;  // shows 10
    });
    ASSERT_TRUE(b.open());
    ASSERT_EQ(b.vm->screenX.value(), 10);
    // Both axes share one listener id, so the pair is recorded at each notification. That exposes
    // a rollback that disturbs Y as well as one that forgets to notify.
    QList<QPair<int, int>> seen;
    b.vm->addListener(VM::screenXYId, [&] { seen.append({b.vm->screenX.value(), b.vm->screenY.value()}); });

    // The refusal is played as a display that does not answer code 0x20, the X offset. Y has its
    // own code, 0x21, and is not affected.
    b.display->addFault(fake::FakeFault::silence(), 0x20);
    b.vm->setScreenXY(20, true, true);
    EXPECT_EQ(b.vm->screenX.value(), 20);
    ASSERT_TRUE(waitUntil([&] { return b.toasts.messages().contains("settingFailed"); }, 5000));
    turn();
    EXPECT_EQ(b.vm->screenX.value(), 10);
    EXPECT_EQ(b.vm->screenY.value(), 10) << "the other axis is not touched";
    // Exactly two notifications are allowed: the change to 20 shown at once, then the return to
    // 10. An extra or missing one would leave bound controls redrawing needlessly or showing a
    // stale value.
    EXPECT_EQ(seen, (QList<QPair<int, int>>{{20, 10}, {10, 10}}));
    ASSERT_EQ(b.toasts.list.size(), 1);
    EXPECT_FALSE(b.toasts.list.first().success);
}

TEST_F(ParamsConfigTest, EveryRefusalPutsBackTheValueBeforeTheChange) {
    // The before and during values differ in each row, so a setter that never showed its value and
    // one that never rolled back both fail.
    struct Case {
        const char* what;
        quint8 code;
        std::function<void(VM&)> set;
        std::function<int(const VM&)> shown;
        int before;
        int during;
        const char* toast;
    };
    // The before values come from the display's first report, not from the view model's defaults:
    // the rotation speed rolls back to 0, although it starts at 1. The hot spot and mobile data
    // switches have failure texts of their own; the other rows share the general one.
    const Case cases[] = {
        {"brightness", 0x03, [](VM& v) { v.setLight(3, true); }, [](const VM& v) { return v.light.value(); }, 8, 3, "settingFailed"},
        {"volume", 0x14, [](VM& v) { v.setVolume(9, true); }, [](const VM& v) { return v.volume.value(); }, 5, 9, "settingFailed"},
        {"angle", 0x11, [](VM& v) { v.setAngle(90, true); }, [](const VM& v) { return v.angle.value(); }, 0, 90, "settingFailed"},
        {"right mask angle", 0x26, [](VM& v) { v.setRightMaskAngle(-200, true); }, [](const VM& v) { return v.rightMaskAngle.value(); }, 0, -200, "settingFailed"},
        {"mask mode", 0x22, [](VM& v) { v.setMaskModeIndex(2, true); }, [](const VM& v) { return v.maskModeIndex.value(); }, 0, 2, "settingFailed"},
        {"pure white", 0x23, [](VM& v) { v.setPureWhiteBg(true, true); }, [](const VM& v) { return int(v.pureWhiteBg.value()); }, 0, 1, "settingFailed"},
        {"rotation speed", 0x37, [](VM& v) { v.setRotateSpeed(1, true); }, [](const VM& v) { return v.rotateSpeed.value(); }, 0, 1, "settingFailed"},
        {"hot spot on", 0x43, [](VM& v) { v.setHotSpot(true, true); }, [](const VM& v) { return int(v.hotSpot.value()); }, 0, 1, "openHotspotFail"},
        {"mobile data on", 0x44, [](VM& v) { v.set4gState(true, true); }, [](const VM& v) { return int(v.g4State.value()); }, 0, 1, "open4gFail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        ASSERT_TRUE(b.open());
        ASSERT_EQ(c.shown(*b.vm), c.before);
        b.display->addFault(fake::FakeFault::silence(), c.code);
        c.set(*b.vm);
        EXPECT_EQ(c.shown(*b.vm), c.during);
        ASSERT_TRUE(waitUntil([&] { return !b.toasts.list.isEmpty(); }, 5000));
        EXPECT_EQ(c.shown(*b.vm), c.before);
        // Comparing the full list also rules out a second toast for the same refusal.
        EXPECT_EQ(b.toasts.messages(), QStringList{c.toast});
        EXPECT_FALSE(b.toasts.list.first().success);
    }
}

// A slider stores while dragged and sends once on release; a refusal of the release
// goes back to where the drag started.
TEST_F(ParamsConfigTest, ADragSendsOnceAndARefusalReturnsToItsStart) {
    // The same bench is used for both halves: the accepted drag to 100 becomes the value that the
    // refused drag must return to.
    Bench b;
    ASSERT_TRUE(b.open());
    int from = b.mark();
    // These 21 calls store without sending. The release then repeats the last value with the send
    // flag, which is the sole frame expected: 100 + 512 = 612.
    for (int v = 0; v <= 100; v += 5) b.vm->setTopMaskAngle(v);
    b.vm->setTopMaskAngle(100, true);
    ASSERT_TRUE(b.settle());
    EXPECT_EQ(b.dataFrom(from, 0x28), QList<int>{612});
    EXPECT_EQ(b.codesFrom(from), QList<quint8>{0x28});
    EXPECT_EQ(b.vm->topMaskAngle.value(), 100);

    b.display->addFault(fake::FakeFault::silence(), 0x28);
    // A new mark keeps the accepted 612 out of the second comparison.
    from = b.mark();
    // The loop already stores 200 before the release sends it. A rollback to the value held just
    // before the send would stay at 200; it has to remember 100, the last value the display
    // confirmed.
    for (int v = 100; v <= 200; v += 10) b.vm->setTopMaskAngle(v);
    b.vm->setTopMaskAngle(200, true);
    ASSERT_TRUE(waitUntil([&] { return b.toasts.messages().contains("settingFailed"); }, 5000));
    EXPECT_EQ(b.vm->topMaskAngle.value(), 100) << "the value the display had before the drag";
    EXPECT_EQ(b.dataFrom(from, 0x28), QList<int>{712});
    EXPECT_EQ(b.toasts.list.size(), 1);
}

// A slider that sends every value: one send in flight, the newest waiting, so the
// display's queue of eight never overflows.
TEST_F(ParamsConfigTest, AFastSendingDragIsCoalesced) {
    // A row fixes how many brightness frames go unanswered, which values still reach the wire, and
    // where the screen ends up.
    struct Case {
        const char* what;
        int refusedSends;  // how many of the sends the display ignores
        QList<int> sent;
        int shownAfter;
        QStringList toasts;
    };
    // Of the fifteen calls, 1 goes out at once and 2 to 14 are each replaced while waiting, so 15
    // is the second and last frame. A refusal of 1 is silent because a newer value is still to
    // come. When 15 fails too, the screen returns to 8, the last confirmed value, and one toast is
    // shown.
    const Case cases[] = {
        {"all accepted", 0, {1, 15}, 15, {}},
        {"the first refused, the newest accepted", 1, {1, 15}, 15, {}},
        {"both refused", 2, {1, 15}, 8, {"settingFailed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        ASSERT_TRUE(b.open());
        ASSERT_EQ(b.vm->light.value(), 8);
        // The count limits the fault to that many frames, so a count of 1 hits the first send and
        // lets the second through. Zero skips the fault altogether.
        if (c.refusedSends) b.display->addFault(fake::FakeFault::silence(), 0x03, c.refusedSends);
        const int from = b.mark();
        for (int v = 1; v <= 15; ++v) b.vm->setLight(v, true);
        EXPECT_EQ(b.vm->light.value(), 15);
        // Checked straight after the burst, before any answer is handled, when the backlog would
        // be at its largest. Without coalescing, up to fourteen requests could be waiting here.
        EXPECT_LE(b.device->waitingRequests(), 1);
        ASSERT_TRUE(b.settle());
        turn();
        EXPECT_EQ(b.dataFrom(from, 0x03), c.sent);
        EXPECT_EQ(b.vm->light.value(), c.shownAfter);
        EXPECT_EQ(b.toasts.messages(), c.toasts);
        if (!c.refusedSends) {
            EXPECT_EQ(b.display->state().light, 15);
        }
    }
}

// A report that arrives while a change is on its way does not undo the change.
TEST_F(ParamsConfigTest, AReportDuringASendKeepsTheUsersValue) {
    Bench b;
    ASSERT_TRUE(b.open());
    // The delay applies to the configuration read, code 0x0A, so its answer is held back while the
    // brightness change is made.
    b.display->addFault(fake::FakeFault::late(100), 0x0A);
    b.vm->refreshData();  // reads the old brightness 8
    // The order matters: the read is requested first and the change follows while it is pending.
    // The report's 8 is then older than the user's 12 and must not replace it.
    b.vm->setLight(12, true);
    ASSERT_TRUE(b.settle());
    turn();
    EXPECT_EQ(b.vm->light.value(), 12);
    EXPECT_EQ(b.display->state().light, 12);
    EXPECT_TRUE(b.toasts.list.isEmpty());
}

TEST_F(ParamsConfigTest, PickerPositionsOutsideTheirListsAreIgnored) {
    Bench b;
    ASSERT_TRUE(b.open());
    const int from = b.mark();
    // The first position past the end and -1 are the cases tested. The play gap list has seven
    // entries, so 6 is the last valid position; the speed list ends at 2, the mask list at 3 and
    // the cloud list at 2.
    b.vm->setPlayGapIndex(7, true);
    b.vm->setPlayGapIndex(-1, true);
    b.vm->setRotateSpeed(3, true);
    b.vm->setMaskModeIndex(4, true);
    b.vm->setCloudServerUrlIndex(3);
    b.vm->setCloudServerUrlIndex(-1);
    b.vm->setBtDeviceIndex(0);  // the list is empty
    // An ignored position must not reach the display even when sending was asked for.
    EXPECT_TRUE(b.idle());
    // These are the values held after opening. An ignored position is dropped, not clamped:
    // clamping -1 would have moved the play gap to 0.
    EXPECT_EQ(b.vm->selectedPlayGapIndex.value(), 6);
    EXPECT_EQ(b.vm->rotateSpeed.value(), 0);
    EXPECT_EQ(b.vm->maskModeIndex.value(), 0);
    EXPECT_EQ(b.vm->selectedCloudServerUrlIndex.value(), 0);
    EXPECT_EQ(b.vm->selectedBtDeviceIndex.value(), 0);
    // In range, the store-only pickers keep the choice and send nothing.
    b.vm->setCloudServerUrlIndex(2);
    EXPECT_EQ(b.vm->selectedCloudServerUrlIndex.value(), 2);
    EXPECT_TRUE(b.idle());
    ASSERT_TRUE(b.refresh());
    EXPECT_EQ(b.codesFrom(from), b.readCodes()) << "only the refresh's reads";
}

TEST_F(ParamsConfigTest, ARefreshRunsOnceAtATime) {
    Bench b;
    ASSERT_TRUE(b.open());
    const int from = b.mark();
    // The mask answer ends the refresh while the Bluetooth list is still on its way:
    // a refresh asked for right then starts at once.
    bool btPending = false;
    // Guards the listener against its own effect. The refresh it starts ends too and notifies
    // again, so without this flag each refresh would start another and the test would never
    // settle.
    bool again = false;
    b.vm->addListener(VM::isRefreshingDeviceId, [&] {
        // The listener runs for both changes of the flag; the one of interest is the change to
        // false, which marks the end of a refresh.
        if (b.vm->isRefreshingDevice.value() || again) return;
        again = true;
        // The Bluetooth read counts as outstanding whether it has been sent and awaits its answer
        // or is still queued. It is sampled before the new refresh, which would add requests of
        // its own.
        btPending = b.device->pendingCommands().contains(0x2F) || b.device->waitingRequests() > 0;
        b.vm->refreshData();
    });
    b.vm->refreshData();
    EXPECT_TRUE(b.vm->isRefreshingDevice.value());
    // This second request falls inside the running refresh and has to be dropped, not queued.
    b.vm->refreshData();
    ASSERT_TRUE(waitUntil([&] { return again; }, 5000));
    EXPECT_TRUE(btPending);
    // True again because the listener started a new refresh while being told that the first had
    // ended; the end of the first must not clear the flag afterwards.
    EXPECT_TRUE(b.vm->isRefreshingDevice.value());
    ASSERT_TRUE(b.settle());
    // Two complete rounds of three reads, although three refreshes were requested: the first, the
    // dropped one, and the one started from the listener.
    EXPECT_EQ(b.codesFrom(from), (QList<quint8>{0x0A, 0x2E, 0x2F, 0x0A, 0x2E, 0x2F}));
    EXPECT_FALSE(b.vm->isRefreshingDevice.value());
    EXPECT_TRUE(b.toasts.list.isEmpty());
}

TEST_F(ParamsConfigTest, AFailedReadKeepsTheValuesAndSaysWhich) {
    // A refresh is made of three separate reads. A row silences one of them and names the toast
    // that belongs to it.
    struct Case {
        const char* what;
        quint8 code;
        QStringList toasts;
    };
    const Case cases[] = {
        {"configuration", 0x0A, {"configReadFail"}},
        {"masks", 0x2E, {"maskConfigReadFail"}},
        {"Bluetooth list", 0x2F, {"bluetoothListReadFailed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // Set before opening, so the view model starts with one entry and a list kept after a
        // failed read can be told from an emptied one.
        b.display->state().bluetooth = {{"speaker", "AA:BB"}};
        ASSERT_TRUE(b.open());
        // One value behind each read is changed after opening: brightness for 0x0A, blur for 0x2E,
        // the device list for 0x2F. Whichever read fails keeps its old value while the other two
        // move on.
        b.display->state().light = 2;
        b.display->state().blurLength = 9;
        b.display->state().bluetooth.clear();
        b.display->addFault(fake::FakeFault::silence(), c.code);
        ASSERT_TRUE(b.refresh());
        EXPECT_EQ(b.toasts.messages(), c.toasts);
        EXPECT_FALSE(b.vm->isRefreshingDevice.value()) << "the flag never stays set";
        // With the mask read silenced, for example, brightness becomes 2 and the list empties, but
        // blur stays 0. One failure must not stop the remaining reads or discard their results.
        EXPECT_EQ(b.vm->light.value(), c.code == 0x0A ? 8 : 2);
        EXPECT_EQ(b.vm->blurLength.value(), c.code == 0x2E ? 0 : 9);
        EXPECT_EQ(b.vm->bluetoothDeviceList.value().size(), c.code == 0x2F ? 1 : 0);
    }
}

// What a display's name decides: which controls it has and whether its Bluetooth
// list is read.
TEST_F(ParamsConfigTest, TheDisplaysNameSetsItsRules) {
    struct Case {
        const char* name;
        bool android;
        bool mobile;
    };
    // Matching is case-sensitive: "KB21" is Android-based, "kb21" is not. The two rules are
    // independent, as "4G" has mobile data without being Android-based. Similar names need care:
    // "kw9c" has mobile data and "kw9" does not.
    const Case cases[] = {
        {"Orvanta_KE51_0001", false, false}, {"Orvanta_KB21_0001", true, false}, {"Orvanta_kb21_0001", false, false},
        {"Orvanta_4G_0001", false, true},    {"Orvanta_kj1_0001", true, true},   {"Orvanta_kw9c_0001", true, true},
        {"Orvanta_kw9_0001", true, false},   {"Orvanta_KH80_0001", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.name);
        // Marked before opening, unlike in most tests here, because the reads made while opening
        // are what is being checked.
        const int from = b.mark();
        ASSERT_TRUE(b.open());
        EXPECT_EQ(b.vm->isAndroidDevice, c.android);
        EXPECT_EQ(b.vm->isSupport4G, c.mobile);
        const QList<quint8> reads = c.android ? QList<quint8>{0x0A, 0x2E, 0x2F} : QList<quint8>{0x0A, 0x2E};
        EXPECT_EQ(b.codesFrom(from), reads);
        // Rescanning asks only an Android-based display.
        b.vm->reScanBluetooth();
        ASSERT_TRUE(b.settle());
        turn();
        // Counted over the whole run: one Bluetooth read from opening plus one from the rescan. A
        // display that is not Android-based gets neither, and the ignored rescan shows no toast.
        EXPECT_EQ(b.display->framesWithCode(0x2F).size(), c.android ? 2 : 0);
        EXPECT_TRUE(b.toasts.list.isEmpty());
    }
}

TEST_F(ParamsConfigTest, TheRotationSpeedSetsThePreviewPeriod) {
    Bench b(Bench::androidName, [](State& s) { s.rotateSpeed = 2; });
    b.vm->setRotateSpeed(2);  // no preview yet: only stored
    EXPECT_EQ(b.vm->rotateSpeed.value(), 2);

    // The view model owns the preview through a unique_ptr that is empty until now, so the speed
    // setter has to cope with there being none. The base period is 200.
    b.vm->rotateAnimController = std::make_unique<RotateAnimController>(200);
    b.vm->rotateAnimController->startRepeating();
    ASSERT_TRUE(b.open());
    // The controller was built with 200, so 50 shows that a speed arriving in a report retimes the
    // preview, just as a call to the setter does.
    EXPECT_EQ(b.vm->rotateAnimController->period(), 50) << "from the display's report";
    const struct {
        int speed;
        // Normal speed keeps the period at 200, low speed doubles it to 400 and high speed cuts it
        // to 50. Row order matters: 7 lies outside the three-entry list and follows speed 2, so
        // the period expected is still 50.
        int period;
    } cases[] = {{0, 200}, {1, 400}, {2, 50}, {7, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        b.vm->setRotateSpeed(c.speed);
        EXPECT_EQ(b.vm->rotateAnimController->period(), c.period);
        // Changing the period must not leave the animation stopped, or the preview would freeze
        // when a new speed is picked.
        EXPECT_EQ(b.vm->rotateAnimController->state(), QAbstractAnimation::Running);
    }
    // QPointer clears itself when its QObject is deleted. An empty unique_ptr alone would not
    // prove that, since the object could have been released without being destroyed.
    QPointer<RotateAnimController> preview = b.vm->rotateAnimController.get();
    b.vm->destroy();
    EXPECT_EQ(b.vm->rotateAnimController, nullptr);
    EXPECT_TRUE(preview.isNull());
}

// Switches and times the display reports are sent and then read again.
TEST_F(ParamsConfigTest, SwitchesAndTimesSendThenReadAgain) {
    // Short commands are judged by their number. Timer frames have none to compare, so they are
    // judged by the times the display ended up with.
    struct Case {
        const char* what;
        std::function<void(VM&)> call;
        quint8 code;
        int data;               // -1: a long frame
        QString startAndStop;   // what a timer frame carried
    };
    // The setters take a full date and time, but just the time of day matters to the timer; the
    // day used here is arbitrary.
    const auto at = [](int h, int m) { return QDateTime(QDate(2024, 1, 1), QTime(h, m, 0)); };
    // Polarity differs between switches: autoplay sends 1 for on, while the breathing light and
    // remote control send 0 for on. Timing off has its own short command, 0x0E. A timer frame
    // carries both times, so changing one sends the other as currently stored: a new stop of 22:30
    // goes out with the 08:00:00 start.
    const Case cases[] = {
        {"autoplay on", [](VM& v) { v.setAutoPlay(true); }, 0x17, 1, {}},
        {"autoplay off", [](VM& v) { v.setAutoPlay(false); }, 0x17, 0, {}},
        {"breathing light on", [](VM& v) { v.setBreath(true); }, 0x15, 0, {}},
        {"breathing light off", [](VM& v) { v.setBreath(false); }, 0x15, 1, {}},
        {"remote control on", [](VM& v) { v.setRemote(true); }, 0x38, 0, {}},
        {"remote control off", [](VM& v) { v.setRemote(false); }, 0x38, 1, {}},
        {"timing off", [](VM& v) { v.setTimeOpenOrOffTime(false); }, 0x0E, 0, {}},
        {"timing on with the start values", [](VM& v) { v.setTimeOpenOrOffTime(true); }, 0x0D, -1, "08:00:00,21:00:00"},
        {"a new stop time", [at](VM& v) { v.setTimeOffTime(at(22, 30)); }, 0x0D, -1, "08:00:00,22:30:00"},
        {"a new start time", [at](VM& v) { v.setTimeOpenTime(at(6, 5)); }, 0x0D, -1, "06:05:00,21:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        ASSERT_TRUE(b.open());
        const int from = b.mark();
        c.call(*b.vm);
        // The three reads follow once the switch has been accepted, so the test first waits for
        // four frames in total, then for the link to settle.
        ASSERT_TRUE(waitUntil([&] { return b.codesFrom(from).size() >= 4; }, 5000));
        ASSERT_TRUE(b.settle());
        EXPECT_EQ(b.codesFrom(from), (QList<quint8>{c.code, 0x0A, 0x2E, 0x2F}));
        // Skipped for the timer rows, whose -1 is a marker and not a value on the wire.
        if (c.data >= 0) {
            EXPECT_EQ(b.dataFrom(from, c.code), QList<int>{c.data});
        }
        if (!c.startAndStop.isEmpty()) {
            const fake::FakeDisplayState& s = b.display->state();
            EXPECT_EQ(s.openTime + "," + s.closeTime, c.startAndStop);
            // The timer frame also sets the display's clock. This value does not come from the
            // setter's argument, which has another day and time.
            EXPECT_EQ(s.lastClock, "2024-05-06 09:30:00");
            EXPECT_EQ(b.vm->timeOpenTime + "," + b.vm->timeOffTime, c.startAndStop) << "taken from the report";
        }
        EXPECT_TRUE(b.toasts.list.isEmpty());
    }
}

TEST_F(ParamsConfigTest, ARefusedSwitchOnlySaysSo) {
    // The reported times differ from the built-in 08:00:00 and 21:00:00, so falling back to a
    // default would not pass for keeping the display's value.
    Bench b(Bench::androidName, [](State& s) {
        s.openTime = "07:15:00";
        s.closeTime = "20:00:00";
    });
    ASSERT_TRUE(b.open());
    // Code 0x0D is the timer frame that carries the start and stop times.
    b.display->addFault(fake::FakeFault::silence(), 0x0D);
    const int from = b.mark();
    b.vm->setTimeOffTime(QDateTime(QDate(2024, 1, 1), QTime(22, 30)));
    ASSERT_TRUE(waitUntil([&] { return b.toasts.messages().contains("settingFailed"); }, 5000));
    ASSERT_TRUE(b.settle());
    turn();
    // With no read after the refusal, the check on the stop time below cannot be satisfied by a
    // fresh report.
    EXPECT_EQ(b.codesFrom(from), QList<quint8>{0x0D}) << "nothing read again";
    // The refused 22:30 must not remain in the view model. Otherwise the next timer frame, which
    // sends both stored times, would carry it to the display.
    EXPECT_EQ(b.vm->timeOffTime, "20:00:00");
    EXPECT_EQ(b.toasts.messages(), QStringList{"settingFailed"});
}

}  // namespace

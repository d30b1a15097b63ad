/*
 * Converts rotation, picture offsets and mask angles between the screen's numbers and the
 * display's, with one function for each direction. Offsets and mask angles get no range check, so
 * keeping them in range is up to the caller.
 */
#include "mvvm/params_encoding.h"

namespace ParamsEncoding {

namespace {
int centreOf(MaskSide side) {
    switch (side) {
    case MaskSide::top: return 512;
    case MaskSide::left: return 1024;
    case MaskSide::bottom: return 1536;
    case MaskSide::right: return 0;
    }
    return 0;
}
}  // namespace

int normalAngle(int shown) { return shown >= 360 ? 0 : shown; }
int angleFromDisplay(int reported) { return normalAngle(360 - reported); }
// A shown 0 goes out as 360, which angleFromDisplay reads back as 0; a shown 90 goes out as 270.
int angleToDisplay(int shown) { return 360 - normalAngle(shown); }

int screenXFromDisplay(int reported) { return -reported; }
// Shown 10 is sent as 118, reported as -10 and shown as 10 again.
int screenXToDisplay(int shown) { return 128 - shown; }
int screenYFromDisplay(int reported) { return reported; }
int screenYToDisplay(int shown) { return shown + 128; }

int maskAngleFromDisplay(MaskSide side, int reported) {
    // The right side's range wraps through 0: 1536..2047 stand for -512..-1.
    if (side == MaskSide::right) return reported >= 1536 ? reported - 2048 : reported;
    return reported - centreOf(side);
}

int maskAngleToDisplay(MaskSide side, int shown) {
    if (side == MaskSide::right) return shown < 0 ? shown + 2048 : shown;
    return shown + centreOf(side);
}

int previewPeriodMs(int rotateSpeed) {
    switch (rotateSpeed) {
    case 0: return 200;
    case 1: return 400;
    case 2: return 50;
    default: return 0;
    }
}

}  // namespace ParamsEncoding

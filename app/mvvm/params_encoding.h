#pragma once

// How the parameter screen's values map to what the display stores and reports.
// Mask side angles are in 1/2048 of a turn around the circle (right side at 0, top
// at 512, left at 1024, bottom at 1536); the screen shows each relative to its own
// side's centre, -512 to 512.
namespace ParamsEncoding {

// Rotation: the display counts the other way round. Shown 0 to 359.
int normalAngle(int shown);  // 360 or more becomes 0; negatives stay
int angleFromDisplay(int reported);
int angleToDisplay(int shown);

// Picture offset: the display's 1..255 with 128 at the centre; X runs the other way.
// `reported` is the mask record's offset (raw byte - 128).
int screenXFromDisplay(int reported);
int screenXToDisplay(int shown);
int screenYFromDisplay(int reported);
int screenYToDisplay(int shown);

enum class MaskSide { top, bottom, left, right };
int maskAngleFromDisplay(MaskSide side, int reported);
int maskAngleToDisplay(MaskSide side, int shown);

// Rotation preview: milliseconds per turn for a speed, 0 for a speed it does not know.
int previewPeriodMs(int rotateSpeed);

}  // namespace ParamsEncoding

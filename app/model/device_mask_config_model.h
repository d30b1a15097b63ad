#pragma once

// Picture offset and mask settings as the 0x2E reply reports them. Angles are in
// 1/2048 of a turn: right mask centred at 0, top at 512, left at 1024, bottom at 1536.
struct DeviceMaskConfigModel {
    int moveX = 0;  // centred at 0
    int moveY = 0;
    int maskMode = 0;  // 0 none, 1 top level, 2 bottom level, 3 bottom level mixed
    int pureWhiteBg = 0;
    int innerDiameterLength = 0;
    int blurLength = 0;
    int rightMaskAngle = 0;
    int rightMaskDistance = 0;
    int topMaskAngle = 0;
    int topMaskDistance = 0;
    int leftMaskAngle = 0;
    int leftMaskDistance = 0;
    int bottomMaskAngle = 0;
    int bottomMaskDistance = 0;

    bool operator==(const DeviceMaskConfigModel&) const = default;
};

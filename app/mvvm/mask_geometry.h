#pragma once
#include "device/command_frames.h"

#include <QList>
#include <QString>
#include <optional>

// The masks of a union's displays, from the picture offsets of each display and its
// neighbours. Angles are in 1/2048 of a turn (right side 0, top 512, left 1024,
// bottom 1536); distances run 360..1023 as the display reports them, 1023 being the
// mask fully open. Pure functions.
namespace MaskGeometry {

// Command codes of the mask settings.
enum Code : int {
    modeCode = CommandCode::maskMode,
    innerDiameterCode = CommandCode::innerDiameter,
    blurCode = CommandCode::blur,
    rightAngleCode = CommandCode::rightMaskAngle,
    rightDistanceCode = CommandCode::rightMaskDistance,
    topAngleCode = CommandCode::topMaskAngle,
    topDistanceCode = CommandCode::topMaskDistance,
    leftAngleCode = CommandCode::leftMaskAngle,
    leftDistanceCode = CommandCode::leftMaskDistance,
    bottomAngleCode = CommandCode::bottomMaskAngle,
    bottomDistanceCode = CommandCode::bottomMaskDistance,
};

inline constexpr double k = 1.4222222222222223;  // offset units to distance units
inline constexpr int baseDistance = 729;         // two displays side by side with equal offsets
inline constexpr int openDistance = 1023;
inline constexpr int minDistance = 360;
inline constexpr int blur = 50;
inline constexpr int frontMode = 1;
inline constexpr int backMode = 2;
inline constexpr int turn = 2048;

// A display's picture offset as it reports it, -128..127 on each axis.
struct Offset {
    int x = 0;
    int y = 0;
};

struct SideMask {
    int angle = 0;
    int distance = openDistance;
    bool operator==(const SideMask&) const = default;
};

struct SideMasks {
    SideMask top, bottom, left, right;
    bool operator==(const SideMasks&) const = default;
};

// The offsets of the neighbours a display has; a side without one is unset.
struct Neighbours {
    std::optional<Offset> top, bottom, left, right;
};

// Inner diameter by model, a case-sensitive test on the whole name.
int innerDiameter(const QString& name, bool front);
// Models whose distances are counted in finer units: "KE52" or "KE53" in the name's
// second "_"-separated part.
bool scalesDistances(const QString& name);

// tr(atan(v * k / divisor) in 1/2048 of a turn), truncated toward zero.
int angleSteps(double v, double divisor);

// The four side masks as the formulas give them: a side without a neighbour is angle
// 0 and distance 1023, and the right angle may be a whole turn (2048).
SideMasks computed(const QString& name, Offset self, const Neighbours& neighbours);
// What is sent: the computed angles unchanged, the distances held in 360..1023.
SideMasks fromNeighbours(const QString& name, Offset self, const Neighbours& neighbours);
// Every side at its own centre and fully open.
SideMasks fullyOpen();

int keptDistance(int distance);

// One mask setting to send.
struct Command {
    int code = 0;
    int value = 0;
    bool operator==(const Command&) const = default;
};

// What one display is sent: the commands before the pause, then those after it
// (only the back layer has any).
struct Plan {
    QList<Command> beforePause;
    QList<Command> afterPause;
    qsizetype size() const { return beforePause.size() + afterPause.size(); }
};

// The commands of a display's layer, in their order, each once and only when its
// code is in `codes` (empty: all of them); codes of the other layer are not sent.
Plan plan(bool front, int innerDiameter, const SideMasks& sides, const QList<int>& codes);

}  // namespace MaskGeometry

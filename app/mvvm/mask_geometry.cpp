/*
 * Turns picture offsets into the angle and distance of each side mask and lays them out as ordered
 * commands. computed applies the raw formulas, fromNeighbours clamps their distances, and plan
 * filters the commands by code and splits them around the pause. Nothing is stored between calls,
 * so a result depends on the arguments alone.
 */
#include "mvvm/mask_geometry.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace MaskGeometry {

namespace {
constexpr double pi = 3.141592653589793;
constexpr double stepsPerDegree = 5.688888888888889;  // 2048 / 360

// Drops the fraction toward zero, so a gap and its negative shift by the same amount: after the
// factor k, 10 gives 14 and -10 gives -14, hence 743 and 715 from seamDistance.
int tr(double v) { return int(std::trunc(v)); }

// Distance units between two displays whose offsets differ by `gap` across their seam.
int seamDistance(double gap) { return baseDistance + tr(gap * k); }

}  // namespace

int innerDiameter(const QString& name, bool front) {
    // The first match wins, so a name holding several of these parts takes the value of the
    // earliest test.
    if (name.contains(QStringLiteral("KF60"))) return 350;
    if (name.contains(QStringLiteral("kt5"))) return front ? 325 : 333;
    if (name.contains(QStringLiteral("KE52"))) return front ? 330 : 333;
    return 313;
}

bool scalesDistances(const QString& name) {
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() < 2) return false;
    return parts.at(1).contains(QStringLiteral("KE53")) || parts.at(1).contains(QStringLiteral("KE52"));
}

int angleSteps(double v, double divisor) { return tr(std::atan(v * k / divisor) / pi * 180 * stepsPerDegree); }

SideMasks computed(const QString& name, Offset self, const Neighbours& neighbours) {
    const double xs = self.x;
    const double ys = self.y;
    SideMasks out;
    out.top = out.bottom = out.left = out.right = SideMask{0, openDistance};
    if (const auto& n = neighbours.top) {
        out.top = {512 + angleSteps(xs - n->x, openDistance), seamDistance(ys - n->y)};
    }
    if (const auto& n = neighbours.bottom) {
        out.bottom = {1536 + angleSteps(n->x - xs, openDistance), seamDistance(n->y - ys)};
    }
    if (const auto& n = neighbours.left) {
        // The mirror of the right side's distance.
        out.left = {1024 + angleSteps(n->y - ys, openDistance), seamDistance(xs - n->x)};
    }
    if (const auto& n = neighbours.right) {
        const int h = seamDistance(n->x - xs);
        int angle;
        // With offsets in -128..127, h lies in 367..1091, so the divisor stays above zero. A
        // neighbour whose y is larger by 1 gives 0 steps after truncation and so a full 2048.
        if (ys > n->y) angle = angleSteps(ys - n->y, h);
        else if (ys < n->y) angle = turn - angleSteps(n->y - ys, h);
        else angle = ys > 0 ? 0 : turn;
        out.right = {angle, h};
    }
    if (scalesDistances(name)) {
        // Works on the distance before it is clamped: 729 becomes 512. Sides without a neighbour
        // are passed over, since dividing their 1023 would give 719 and no longer mean open.
        const auto scale = [](SideMask& side) { side.distance = tr(side.distance / k); };
        if (neighbours.top) scale(out.top);
        if (neighbours.bottom) scale(out.bottom);
        if (neighbours.left) scale(out.left);
        if (neighbours.right) scale(out.right);
    }
    return out;
}

int keptDistance(int distance) { return std::clamp(distance, minDistance, openDistance); }

SideMasks fromNeighbours(const QString& name, Offset self, const Neighbours& neighbours) {
    SideMasks m = computed(name, self, neighbours);
    // Angles go as computed: 0 on an open side, and a right angle of a whole turn
    // (2048) as it is.
    for (SideMask* mask : {&m.top, &m.bottom, &m.left, &m.right}) mask->distance = keptDistance(mask->distance);
    return m;
}

SideMasks fullyOpen() {
    return {{512, openDistance}, {1536, openDistance}, {1024, openDistance}, {0, openDistance}};
}

Plan plan(bool front, int innerDiameter, const SideMasks& sides, const QList<int>& codes) {
    const auto wanted = [&codes](int code) { return codes.isEmpty() || codes.contains(code); };
    const auto pick = [&wanted](std::initializer_list<Command> commands) {
        QList<Command> out;
        for (const Command& c : commands) {
            if (wanted(c.code)) out.append(c);
        }
        return out;
    };
    Plan p;
    // The front layer gets no side masks, so sides is ignored here and afterPause stays empty.
    if (front) {
        p.beforePause = pick({{modeCode, frontMode}, {innerDiameterCode, innerDiameter}, {blurCode, blur}});
        return p;
    }
    p.beforePause = pick({{modeCode, backMode},
                          {innerDiameterCode, innerDiameter},
                          {blurCode, blur},
                          {topAngleCode, sides.top.angle},
                          {topDistanceCode, sides.top.distance},
                          {bottomAngleCode, sides.bottom.angle},
                          {bottomDistanceCode, sides.bottom.distance}});
    // A codes list naming only left or right settings leaves beforePause empty, and these commands
    // still wait in the second batch.
    p.afterPause = pick({{leftAngleCode, sides.left.angle},
                         {leftDistanceCode, sides.left.distance},
                         {rightAngleCode, sides.right.angle},
                         {rightDistanceCode, sides.right.distance}});
    return p;
}

}  // namespace MaskGeometry

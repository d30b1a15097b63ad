// The masks of a union's displays from the offsets of their neighbours: the worked
// cases of the formulas, the distances held in the display's range, the inner
// diameter by model and what each layer is sent.
#include "mvvm/mask_geometry.h"

#include <gtest/gtest.h>

using namespace MaskGeometry;

namespace {

// `self` and the neighbours' offsets are in the same terms, not relative to each other: equal
// offsets mean a level neighbour. `computed` and `sent` differ only where a distance leaves
// 360..1023.
struct SideCase {
    const char* what;
    QString name;
    Offset self;
    Neighbours neighbours;
    SideMasks computed;  // as the formulas give them
    SideMasks sent;      // angles as computed, distances in 360..1023
};

// The second part of the name, between underscores, selects the distance scale. KE51 leaves it at
// the plain one, where a level neighbour gives 729.
const QString kPlain = QStringLiteral("Orvanta_KE51_0001");

SideMasks only(SideMask top, SideMask bottom, SideMask left, SideMask right) { return {top, bottom, left, right}; }

// What a side without a neighbour gets: angle 0 and the largest distance. This is not the same as
// fullyOpen, which puts each angle at the centre of its side.
const SideMask none{0, 1023};

// A display with one neighbour, on `side`.
Neighbours on(std::optional<Offset> Neighbours::*side, Offset o) {
    // The other three sides stay empty and so come out as `none`. The pointer to member lets one
    // helper serve the four sides.
    Neighbours n;
    n.*side = o;
    return n;
}
Neighbours top(Offset o) { return on(&Neighbours::top, o); }
Neighbours bottom(Offset o) { return on(&Neighbours::bottom, o); }
Neighbours left(Offset o) { return on(&Neighbours::left, o); }
Neighbours right(Offset o) { return on(&Neighbours::right, o); }

// Angles count 2048 steps to a turn, with the top at 512, the left at 1024, the bottom at 1536 and
// the right at 0. A top neighbour 10 further right gives 512 - 4 = 508. On the right, a higher
// neighbour counts down from 2048: one step higher truncates to 0 steps, so 2048 - 0 is sent as
// 2048 and not as 0. Equal heights give 0 when positive and 2048 otherwise.
TEST(MaskGeometry, SideMasksFromNeighbours) {
    // Every side without a neighbour is sent angle 0, and a right angle of a whole
    // turn is sent as it is.
    const SideCase cases[] = {
        {"no neighbours", kPlain, {5, -7}, {}, only(none, none, none, none), only(none, none, none, none)},
        {"top neighbour further right", kPlain, {10, 0}, top({20, 0}),
         only({508, 729}, none, none, none), only({508, 729}, none, none, none)},
        {"top neighbour across 0 divides by 1023 like the other top cases", kPlain, {-10, 0}, top({20, 0}),
         only({499, 729}, none, none, none), only({499, 729}, none, none, none)},
        {"bottom neighbour across 0 divides by 1023 too", kPlain, {-10, 0}, bottom({20, 0}),
         only(none, {1549, 729}, none, none), only(none, {1549, 729}, none, none)},
        {"bottom neighbour lower and left", kPlain, {3, 0}, bottom({-7, 12}),
         only(none, {1532, 746}, none, none), only(none, {1532, 746}, none, none)},
        {"left neighbour further left: the gap widens", kPlain, {10, 0}, left({-10, 0}),
         only(none, none, {1024, 757}, none), only(none, none, {1024, 757}, none)},
        {"left neighbour further right: the gap narrows", kPlain, {-10, 0}, left({10, 0}),
         only(none, none, {1024, 701}, none), only(none, none, {1024, 701}, none)},
        {"left neighbour on the same side of 0 and further right mirrors the right side", kPlain, {5, 0},
         left({20, 0}), only(none, none, {1024, 708}, none), only(none, none, {1024, 708}, none)},
        {"left neighbour higher", kPlain, {0, 0}, left({0, 30}), only(none, none, {1037, 729}, none),
         only(none, none, {1037, 729}, none)},
        {"right neighbour lower, angle over the right distance", kPlain, {0, 5}, right({10, 0}),
         only(none, none, none, {3, 743}), only(none, none, none, {3, 743})},
        {"right neighbour higher wraps below a whole turn", kPlain, {0, 0}, right({-20, 40}),
         only(none, none, none, {2022, 701}), only(none, none, none, {2022, 701})},
        {"right neighbour one step higher truncates to a whole turn", kPlain, {4, 6}, right({4, 7}),
         only(none, none, none, {2048, 729}), only(none, none, none, {2048, 729})},
        {"equal positive heights: 0", kPlain, {0, 9}, right({0, 9}), only(none, none, none, {0, 729}),
         only(none, none, none, {0, 729})},
        {"equal heights at 0: a whole turn", kPlain, {0, 0}, right({0, 0}),
         only(none, none, none, {2048, 729}), only(none, none, none, {2048, 729})},
        {"equal negative heights: a whole turn", kPlain, {0, -3}, right({0, -3}),
         only(none, none, none, {2048, 729}), only(none, none, none, {2048, 729})},
        {"KE52 models count distances finer; open sides stay 1023", QStringLiteral("Orvanta_KE52_0001"), {0, 0},
         [] { Neighbours n = top({0, 0}); n.right = Offset{0, 1}; return n; }(), only({512, 512}, none, none, {2048, 512}),
         only({512, 512}, none, none, {2048, 512})},
        {"KE53 too", QStringLiteral("Orvanta_xKE53x_1"), {0, 0}, bottom({0, 0}),
         only(none, {1536, 512}, none, none), only(none, {1536, 512}, none, none)},
        {"KE52 outside the second part does not scale", QStringLiteral("Orvanta_KE51_KE52"), {0, 0},
         top({0, 0}), only({512, 729}, none, none, none), only({512, 729}, none, none, none)},
        {"a name without a second part does not scale", QStringLiteral("KE52"), {0, 0}, top({0, 0}),
         only({512, 729}, none, none, none), only({512, 729}, none, none, none)},
        {"the widest gap is held at 1023", kPlain, {0, 127}, top({0, -128}),
         only({512, 1091}, none, none, none), only({512, 1023}, none, none, none)},
        {"a narrow gap scaled below 360 is held at 360", QStringLiteral("Orvanta_KE52_0001"), {0, -128},
         top({0, 127}), only({512, 258}, none, none, none), only({512, 360}, none, none, none)},
    };
    // Both functions run on the same input: `computed` shows the raw formula and `fromNeighbours`
    // the distances after the limits. A raw 1091 becomes 1023 and a raw 258 becomes 360, with the
    // angle unchanged.
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(computed(c.name, c.self, c.neighbours), c.computed);
        EXPECT_EQ(fromNeighbours(c.name, c.self, c.neighbours), c.sent);
    }
}

TEST(MaskGeometry, AngleStepsTruncateTowardZero) {
    // A real but small offset gives no step at all: 1 over 729 is less than one step. Dropping the
    // fraction keeps the results symmetric, -4 and 4 for -10 and 10, where rounding down would
    // not.
    EXPECT_EQ(angleSteps(1, 729), 0);
    EXPECT_EQ(angleSteps(-10, 1023), -4);
    EXPECT_EQ(angleSteps(10, 1023), 4);
    EXPECT_EQ(angleSteps(0, 500), 0);
}

TEST(MaskGeometry, DistancesAreKeptInTheDisplaysRange) {
    // Both limits belong to the range: 360 and 1023 pass unchanged, and the values one beyond them
    // are pulled back.
    EXPECT_EQ(keptDistance(359), 360);
    EXPECT_EQ(keptDistance(360), 360);
    EXPECT_EQ(keptDistance(1023), 1023);
    EXPECT_EQ(keptDistance(1024), 1023);
}

TEST(MaskGeometry, InnerDiameterByModel) {
    struct Case {
        const char* name;
        int front;
        int back;
    };
    // Here the whole name is searched, not its second part: "Orvanta_KE51_KE52" counts as KE52,
    // although the side masks do not scale it. Case matters, so "kf60" and "KT5" fall to the
    // default 313. With two matches KF60 goes before kt5, and kt5 before KE52. Front and back
    // differ for kt5 and KE52 alone.
    const Case cases[] = {
        {"Orvanta_KF60_1", 350, 350},   {"xKF60", 350, 350},          {"Orvanta_kt5_1", 325, 333},
        {"Orvanta_KE52_1", 330, 333},   {"Orvanta_KE51_KE52", 330, 333}, {"Orvanta_KF60_kt5", 350, 350},
        {"Orvanta_kt5_KE52", 325, 333}, {"Orvanta_kf60_1", 313, 313}, {"Orvanta_KT5_1", 313, 313},
        {"Orvanta_ke52_1", 313, 313},   {"Orvanta_KE51_1", 313, 313}, {"", 313, 313},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(innerDiameter(QString::fromLatin1(c.name), true), c.front);
        EXPECT_EQ(innerDiameter(QString::fromLatin1(c.name), false), c.back);
    }
}

TEST(MaskGeometry, PlanOfEachLayer) {
    // The eight numbers all differ, so a plan that swaps two sides, or an angle with a distance,
    // cannot pass.
    const SideMasks sides = only({508, 729}, {1549, 730}, {1037, 731}, {3, 743});
    using C = Command;
    struct Case {
        const char* what;
        bool front;
        QList<int> codes;
        QList<Command> before;
        QList<Command> after;
    };
    // The back layer's full order, in pairs of angle and distance: top (0x28, 0x29) and bottom
    // (0x2C, 0x2D) before the pause, left (0x2A, 0x2B) and right (0x26, 0x27) after it. 0x22
    // carries 2 for the back and 1 for the front, and 0x24 carries the diameter passed to `plan`.
    const QList<Command> allBefore{{0x22, 2}, {0x24, 333}, {0x25, 50}, {0x28, 508},
                                   {0x29, 729}, {0x2C, 1549}, {0x2D, 730}};
    const QList<Command> allAfter{{0x2A, 1037}, {0x2B, 731}, {0x26, 3}, {0x27, 743}};
    // An empty `codes` asks for everything, otherwise for the listed codes alone. They are written
    // in decimal here: 37 is 0x25 and 39 is 0x27. The list only selects: {43, 41, 40} is still
    // sent as 0x28, 0x29, pause, 0x2B. The front layer takes three commands and none after the
    // pause.
    const Case cases[] = {
        {"front layer, everything", true, {}, {C{0x22, 1}, C{0x24, 333}, C{0x25, 50}}, {}},
        {"back layer, everything", false, {}, allBefore, allAfter},
        {"front layer retry of the blur", true, {37}, {C{0x25, 50}}, {}},
        {"back layer retry after the pause only", false, {39}, {}, {C{0x27, 743}}},
        {"back layer retry on both sides of the pause, in the layer's order", false, {43, 41, 40},
         {C{0x28, 508}, C{0x29, 729}}, {C{0x2B, 731}}},
        {"duplicate codes are sent once", false, {41, 41, 41}, {C{0x29, 729}}, {}},
        {"codes of the back layer are not sent to the front", true, {39, 34}, {C{0x22, 1}}, {}},
        {"unknown codes are not sent", false, {0x01, 0x2E, 99}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Plan p = plan(c.front, 333, sides, c.codes);
        // List equality checks the order too, and the split shows on which side of the pause a
        // command falls.
        EXPECT_EQ(p.beforePause, c.before);
        EXPECT_EQ(p.afterPause, c.after);
    }
}

TEST(MaskGeometry, FullyOpenSitsAtEachSidesCentre) {
    const SideMasks open = fullyOpen();
    // The centres lie a quarter turn apart, 512 of 2048 steps, and 1023 is the upper limit of the
    // distance.
    EXPECT_EQ(open, only({512, 1023}, {1536, 1023}, {1024, 1023}, {0, 1023}));
}

}  // namespace

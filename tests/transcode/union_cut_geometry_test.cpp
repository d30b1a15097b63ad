// Where the tiles of a union wall lie in the source, and what a cut reports.
#include "transcode/union_cut_geometry.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One row of the table: the wall and source sizes that go into compute, then what must come out.
// side, spacing and the canvas are in wall pixels, while the pad, tileSide, tileStep and the crop
// are in source pixels.
struct GeometryCase {
    const char* label;
    int side, rows, columns, width, height;
    int spacing;
    qint64 canvasWidth, canvasHeight;
    const char* pad;  // "" when none
    qint64 tileSide, tileStep;
    // The crop of the last tile (bottom right).
    const char* lastCrop;
};

const GeometryCase kCases[] = {
    // 138 black rows above the picture and 139 below; neighbours overlap by 232 source pixels.
    {"wide source on 2x3 of 720", 720, 2, 3, 1920, 1080, 510, 1740, 1230, "pad=1920:1357:0:138:black", 794, 562,
     "crop=794:794:1124:562"},
    {"wide source on 2x3 of 512", 512, 2, 3, 1920, 1080, 362, 1236, 874, "pad=1920:1357:0:138:black", 795, 562,
     "crop=795:795:1124:562"},
    {"square source on 2x2", 720, 2, 2, 1000, 1000, 510, 1230, 1230, "", 585, 414, "crop=585:585:414:414"},
    {"tall source on 2x3", 720, 2, 3, 1080, 1920, 510, 1740, 1230, "pad=2716:1920:818:0:black", 1123, 796,
     "crop=1123:1123:1592:796"},
    {"one row of two", 720, 1, 2, 1920, 1080, 510, 1230, 720, "pad=1920:1123:0:21:black", 1123, 796,
     "crop=1123:1123:796:0"},
    {"one column of two", 720, 2, 1, 1920, 1080, 510, 720, 1230, "pad=1920:3280:0:1100:black", 1920, 1360,
     "crop=1920:1920:0:1360"},
    {"source of the canvas's own proportions", 720, 2, 3, 1740, 1230, 510, 1740, 1230, "", 720, 510,
     "crop=720:720:1020:510"},
    // In doubles 2472 x 3840 / 2472 comes out just below 3840, a pixel short.
    {"lengths are exact", 1024, 3, 3, 3840, 2160, 724, 2472, 2472, "pad=3840:3840:0:840:black", 1590, 1124,
     "crop=1590:1590:2248:2248"},
};

// GoogleTest finds this overload by the argument's type and prints the label of a failing case
// instead of its raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.label; }

class UnionCutGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(UnionCutGeometryTable, PadAndCrops) {
    const GeometryCase c = GetParam();
    const std::optional<UnionCutGeometry> g = UnionCutGeometry::compute(c.side, c.rows, c.columns, c.width, c.height);
    // Must stop the test on failure, since the lines below dereference the optional.
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->spacing, c.spacing);
    EXPECT_EQ(g->canvasWidth, c.canvasWidth);
    EXPECT_EQ(g->canvasHeight, c.canvasHeight);
    EXPECT_EQ(g->padFilter(), QString::fromUtf8(c.pad));
    EXPECT_EQ(g->padded, QString::fromUtf8(c.pad).size() > 0);
    EXPECT_EQ(g->tileSide, c.tileSide);
    EXPECT_EQ(g->tileStep, c.tileStep);
    // Rows and columns count from 1, so the first tile starts at offset 0:0.
    EXPECT_EQ(g->cropFilter(1, 1), QStringLiteral("crop=%1:%1:0:0").arg(c.tileSide));
    EXPECT_EQ(g->cropFilter(c.rows, c.columns), QString::fromUtf8(c.lastCrop));

    // Every tile lies inside the padded source, which holds the whole source.
    EXPECT_GE(g->paddedWidth, c.width);
    EXPECT_GE(g->paddedHeight, c.height);
    EXPECT_LE(g->padX + c.width, g->paddedWidth);
    EXPECT_LE(g->padY + c.height, g->paddedHeight);
    // For the first row of the table this is 562 x 2 + 794 = 1918 of 1920. A step or side rounded
    // up could push the last crop past the edge, where ffmpeg rejects it.
    EXPECT_LE(g->tileStep * (c.columns - 1) + g->tileSide, g->paddedWidth);
    EXPECT_LE(g->tileStep * (c.rows - 1) + g->tileSide, g->paddedHeight);

    const QString pad = QString::fromUtf8(c.pad);
    // The pad has to come before the crop, because the crop offsets count from the corner of the
    // padded picture. Without a pad there must be no stray comma either.
    EXPECT_EQ(g->tileFilter(c.rows, c.columns),
              pad.isEmpty() ? QString::fromUtf8(c.lastCrop) : pad + "," + QString::fromUtf8(c.lastCrop));
}

INSTANTIATE_TEST_SUITE_P(Walls, UnionCutGeometryTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
                             QString name = QString::fromUtf8(info.param.label);
                             // Test names may hold only letters, digits and underscores; the
                             // labels contain spaces and an apostrophe.
                             name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return name.toStdString();
                         });

TEST(UnionCutGeometry, TheSixCropsOfTheWorkedWall) {
    const UnionCutGeometry g = *UnionCutGeometry::compute(720, 2, 3, 1920, 1080);
    const QStringList crops = {g.cropFilter(1, 1), g.cropFilter(1, 2), g.cropFilter(1, 3),
                               g.cropFilter(2, 1), g.cropFilter(2, 2), g.cropFilter(2, 3)};
    // The column sets the first offset and the row the second, in multiples of 562; swapped
    // arguments would show here.
    EXPECT_EQ(crops, QStringList({"crop=794:794:0:0", "crop=794:794:562:0", "crop=794:794:1124:0",
                                  "crop=794:794:0:562", "crop=794:794:562:562", "crop=794:794:1124:562"}));
}

TEST(UnionCutGeometry, NothingForSizesBelowOne) {
    EXPECT_FALSE(UnionCutGeometry::compute(0, 2, 3, 1920, 1080));
    EXPECT_FALSE(UnionCutGeometry::compute(720, 0, 3, 1920, 1080));
    EXPECT_FALSE(UnionCutGeometry::compute(720, 2, 0, 1920, 1080));
    EXPECT_FALSE(UnionCutGeometry::compute(720, 2, 3, 0, 1080));
    EXPECT_FALSE(UnionCutGeometry::compute(720, 2, 3, 1920, -1));
}

TEST(UnionCutProgress, SequenceForEachWallSize) {
    // After the fixed 15 and 30, a finished tile reports 30 plus its share of the tiles in
    // percent, rounded up. For six tiles that is 30 + 17, 30 + 34, 30 + 50 and 30 + 67, and the
    // closing 100 belongs to the whole cut.
    const std::vector<std::pair<int, QList<int>>> table = {
        {2, {15, 30, 80, 100}},
        {3, {15, 30, 64, 97, 100}},
        {4, {15, 30, 55, 80, 100}},
        {6, {15, 30, 47, 64, 80, 97, 100}},
        {9, {15, 30, 42, 53, 64, 75, 86, 97, 100}},
    };
    for (const auto& [tiles, expected] : table) {
        EXPECT_EQ(UnionCutProgress::sequence(tiles), expected) << tiles << " tiles";
    }
}

TEST(UnionCutProgress, OnlyTilesBelowSeventyPercentReport) {
    EXPECT_EQ(UnionCutProgress::afterTile(1, 6), 47);
    EXPECT_EQ(UnionCutProgress::afterTile(4, 6), 97);   // 67 % of the tiles
    // Adding 84 to the base of 30 would give 114, so late tiles stay silent and the values never
    // pass 100.
    EXPECT_EQ(UnionCutProgress::afterTile(5, 6), std::nullopt);  // 84 %
    EXPECT_EQ(UnionCutProgress::afterTile(6, 6), std::nullopt);
    // Tile numbers run from 1 to the number of tiles; 0 and 7 lie outside and give no value.
    EXPECT_EQ(UnionCutProgress::afterTile(0, 6), std::nullopt);
    EXPECT_EQ(UnionCutProgress::afterTile(7, 6), std::nullopt);
}

}  // namespace

// Where the picture preview puts the sample picture for an offset, and the cross
// that turns with the preview's animation.
#include "pages/paramsConfig/rotate_anim_controller.h"
#include "pages/paramsConfig/rotation_preview.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(PicturePreview, OffsetsMoveThePictureAThirdAndALittleOfTheirValue) {
    const QRectF area(0, 0, 192, 192);
    const struct {
        int x, y;
        double right, up;  // how far the picture's centre moves
    } cases[] = {
        {0, 0, 0, 0},
        {50, 0, 50 / 3.6, 0},
        {-127, 0, -127 / 3.6, 0},  // about 35.3 to the left
        {0, -127, 0, -127 / 3.6},  // and down
        {0, 40, 0, 40 / 3.6},
        {128, -128, 128 / 3.6, -128 / 3.6},  // what a raw report of 0 gives stays as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const QPointF centre = PicturePreview::pictureBox(area, c.x, c.y).center();
        EXPECT_NEAR(centre.x() - area.center().x(), c.right, 1e-9);
        EXPECT_NEAR(area.center().y() - centre.y(), c.up, 1e-9);
    }
}

TEST(RotationCross, TurnsOncePerPeriod) {
    RotateAnimController spin(400);
    RotationCross cross(&spin, 100);
    EXPECT_DOUBLE_EQ(cross.barAngle(), 0.0);
    spin.startRepeating();
    ASSERT_TRUE(waitUntil([&] { return cross.barAngle() > 0; }));
    EXPECT_LT(cross.barAngle(), 360.0);
    RotationCross still(nullptr, 100);  // no animation: it stands
    EXPECT_DOUBLE_EQ(still.barAngle(), 0.0);
}

}  // namespace

/*
 * Checks a tile whose header click opens and closes the content below it. The open state lives in
 * an ExpandedTileController that the test and the tile share; a click changes the controller, and
 * the tile follows its change with an animation. State is therefore checked right after a click,
 * while heights are awaited.
 */
#include "common/view/widget/expanded_tile.h"
#include "common/view/widget/icons.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
class ExpandedTileTest : public ::testing::Test {
protected:
    ExpandedTile* makeTile(std::shared_ptr<ExpandedTileController> controller) {
        ExpandedTile::Options o;
        o.title = new QLabel("title");
        o.trailing = Icons::chevronRight(24, Qt::white);
        o.content = new QLabel("line 1\nline 2\nline 3");
        // With the 5 px of padding above and below, an open content area is 100 high, the value
        // the tests wait for.
        o.content->setMinimumHeight(90);
        o.theme.contentPadding = QMargins(0, 5, 0, 5);
        o.controller = std::move(controller);
        auto* tile = new ExpandedTile(o);
        // Inserting above the stretch makes the host the tile's parent, and the stretch takes the
        // spare height so that the tile is not pulled taller.
        layout->insertWidget(0, tile);
        host.resize(200, 400);
        host.show();
        return tile;
    }
    void click(ExpandedTile* tile) { QTest::mouseClick(tile->header(), Qt::LeftButton); }
    bool settled(ExpandedTile* tile) { return !tile->isAnimating(); }

    QWidget host;
    // The initializer uses host, so host must be declared before this member.
    QVBoxLayout* layout = [this] {
        auto* l = new QVBoxLayout(&host);
        l->addStretch(1);
        return l;
    }();
};
}  // namespace

TEST_F(ExpandedTileTest, AClickOpensTheContentAndTurnsTheTrailingIconAndASecondClosesIt) {
    auto controller = std::make_shared<ExpandedTileController>(false);
    ExpandedTile* tile = makeTile(controller);
    EXPECT_FALSE(tile->isExpanded());
    EXPECT_EQ(tile->contentArea()->maximumHeight(), 0);
    EXPECT_EQ(tile->trailingAngle(), 0);

    click(tile);
    EXPECT_TRUE(controller->isExpanded());
    EXPECT_TRUE(tile->isExpanded());
    // The angle is already 90 while the animation still runs, so this is the angle aimed at and
    // not the one being drawn.
    EXPECT_EQ(tile->trailingAngle(), 90);
    EXPECT_TRUE(tile->isAnimating());
    ASSERT_TRUE(waitUntil([&] { return settled(tile); }, 3000));
    // The height is set by the layout, which may run after the animation has ended, so it is
    // awaited separately.
    EXPECT_TRUE(waitUntil([&] { return tile->contentArea()->height() >= 100; }, 3000))
        << "content 90 high plus its padding, got " << tile->contentArea()->height();

    click(tile);
    EXPECT_FALSE(controller->isExpanded());
    ASSERT_TRUE(waitUntil([&] { return settled(tile); }, 3000));
    EXPECT_TRUE(waitUntil([&] { return tile->contentArea()->height() == 0; }, 3000));
    EXPECT_EQ(tile->trailingAngle(), 0);
}

TEST_F(ExpandedTileTest, TenQuickClicksLeaveTheStateOfTheLastClick) {
    auto controller = std::make_shared<ExpandedTileController>(false);
    ExpandedTile* tile = makeTile(controller);
    // The clicks arrive without waiting, so later ones hit a running animation. Ten toggles from
    // closed end closed; the eleven below start from closed and end open.
    for (int i = 0; i < 10; ++i) click(tile);
    EXPECT_FALSE(controller->isExpanded());
    ASSERT_TRUE(waitUntil([&] { return settled(tile); }, 3000));
    EXPECT_TRUE(waitUntil([&] { return tile->contentArea()->height() == 0; }, 3000));

    for (int i = 0; i < 11; ++i) click(tile);
    EXPECT_TRUE(controller->isExpanded());
    ASSERT_TRUE(waitUntil([&] { return settled(tile); }, 3000));
    EXPECT_TRUE(waitUntil([&] { return tile->contentArea()->height() >= 100; }, 3000));
}

TEST_F(ExpandedTileTest, ATileBuiltAgainWithTheSameControllerKeepsItsOpenState) {
    auto controller = std::make_shared<ExpandedTileController>(false);
    ExpandedTile* first = makeTile(controller);
    click(first);
    // Only the tile dies here. The test's own shared pointer keeps the controller and its open
    // state, which the second tile reads when it is built.
    delete first;  // the page redraws its menu
    ExpandedTile* second = makeTile(controller);
    EXPECT_TRUE(second->isExpanded());
    EXPECT_FALSE(second->isAnimating()) << "a redraw shows the open content at once";
    EXPECT_TRUE(waitUntil([&] { return second->contentArea()->height() >= 100; }, 3000));
}

TEST_F(ExpandedTileTest, TheControllerDrivesTheTileAndOutlivesIt) {
    auto controller = std::make_shared<ExpandedTileController>(false);
    int notifications = 0;
    QObject::connect(controller.get(), &ExpandedTileController::changed, [&] { ++notifications; });
    ExpandedTile* tile = makeTile(controller);
    controller->_setExpanded(true);
    EXPECT_TRUE(tile->isExpanded());
    controller->_setExpanded(true);  // setting notifies even without a change
    EXPECT_EQ(notifications, 2);
    delete tile;
    // The tile's connection must have ended with the tile, otherwise this call would reach a
    // deleted object. The test's own connection still counts the third change.
    controller->toggle();  // nobody listens any more: nothing to draw
    EXPECT_FALSE(controller->isExpanded());
    EXPECT_EQ(notifications, 3);
}

// The row pool: a long list makes only the rows in view, scrolling makes the others,
// a refresh remakes only the rows whose content changed; and the icons a row takes
// come from the pixmap cache.
#include "common/view/widget/icons.h"
#include "common/view/widget/row_pool.h"
#include "support/event_loop.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

constexpr int kRowHeight = 30, kRule = 2, kPitch = kRowHeight + kRule, kViewHeight = 320;
const QColor kRuleColor(255, 0, 0);

struct Pool {
    explicit Pool(int count) : texts(count) {
        for (int i = 0; i < count; ++i) texts[i] = QStringLiteral("item %1").arg(i);
        pool = new RowPool({.count = [this] { return int(texts.size()); },
                            .build = [this](int row) {
                                ++builds;
                                auto* line = new QLabel(texts[row]);
                                line->setObjectName(QStringLiteral("row_%1").arg(row));
                                return line;
                            },
                            .key = [this](int row) { return texts[row]; }},
                           kRowHeight, kRule, kRuleColor);
        pool->resize(200, kViewHeight);
        pool->show();
        waitUntil([this] { return pool->rowWidget(0) != nullptr; });
    }
    ~Pool() { delete pool; }
    QString shown(int row) const {
        auto* label = qobject_cast<QLabel*>(pool->rowWidget(row));
        return label ? label->text() : QString();
    }
    // Made rows that lie outside the viewport, by more than one row.
    int madeFarOutside() const {
        const int top = pool->verticalScrollBar()->value() / kPitch;
        const int bottom = (pool->verticalScrollBar()->value() + pool->viewport()->height()) / kPitch;
        int far = 0;
        for (int row = 0; row < pool->rowCount(); ++row)
            if (pool->rowWidget(row) && (row < top - 1 || row > bottom + 1)) ++far;
        return far;
    }
    std::vector<QString> texts;
    RowPool* pool = nullptr;
    int builds = 0;
};

const int kInView = kViewHeight / kPitch + 1;  // rows that reach into the viewport

TEST(RowPoolTest, ALongListMakesOnlyTheRowsInViewAndScrollingMakesTheOthers) {
    Pool list(5000);
    EXPECT_EQ(list.pool->rowCount(), 5000);
    EXPECT_LE(list.pool->madeRows(), kInView + 2);
    EXPECT_GE(list.pool->madeRows(), kInView);
    EXPECT_EQ(list.pool->verticalScrollBar()->maximum(), 5000 * kPitch - list.pool->viewport()->height());
    for (int row = 0; row < kInView; ++row) {
        ASSERT_NE(list.pool->rowWidget(row), nullptr) << row;
        EXPECT_EQ(list.pool->rowWidget(row)->geometry(), QRect(0, row * kPitch, list.pool->viewport()->width(), kRowHeight));
    }

    // The last row: scrolled to the bottom edge, the first ones gone.
    QWidget* last = list.pool->showRow(4999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(list.shown(4999), "item 4999");
    EXPECT_EQ(last->geometry().bottom(), list.pool->viewport()->height() - 1);
    EXPECT_EQ(list.pool->rowWidget(0), nullptr);
    EXPECT_EQ(list.madeFarOutside(), 0);
    EXPECT_LE(list.pool->madeRows(), kInView + 2);
    EXPECT_EQ(list.pool->showRow(5000), nullptr);

    // Back up by the scroll bar, as the wheel does.
    list.pool->verticalScrollBar()->setValue(100 * kPitch + 7);
    EXPECT_EQ(list.shown(100), "item 100");
    EXPECT_EQ(list.pool->rowWidget(100)->y(), -7);
    EXPECT_EQ(list.madeFarOutside(), 0);
    // Rows that left are out of the widget tree at once.
    EXPECT_EQ(list.pool->findChild<QWidget*>("row_4999"), nullptr);
}

TEST(RowPoolTest, RefreshRemakesOnlyTheChangedRowsAndFollowsTheCount) {
    Pool list(100);
    std::vector<QPointer<QWidget>> before;
    for (int row = 0; row < kInView; ++row) before.emplace_back(list.pool->rowWidget(row));
    const int builds = list.builds;

    list.pool->refresh();  // nothing changed
    EXPECT_EQ(list.builds, builds);
    EXPECT_EQ(list.pool->remakes(), 0);

    list.texts[3] = "changed";
    list.texts[90] = "changed out of view";
    list.pool->refresh();
    EXPECT_EQ(list.builds, builds + 1);
    EXPECT_EQ(list.pool->remakes(), 1);
    EXPECT_EQ(list.shown(3), "changed");
    for (int row = 0; row < kInView; ++row) {
        if (row == 3) EXPECT_NE(list.pool->rowWidget(3), before[3].data());
        else EXPECT_EQ(list.pool->rowWidget(row), before[row].data()) << row;
    }

    // Shorter than the view: the rows past the end go, the list no longer scrolls.
    list.texts.resize(4);
    list.pool->refresh();
    EXPECT_EQ(list.pool->madeRows(), 4);
    EXPECT_EQ(list.pool->rowWidget(4), nullptr);
    EXPECT_EQ(list.pool->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list.shown(3), "changed");

    // Empty, then long again from the top.
    list.texts.clear();
    list.pool->refresh();
    EXPECT_EQ(list.pool->madeRows(), 0);
    list.texts.assign(50, "again");
    list.pool->refresh();
    EXPECT_EQ(list.shown(0), "again");
    EXPECT_LE(list.pool->madeRows(), kInView + 2);
}

TEST(RowPoolTest, RulesLieBelowEachRowAndNothingBelowTheLast) {
    Pool list(3);
    const QImage picture = list.pool->viewport()->grab().toImage();
    for (int row = 0; row < 3; ++row) {
        EXPECT_NE(QColor(picture.pixel(50, row * kPitch + 1)), kRuleColor) << row;
        EXPECT_NE(QColor(picture.pixel(50, row * kPitch + kRowHeight - 1)), kRuleColor) << row;
        for (int y = row * kPitch + kRowHeight; y < (row + 1) * kPitch; ++y)
            EXPECT_EQ(QColor(picture.pixel(50, y)), kRuleColor) << row << " " << y;
    }
    for (int y = 3 * kPitch; y < picture.height(); ++y) ASSERT_NE(QColor(picture.pixel(50, y)), kRuleColor) << y;
}

TEST(IconCacheTest, AnIconIsDrawnOnceForEachSizeAndColour) {
    const QPixmap a = Icons::trash(20, Qt::red);
    EXPECT_EQ(Icons::trash(20, Qt::red).cacheKey(), a.cacheKey());
    EXPECT_NE(Icons::trash(20, Qt::white).cacheKey(), a.cacheKey());
    EXPECT_NE(Icons::trash(24, Qt::red).cacheKey(), a.cacheKey());
    EXPECT_NE(Icons::video(20, Qt::red).cacheKey(), a.cacheKey());
    // The same picture as a fresh one would be: another colour's copy is not handed out.
    const QImage red = a.toImage();
    const QImage white = Icons::trash(20, Qt::white).toImage();
    EXPECT_NE(red, white);
    EXPECT_EQ(red.size(), white.size());
}

}  // namespace

// The run's progress notifications: a percent that did not change says nothing, and
// changes go out at most once per gap of the hand clock, the last value included.
#include "pages/union/device_progress_run.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

UnionCell cellOf(const QString& name, int column) {
    UnionCell cell;
    cell.position = {1, column};
    cell.device.wifiName = name;
    cell.device.ip = QStringLiteral("127.0.0.%1").arg(column);
    return cell;
}

class DeviceProgressRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceProgressRun::Options options;
        options.titleKey = "fileUpload";
        options.clock = clock;
        run = DeviceProgressRun::create({cellOf("a", 1), cellOf("b", 2)}, options);
        for (const QString name : {"a", "b"}) {
            run->addListener(DeviceProgressRun::progressId(name), [this, name] { heard[name] << run->progress(name); });
            run->addListener(DeviceProgressRun::resultId(name), [this, name] { results[name] << *run->result(name); });
        }
    }
    // What the listeners heard once the queued notifications ran.
    QHash<QString, QList<int>> settled() {
        drainQueued();
        return heard;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<DeviceProgressRun> run;
    QHash<QString, QList<int>> heard;
    QHash<QString, QList<bool>> results;
};

TEST_F(DeviceProgressRunTest, AnUnchangedPercentNotifiesNothing) {
    run->setProgress("a", 10);
    EXPECT_EQ(settled().value("a"), QList<int>{10});
    clock->advance(DeviceProgressRun::progressGapMs);
    for (int i = 0; i < 50; ++i) run->setProgress("a", 10);
    run->setProgress("a", 150);  // kept at 100
    clock->runAll();
    run->setProgress("a", 100);
    run->setProgress("a", 100);
    clock->runAll();
    EXPECT_EQ(settled().value("a"), (QList<int>{10, 100}));
    EXPECT_EQ(run->progress("a"), 100);
    EXPECT_FALSE(clock->nextDue()) << "a quiet run keeps no timer going";
}

TEST_F(DeviceProgressRunTest, ChangesWithinAGapGoOutTogetherWithTheirLastValues) {
    run->setProgress("a", 10);  // the first change goes out at once
    EXPECT_EQ(settled().value("a"), QList<int>{10});
    for (int p = 11; p <= 60; ++p) run->setProgress("a", p);
    run->setProgress("b", 30);
    clock->advance(DeviceProgressRun::progressGapMs - 1);
    EXPECT_EQ(settled().value("a"), QList<int>{10}) << "nothing more inside the gap";
    EXPECT_TRUE(settled().value("b").isEmpty());
    EXPECT_EQ(run->progress("a"), 60) << "the run itself always has the latest";

    clock->advance(1);
    EXPECT_EQ(settled().value("a"), (QList<int>{10, 60}));
    EXPECT_EQ(settled().value("b"), QList<int>{30});

    // A result is never held back, and a retry's percent is a change like any other.
    run->setProgress("b", 45);
    run->setResult("b", false);
    drainQueued();
    EXPECT_EQ(results.value("b"), QList<bool>{false});
    clock->advance(DeviceProgressRun::progressGapMs);
    EXPECT_EQ(settled().value("b"), (QList<int>{30, 45}));
    clock->advance(DeviceProgressRun::progressGapMs);
    ASSERT_TRUE(run->retry("b"));
    EXPECT_EQ(run->progress("b"), 0);
    EXPECT_EQ(settled().value("b"), (QList<int>{30, 45, 0}));
}

}  // namespace

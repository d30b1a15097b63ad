#include "platform/mpv_media_player.h"
#include "support/event_loop.h"
#include "widget/video/clip_maker.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
class MpvBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        MpvMediaPlayerFactory factory;
        player = factory.create();
        ASSERT_TRUE(player && player->valid());
        player->setFrameCallback([this] { ++frames; });
        player->setStateCallback([this] { ++states; });
    }
    QTemporaryDir dir;
    std::unique_ptr<MediaPlayerBackend> player;
    int frames = 0;
    int states = 0;
};

QRgb centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }
}  // namespace

TEST_F(MpvBackendTest, RendersFramesInTheVideosAspectWithinTheWantedSize) {
    const auto clip = makeClip(dir.path(), "red.mp4", "red", QSize(160, 80), 1.0);
    ASSERT_TRUE(clip);
    player->setRenderSize(QSize(400, 400));
    player->load(*clip);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return frames > 2 && player->currentFrame().height() == 80; }, 15000))
        << "frames " << frames << " size " << player->currentFrame().width() << "x" << player->currentFrame().height();
    const QImage frame = player->currentFrame();
    // Never larger than the video itself; 2:1 kept.
    EXPECT_EQ(frame.size(), QSize(160, 80));
    const QColor c(centre(frame));
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 60);
    EXPECT_LT(c.blue(), 60);

    player->setRenderSize(QSize(100, 100));
    const int before = frames;
    ASSERT_TRUE(waitUntil([&] { return frames > before + 1 && player->currentFrame().width() <= 100; }, 15000));
    const QSize small = player->currentFrame().size();
    EXPECT_EQ(small.width(), 100);
    EXPECT_NEAR(small.height(), 50, 1);
}

TEST_F(MpvBackendTest, AFileThatEndsIsCompletedAndALoopingOneIsNot) {
    const auto clip = makeClip(dir.path(), "short.mp4", "blue", QSize(64, 48), 0.4);
    ASSERT_TRUE(clip);
    player->load(*clip);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->completed(); }, 15000));
    EXPECT_FALSE(player->isPlaying());

    // Three times back to the start, never completed.
    int restarts = 0;
    bool completedOnce = false;
    double last = 0;
    player->setStateCallback([&] {
        if (player->position() + 0.1 < last) ++restarts;
        last = player->position();
        completedOnce = completedOnce || player->completed();
    });
    player->setLooping(true);
    player->load(*clip);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 15000));
    last = player->position();
    ASSERT_TRUE(waitUntil([&] { return restarts >= 3; }, 15000)) << "restarts " << restarts;
    EXPECT_FALSE(completedOnce);
    EXPECT_FALSE(player->completed());
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(MpvBackendTest, PauseAndPlayAreReported) {
    const auto clip = makeClip(dir.path(), "green.mp4", "green", QSize(64, 48), 3.0);
    ASSERT_TRUE(clip);
    player->load(*clip);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying() && player->duration() > 2.5; }, 15000));
    player->pause();
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }, 5000));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 5000));
}

TEST_F(MpvBackendTest, AMissingFileGivesNoFrameAndNoCrash) {
    QStringList errors;
    player->setErrorCallback([&](const QString& reason) { errors << reason; });
    player->load(dir.filePath("nothing-here.mp4"));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 15000)) << "the failed load is reported";
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.first().isEmpty());
    turn();
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(player->isPlaying());
    player.reset();  // disposing an idle player is safe
}

TEST(MpvBackendLifetime, DestroyingAPlayerWhilePlayingIsSafe) {
    QTemporaryDir dir;
    const auto clip = makeClip(dir.path(), "c.mp4", "yellow", QSize(64, 48), 2.0);
    ASSERT_TRUE(clip);
    MpvMediaPlayerFactory factory;
    for (int i = 0; i < 5; ++i) {
        auto p = factory.create();
        int frames = 0;
        p->setFrameCallback([&] { ++frames; });
        p->load(*clip);
        p->play();
        ASSERT_TRUE(waitUntil([&] { return frames > 0; }, 10000)) << "round " << i;
        p.reset();
        turn();  // events posted by the old player must not reach it
    }
}

/*
 * Plays short generated clips through the libmpv player and checks frames, timing, completion,
 * errors and teardown. The fixture gives each of its tests a new player and counts the frame and
 * state callbacks. A test makes a clip in the temporary folder, loads and plays it, then waits in
 * the event loop until the player reaches the expected state, because playback advances while the
 * test runs. The last two tests build their own factories, to destroy players in mid-play and to
 * load a library that isn't there.
 */
#include "platform/mpv_media_player.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "widget/video/clip_maker.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// Members are destroyed in reverse order, so the player goes before `dir` removes the folder
// holding the clip it may have open.
class MpvBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The factory ends with SetUp, so a player must not depend on the factory that made it.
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

// The centre lies away from the borders, where scaling can blend colours. The image must not be
// empty.
QRgb centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }
}  // namespace

TEST_F(MpvBackendTest, RendersFramesInTheVideosAspectWithinTheWantedSize) {
    const auto clip = makeClip(dir.path(), "red.mp4", "red", QSize(160, 80), 1.0);
    ASSERT_TRUE(clip);
    player->setRenderSize(QSize(400, 400));
    player->load(*clip);
    player->play();
    // The first frames may still have another size, so the wait asks for the count and the height
    // together.
    ASSERT_TRUE(waitUntil([&] { return frames > 2 && player->currentFrame().height() == 80; }, 15000))
        << "frames " << frames << " size " << player->currentFrame().width() << "x" << player->currentFrame().height();
    const QImage frame = player->currentFrame();
    // Never larger than the video itself; 2:1 kept.
    EXPECT_EQ(frame.size(), QSize(160, 80));
    // Video coding shifts pure red slightly, hence bounds instead of an exact 255, 0, 0.
    const QColor c(centre(frame));
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 60);
    EXPECT_LT(c.blue(), 60);

    player->setRenderSize(QSize(100, 100));
    const int before = frames;
    // The next frame may still be drawn at the old size, so at least two new ones are awaited:
    // with `before` at 10, the count must reach 12.
    ASSERT_TRUE(waitUntil([&] { return frames > before + 1 && player->currentFrame().width() <= 100; }, 15000));
    const QSize small = player->currentFrame().size();
    EXPECT_EQ(small.width(), 100);
    // 160x80 fitted into 100x100 is scaled by 0.625, which gives 100x50; one pixel is left for
    // rounding.
    EXPECT_NEAR(small.height(), 50, 1);
}

// Frames are drawn without waiting for their display time, and the video still
// plays at its own rate: its position follows the wall clock, frame after frame,
// while the event loop keeps serving a 10 ms timer.
TEST_F(MpvBackendTest, PlaysAtItsRateWithoutHoldingTheEventLoop) {
    const auto clip = makeClip(dir.path(), "rate.mp4", "red", QSize(160, 120), 4.0);
    ASSERT_TRUE(clip);
    player->load(*clip);
    player->play();
    // Measuring starts only once the clip is really moving, so the time spent loading doesn't
    // count against its rate.
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying() && frames > 3 && player->position() > 0.1; }, 15000));
    QElapsedTimer wall;
    wall.start();
    const double start = player->position();
    const int framesAtStart = frames;
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // Starting shortly after 0.1 s, another 1.5 s ends well inside the 4 s clip, so its end can't
    // disturb the measurement.
    ASSERT_TRUE(waitUntil([&] { return player->position() - start >= 1.5; }, 5000));
    const double seconds = wall.elapsed() / 1000.0;
    const double advanced = player->position() - start;
    // 1.5 s of video in 1.6 s gives 0.94 and passes; in 2 s it gives 0.75 and fails.
    EXPECT_NEAR(advanced / seconds, 1.0, 0.2) << "advanced " << advanced << " s in " << seconds << " s";
    // The clip has 25 frames a second.
    EXPECT_GT(frames - framesAtStart, int(seconds * 25 * 0.7)) << "frames in " << seconds << " s";
    // A 10 ms timer fires about 100 times a second and half of that is enough: over 1.5 s, more
    // than 75 ticks.
    EXPECT_GT(ticks, int(seconds * 100 * 0.5)) << "the event loop was held";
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
    // Latches, so a completed state that shows only briefly between two rounds still fails the
    // test.
    bool completedOnce = false;
    double last = 0;
    player->setStateCallback([&] {
        // Only a drop of more than 0.1 s counts as a restart: from 0.38 to 0.02 does, a small step
        // back in the reported position doesn't.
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
    // Waiting for a duration near the clip's 3 s makes sure the file is loaded before the pause.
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
    // Gives a late frame callback the chance to run before the count is checked.
    turn();
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(player->isPlaying());
    // This also drops the error callback while `errors`, the local it refers to, still exists; the
    // fixture would keep the player beyond it.
    player.reset();  // disposing an idle player is safe
}

TEST(MpvBackendLifetime, DestroyingAPlayerWhilePlayingIsSafe) {
    QTemporaryDir dir;
    const auto clip = makeClip(dir.path(), "c.mp4", "yellow", QSize(64, 48), 2.0);
    ASSERT_TRUE(clip);
    MpvMediaPlayerFactory factory;
    // Repeated because the moment of destruction falls differently against the player's own work
    // in each round.
    for (int i = 0; i < 5; ++i) {
        auto p = factory.create();
        int frames = 0;
        p->setFrameCallback([&] { ++frames; });
        p->load(*clip);
        p->play();
        ASSERT_TRUE(waitUntil([&] { return frames > 0; }, 10000)) << "round " << i;
        // `frames` is still alive here, so a callback during teardown would have a valid counter.
        p.reset();
        turn();  // events posted by the old player must not reach it
    }
}

TEST(MpvBackendLibrary, WithoutTheLibraryThereIsNoPlayerAndTheReasonIsLogged) {
    // Set up before the factory, so a message logged while the library is being loaded is caught.
    LogCapture log;
    // A name no system provides makes loading fail even where libmpv is installed.
    MpvMediaPlayerFactory factory(QStringLiteral("libmpv-not-installed.so.2"));
    EXPECT_FALSE(factory.available());
    EXPECT_EQ(factory.create(), nullptr);
    EXPECT_TRUE(factory.loadError().contains("libmpv-not-installed.so.2")) << factory.loadError().toStdString();
    EXPECT_TRUE(log.contains("cannot load libmpv")) << "the reason is logged once";
    // The real library still loads after a failed one.
    MpvMediaPlayerFactory real;
    EXPECT_TRUE(real.available()) << real.loadError().toStdString();
    auto player = real.create();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->valid());
}

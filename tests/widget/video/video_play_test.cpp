/*
 * Plays small single-colour clips through mpv in a VideoPlay widget and judges the outcome by
 * pixel colour, player state and the fake platform's wake lock. The clips are made once and shared
 * by the suite, while the platform and the registered player factory are set up again for each
 * test. Loading and state changes arrive through the event loop, so the tests poll with waitUntil,
 * and they let queued events run before checking that something did not happen. Destroying a view
 * is itself a tested step, because it decides whether the player is disposed and whether the wake
 * lock is released.
 */
#include "common/translation/string_extension.h"
#include "common/view/http_test_server.h"
#include "platform/mpv_media_player.h"
#include "platform/platform_registry.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/shipped_table.h"
#include "widget/video/clip_maker.h"
#include "widget/video/video_play.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// A null image gives an invalid colour, which the four colour checks below reject. A poll made
// before the first frame therefore reads as "not yet" and not as black.
QColor centreOf(const QImage& image) {
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}
bool isRed(const QColor& c) { return c.isValid() && c.red() > 180 && c.green() < 80 && c.blue() < 80; }
bool isBlue(const QColor& c) { return c.isValid() && c.blue() > 180 && c.red() < 80 && c.green() < 80; }
// The green bound is lower than the 180 used for red and blue because the named colour green is
// 0,128,0: 128 passes 90 but would fail 180.
bool isGreen(const QColor& c) { return c.isValid() && c.green() > 90 && c.red() < 80 && c.blue() < 80; }
bool isBlack(const QColor& c) { return c.isValid() && c.red() < 30 && c.green() < 30 && c.blue() < 30; }

class VideoPlayTest : public ::testing::Test {
protected:
    // A clip that cannot be made becomes an empty path here, and SetUp turns that into a failure
    // of each test.
    static void SetUpTestSuite() {
        clips = new QTemporaryDir;
        red = makeClip(clips->path(), "red.mp4", "red", QSize(64, 48), 2.0).value_or(QString());
        blue = makeClip(clips->path(), "blue.mp4", "blue", QSize(64, 48), 2.0).value_or(QString());
        green = makeClip(clips->path(), "green.mp4", "green", QSize(64, 48), 2.0).value_or(QString());
        wide = makeClip(clips->path(), "wide.mp4", "red", QSize(128, 64), 2.0).value_or(QString());
        shortClip = makeClip(clips->path(), "short.mp4", "blue", QSize(64, 48), 0.4).value_or(QString());
    }
    static void TearDownTestSuite() { delete clips; }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test opens an empty
        // path by accident.
        ASSERT_FALSE(red.isEmpty() || blue.isEmpty() || green.isEmpty() || wide.isEmpty() || shortClip.isEmpty())
            << "ffmpeg could not make the test clips";
        // Registered before each test, since one test puts a factory for a library that cannot be
        // loaded under this same name.
        PlatformRegistry::instance().add<MediaPlayerFactory>("video_output", std::make_shared<MpvMediaPlayerFactory>());
    }

    // The caller owns the view, so a test can end its life with reset() at a chosen moment. The
    // options are taken by value, which lets a test build several views from one set.
    std::unique_ptr<VideoPlay> view(VideoPlay::Options o, QSize size = QSize(160, 120)) {
        auto v = std::make_unique<VideoPlay>(std::move(o));
        v->resize(size);
        v->show();
        return v;
    }
    static bool hasFrame(VideoPlay* v) { return v->player() && v->player()->framesRendered() > 0; }

    static inline QTemporaryDir* clips = nullptr;
    static inline QString red, blue, green, wide, shortClip;
    // The fixture is constructed anew for each test and before SetUp, so the wake lock state of
    // one test does not carry over to the next.
    FakePlatform platform;
};
}  // namespace

TEST_F(VideoPlayTest, TheFirstGivenSourceIsPlayed) {
    HttpTestServer server;
    QFile f(green);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    server.set("/green.mp4", {200, f.readAll(), "video/mp4", 0});
    // Each source has its own colour, so the colour at the centre tells which one was chosen. With
    // no videoPath, a blue filePath and a green address, blue must show: the order is videoPath,
    // filePath, videoUrl.
    struct Case {
        const char* name;
        std::optional<QString> videoPath, filePath, videoUrl;
        bool (*colour)(const QColor&);
    } cases[] = {
        {"all three", red, blue, server.url("/green.mp4"), isRed},
        {"file and address", std::nullopt, blue, server.url("/green.mp4"), isBlue},
        {"address only", std::nullopt, std::nullopt, server.url("/green.mp4"), isGreen},
    };
    for (const Case& c : cases) {
        VideoPlay::Options o;
        o.videoPath = c.videoPath;
        o.filePath = c.filePath;
        o.videoUrl = c.videoUrl;
        auto v = view(o);
        ASSERT_TRUE(waitUntil([&] { return v->isCreated(); }, 15000)) << c.name;
        // This wait also serves the check after it, which grabs the widget once without polling
        // and so needs a frame to be there already.
        EXPECT_TRUE(waitUntil([&] { return c.colour(centreOf(v->player()->currentFrame())); }, 5000)) << c.name;
        EXPECT_TRUE(c.colour(centreOf(v->grab().toImage()))) << c.name << ": the view paints the frame";
    }
}

TEST_F(VideoPlayTest, WithoutAnySourceTheViewShowsTheErrorTextAndMakesNoPlayer) {
    bool created = false;
    VideoPlay::Options o;
    o.onCreated = [&](std::shared_ptr<VideoPlayer>) { created = true; };
    auto v = view(o);
    EXPECT_TRUE(v->hasSourceError());
    EXPECT_EQ(v->player(), nullptr);
    EXPECT_EQ(VideoPlay::sourceErrorText, QStringLiteral("数据源错误~"));
    // Lets a queued onCreated call run first; without this the check below would pass even if the
    // call were still on its way.
    drainQueued();
    EXPECT_FALSE(created);
    v->grab();  // draws without a player
}

TEST_F(VideoPlayTest, WithoutTheMediaLibraryTheViewSaysSoInItsPictureAndMakesNoPlayer) {
    // Must come before the view is built, as the view needs a factory when it makes its player.
    PlatformRegistry::instance().add<MediaPlayerFactory>(
        "video_output", std::make_shared<MpvMediaPlayerFactory>(QStringLiteral("libmpv-not-installed.so.2")));
    loadShippedTable(QStringLiteral("English"));
    EXPECT_EQ(StringExtension::tr(VideoPlay::playerMissingKey),
              QStringLiteral("Video cannot play: the libmpv library (package libmpv2) is not installed"));

    bool created = false;
    VideoPlay::Options o;
    o.filePath = red;
    o.onCreated = [&](std::shared_ptr<VideoPlayer>) { created = true; };
    auto v = view(o, QSize(320, 120));
    EXPECT_TRUE(v->isPlayerMissing());
    EXPECT_FALSE(v->hasSourceError());
    EXPECT_EQ(v->player(), nullptr);
    drainQueued();
    EXPECT_FALSE(created);
    // Red text in the middle of a black picture.
    const QImage picture = v->grab().toImage();
    // From here on the name means this pixel count and hides the fixture's clip path, which the
    // options above have already used.
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) red += isRed(QColor(picture.pixel(x, y))) ? 1 : 0;
    EXPECT_GT(red, 50) << "the message is drawn";
    EXPECT_TRUE(isBlack(QColor(picture.pixel(2, 2))));
    EXPECT_TRUE(isBlack(QColor(picture.pixel(picture.width() - 3, picture.height() - 3))));
    // The translation table is shared by the process, so it is emptied to keep English texts out
    // of later tests. The checks above are non-fatal, so this line is reached even when one fails.
    TranslationManager::instance().clear();
}

TEST_F(VideoPlayTest, AutoPlayFalseIsPausedRightAfterTheFirstFrame) {
    std::shared_ptr<VideoPlayer> handed;
    int calls = 0;
    VideoPlay::Options o;
    o.filePath = red;
    o.autoPlay = false;
    o.onCreated = [&](std::shared_ptr<VideoPlayer> p) {
        handed = p;
        ++calls;
    };
    auto v = view(o);
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }, 15000));
    EXPECT_EQ(handed, v->player());
    ASSERT_TRUE(waitUntil([&] { return !handed->isPlaying(); }, 5000));
    spin(150);  // the last position mpv reported before the pause
    const double position = handed->position();
    spin(300);  // a playing clip would move on by 0.3 s
    // The tolerance of 0.05 s lies well below the 0.3 s that a playing clip would cover, so a clip
    // that runs on cannot pass.
    EXPECT_NEAR(handed->position(), position, 0.05) << "it stays paused";
    // The clip lasts 2 s, so this shows that the pause came early and not at the clip's end.
    EXPECT_LT(position, 1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(platform.wakeLock->enabled()) << "a paused view does not keep the computer awake";
    handed->play();
    ASSERT_TRUE(waitUntil([&] { return handed->isPlaying(); }, 5000));
    EXPECT_TRUE(platform.wakeLock->enabled());
}

TEST_F(VideoPlayTest, ABadSourceIsReportedAndShowsBlackOrTheFailureText) {
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.mp4"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(5000, '\x42'));
    junk.close();
    // Four kinds of bad source: a file that is not a video, a missing file, an empty path and an
    // address that should refuse the connection. Each runs with and without a failure text, eight
    // runs in all.
    for (const QString& source : {junk.fileName(), dir.filePath("missing.mp4"), QString(),
                                  QStringLiteral("http://127.0.0.1:1/none.mp4")}) {
        for (const QString& text : {QString(), QStringLiteral("cannot load")}) {
            SCOPED_TRACE(testing::Message() << source.toStdString() << " / " << text.toStdString());
            bool created = false;
            VideoPlay::Options o;
            o.videoPath = source;
            o.failureText = text;
            o.onCreated = [&](std::shared_ptr<VideoPlayer>) { created = true; };
            auto v = view(o);
            QStringList reasons;
            // Connected after the view is built, so the test relies on the failure arriving
            // through the event loop. A signal sent from inside the constructor would be missed
            // and the wait below would time out.
            QObject::connect(v->player().get(), &VideoPlayer::failed, [&](const QString& r) { reasons << r; });
            ASSERT_TRUE(waitUntil([&] { return !reasons.isEmpty(); }, 15000)) << "the failed load is reported";
            EXPECT_FALSE(reasons.first().isEmpty()) << "with its reason";
            EXPECT_EQ(v->player()->failure(), reasons.first());
            drainQueued();
            EXPECT_FALSE(created);
            // A source that was given but cannot be played is a playback failure, and that
            // includes the empty path. The source error is kept for options that name no source at
            // all.
            EXPECT_FALSE(v->hasSourceError());
            EXPECT_TRUE(v->hasPlaybackFailure());
            // Black everywhere, or the failure text in white across the middle.
            const QImage shot = v->grab().toImage();
            int light = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) light += QColor(shot.pixel(x, y)).lightness() > 128;
            if (text.isEmpty()) EXPECT_EQ(light, 0);
            else EXPECT_GT(light, 20) << "no text drawn";
            EXPECT_TRUE(isBlack(QColor(shot.pixel(2, 2)))) << "on black";
            EXPECT_FALSE(platform.wakeLock->enabled());
        }
    }
}

TEST_F(VideoPlayTest, AViewOfSomeoneElsesPlayerShowsItAndLeavesItPlaying) {
    auto player = std::make_shared<VideoPlayer>(Platform::get<MediaPlayerFactory>()->create());
    player->open(blue);
    VideoPlay::Options o;
    o.player = player;
    o.autoPlay = false;  // only a view of its own player applies it
    auto first = view(o);
    EXPECT_EQ(first->player(), player);
    EXPECT_EQ(first->source(), blue);
    ASSERT_TRUE(waitUntil([&] { return isBlue(centreOf(first->grab().toImage())); }, 15000)) << "the view shows it";
    ASSERT_TRUE(waitUntil([&] { return player->isPlaying(); }, 5000));
    EXPECT_TRUE(platform.wakeLock->enabled());

    first.reset();
    EXPECT_FALSE(player->isDisposed()) << "the player outlives the view";
    EXPECT_FALSE(platform.wakeLock->enabled()) << "no view shows it playing";
    // The frame count is read after the view has gone, so its growth proves that the player goes
    // on drawing with no view attached.
    const int frames = player->framesRendered();
    ASSERT_TRUE(waitUntil([&] { return player->framesRendered() > frames; }, 5000)) << "it plays on";

    auto second = view(o);
    // Checked with no wait after the view is built: the view has to take the playing state from
    // the player as it finds it, not from a later state change.
    EXPECT_TRUE(platform.wakeLock->enabled()) << "a new view of a playing player keeps the computer awake";
    ASSERT_TRUE(waitUntil([&] { return isBlue(centreOf(second->grab().toImage())); }, 5000));
    second.reset();
    // The views leave a player they were handed alone, so the test that made it also ends it.
    player->dispose();
}

TEST_F(VideoPlayTest, ALoopingMutedViewKeepsTheComputerAwakeUntilItGoes) {
    std::shared_ptr<VideoPlayer> player;
    VideoPlay::Options o;
    o.videoPath = shortClip;
    o.fit = VideoFit::fill;
    // Looping and muting are set inside the callback, so they apply as soon as the player is
    // handed over and before the 0.4 s clip can run out.
    o.onCreated = [&](std::shared_ptr<VideoPlayer> p) {
        p->setPlaylistMode(PlaylistMode::single);
        p->setVolume(0);
        player = p;
    };
    auto v = view(o);
    ASSERT_TRUE(waitUntil([&] { return player && player->isPlaying(); }, 15000));
    EXPECT_TRUE(platform.wakeLock->enabled());
    // Several runs of the 0.4 s clip: back to the start three times.
    int restarts = 0;
    double last = player->position();
    QObject::connect(player.get(), &VideoPlayer::stateChanged, [&] {
        // Only a fall of more than 0.1 s counts as a restart. From 0.35 to 0.02 counts, as 0.12 <
        // 0.35; from 0.35 to 0.30 does not, as 0.40 is not below 0.35.
        if (player->position() + 0.1 < last) ++restarts;
        last = player->position();
    });
    ASSERT_TRUE(waitUntil([&] { return restarts >= 3; }, 15000)) << "restarts " << restarts;
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->isCompleted());
    EXPECT_EQ(player->volume(), 0);

    // The test still holds a shared pointer, so the player object survives the view and can be
    // asked whether it was disposed.
    v.reset();
    EXPECT_TRUE(player->isDisposed()) << "the player goes with its view";
    EXPECT_FALSE(platform.wakeLock->enabled());
    player->play();  // a kept player does nothing after its view is gone
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayTest, TheComputerStaysAwakeWhileAnyViewPlays) {
    VideoPlay::Options o;
    o.filePath = red;
    auto first = view(o);
    auto second = view(o);
    ASSERT_TRUE(waitUntil([&] { return first->player()->isPlaying() && second->player()->isPlaying(); }, 15000));
    // The count spans all views: two play here, one is left after the reset, and pausing that one
    // brings it to zero and releases the wake lock.
    EXPECT_EQ(VideoPlay::playingViews(), 2);
    first.reset();
    EXPECT_TRUE(platform.wakeLock->enabled());
    second->player()->pause();
    ASSERT_TRUE(waitUntil([&] { return !platform.wakeLock->enabled(); }, 5000));
    EXPECT_EQ(VideoPlay::playingViews(), 0);
}

TEST_F(VideoPlayTest, TheEndOfAFileIsReportedOnce) {
    std::shared_ptr<VideoPlayer> player;
    VideoPlay::Options o;
    o.filePath = shortClip;
    o.onCreated = [&](std::shared_ptr<VideoPlayer> p) { player = p; };
    auto v = view(o);
    ASSERT_TRUE(waitUntil([&] { return player != nullptr; }, 15000));
    QList<bool> ends;
    QObject::connect(player.get(), &VideoPlayer::completed, [&](bool ended) { ends << ended; });
    ASSERT_TRUE(waitUntil([&] { return !ends.isEmpty(); }, 10000));
    spin(300);  // mpv's last events of the file
    // Comparing the whole list catches both a second report and one that carries false.
    EXPECT_EQ(ends, QList<bool>{true});
    EXPECT_FALSE(platform.wakeLock->enabled());
}

TEST_F(VideoPlayTest, FitStretchesOrKeepsTheAspectOnBlack) {
    for (VideoFit fit : {VideoFit::contain, VideoFit::fill}) {
        VideoPlay::Options o;
        o.filePath = wide;  // 2:1
        o.fit = fit;
        auto v = view(o, QSize(100, 100));
        ASSERT_TRUE(waitUntil([&] { return v->isCreated(); }, 15000));
        // The first frames may come before mpv knows the video's size (drawn with
        // bars of mpv's own), so wait for the picture to settle into the fit.
        const auto settled = [&](const QImage& shot) {
            // The centre is red under either fit once a frame is drawn. Without this test, the
            // black shown before the first frame would pass for the bar of a contained picture.
            if (!isRed(centreOf(shot))) return false;
            // A 2:1 clip contained in 100 x 100 is drawn 100 x 50, which leaves bars 25 pixels
            // high above and below. Row 5 lies inside the upper bar, but inside the picture when
            // it is stretched to fill.
            const QColor top(shot.pixel(50, 5));
            return fit == VideoFit::contain ? isBlack(top) : isRed(top);
        };
        EXPECT_TRUE(waitUntil([&] { return settled(v->grab().toImage()); }, 5000))
            << (fit == VideoFit::contain ? "bars above a contained picture" : "a filled picture reaches the top");
    }
}

TEST_F(VideoPlayTest, TheOnScreenControlsPlayAndPause) {
    VideoPlay::Options o;
    o.filePath = red;
    o.showControls = true;
    auto v = view(o);
    ASSERT_NE(v->controls(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return v->player() && v->player()->isPlaying(); }, 15000));
    auto* button = v->controls()->findChild<QPushButton*>("videoPlayPause");
    ASSERT_NE(button, nullptr);
    button->click();
    // The click returns before the player reports its new state, so each click is followed by a
    // wait; a second click sent too early could act on the old state.
    ASSERT_TRUE(waitUntil([&] { return !v->player()->isPlaying(); }, 5000));
    button->click();
    ASSERT_TRUE(waitUntil([&] { return v->player()->isPlaying(); }, 5000));

    VideoPlay::Options plain;
    plain.filePath = red;
    EXPECT_EQ(view(plain)->controls(), nullptr);
}

TEST_F(VideoPlayTest, TheFullScreenControlIsAnIconOfFourCorners) {
    VideoPlay::Options o;
    o.filePath = red;
    o.showControls = true;
    auto v = view(o);
    auto* full = v->controls()->findChild<QPushButton*>("videoFullScreen");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->text().isEmpty()) << "no glyph that a font may lack";
    ASSERT_FALSE(full->icon().isNull());

    // The icon: white brackets in the four corners, nothing in the middle.
    const QImage icon = full->icon().pixmap(full->iconSize()).toImage();
    ASSERT_FALSE(icon.isNull());
    // Looks for one opaque, nearly white pixel in a 3 x 3 box around a point given as fractions of
    // the icon. In an icon 20 pixels wide, 0.2 gives column 4 and the box covers columns 3 to 5.
    // The small box allows for smoothed edges and rounding.
    const auto inked = [&](double fx, double fy) {
        const QRect box(int(icon.width() * fx) - 1, int(icon.height() * fy) - 1, 3, 3);
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (icon.rect().contains(x, y) && qAlpha(icon.pixel(x, y)) > 128 && QColor(icon.pixel(x, y)).lightness() > 200)
                    return true;
        return false;
    };
    for (double fx : {0.2, 0.8})
        for (double fy : {0.2, 0.8}) EXPECT_TRUE(inked(fx, fy)) << "corner " << fx << "," << fy;
    EXPECT_FALSE(inked(0.5, 0.5)) << "the middle is empty";
    // This tells four separate brackets from a closed frame, which would pass the corner and
    // middle checks too.
    EXPECT_FALSE(inked(0.5, 0.2)) << "the top edge is open between the corners";
}

// Children with state of their own survive the rebuilds of the page that shows
// them: real libmpv players on clips made by ffmpeg.
#include "common/mvvm/base_widget.h"
#include "common/mvvm/global_state_manager.h"
#include "common/mvvm/keyed_holder.h"
#include "common/mvvm/listen_widget.h"
#include "common/mvvm/rx.h"
#include "platform/mpv_media_player.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "widget/video/clip_maker.h"
#include "widget/video/video_play.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
class PlayerModel : public BaseModel {};
class PlayerViewModel : public CommonViewModel<PlayerModel> {
public:
    static inline const QString modeId = QStringLiteral("Mode");
    Rx<int> mode = IntExtension::listen(0);  // 0 and 1 show the video, 2 leaves it out
    // The value is set before the notification is queued, so the redraw that follows reads the new
    // mode.
    void setMode(int m) {
        mode = m;
        notifyDataChanged({modeId});
    }
};

// What every rebuild of the page should keep: an open flag as a screen would keep it.
struct PanelState {
    bool open = false;
};

// A page that redraws its whole body on every mode change, the video with it.
class PlayerPage : public CommonWidget<PlayerViewModel> {
public:
    explicit PlayerPage(QString clip) : _clip(std::move(clip)) {}
    // Counts runs of the factory passed to take(). It staying at 1 shows that the redraws reused
    // one video.
    int videosMade = 0;

protected:
    QWidget* build() override {
        auto vm = viewModelPtr();
        return new ListenWidget(vm, PlayerViewModel::modeId, [this, vm] {
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            auto* label = new QLabel(QString::number(vm->mode.value()));
            label->setObjectName("modeLabel");
            column->addWidget(label);
            // In mode 2 the video is not taken at all; the holder keeps it under its key for a
            // later body.
            if (vm->mode.value() != 2) {
                // The factory runs only if the holder has no video under this key. Adding the
                // result to the layout moves the existing widget into the new body.
                column->addWidget(holder().take<VideoPlay>("video", [this] {
                    ++videosMade;
                    VideoPlay::Options o;
                    o.filePath = _clip;
                    return new VideoPlay(o);
                }));
            }
            return body;
        });
    }

private:
    QString _clip;
};

class KeyedHolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clips = new QTemporaryDir;
        // One clip serves the whole suite. A failure to make it becomes an empty string, which
        // SetUp then reports for each test.
        clip = makeClip(clips->path(), "long.mp4", "green", QSize(64, 48), 20.0).value_or(QString());
    }
    static void TearDownTestSuite() { delete clips; }

    void SetUp() override {
        ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the test clip";
        // The fixture's fake platform is already built when SetUp runs; this adds the real mpv
        // player to the registry for VideoPlay to use.
        PlatformRegistry::instance().add<MediaPlayerFactory>("video_output", std::make_shared<MpvMediaPlayerFactory>());
    }
    // A test may have deleted the page itself; the QPointer is null then and the delete does
    // nothing. The turn runs deferred deletes while the fake platform still exists.
    void TearDown() override {
        delete page.data();
        turn();
    }
    // Has to come first in a test: video(), redrawTo() and the waits all use the page and view
    // model set here.
    void open() {
        page = new PlayerPage(clip);
        page->resize(320, 240);
        page->show();
        turn();
        vm = page->viewModelPtr();
    }
    // Looks in the holder and not in the widget tree, so it also finds a video that the current
    // body leaves out.
    VideoPlay* video() const { return page->holder().find<VideoPlay>("video"); }
    QString modeShown() const {
        auto* label = page->findChild<QLabel*>("modeLabel");
        return label ? label->text() : QString();
    }
    // Waits until the body for `mode` is on screen and the one before it is gone.
    void redrawTo(int mode) {
        // The old label is tracked because both bodies can exist for a while. Only when it is gone
        // does modeShown() surely speak of the new one.
        QPointer<QLabel> before = page->findChild<QLabel*>("modeLabel");
        vm->setMode(mode);
        ASSERT_TRUE(waitUntil([&] { return before.isNull() && modeShown() == QString::number(mode); }));
    }
    void waitPlayingPast(double seconds) {
        ASSERT_TRUE(waitUntil([&] { return video()->player()->isPlaying() && video()->player()->position() > seconds; },
                              15000));
    }

    static inline QTemporaryDir* clips = nullptr;
    static inline QString clip;
    // Declared before page and vm, so it is destroyed after them.
    FakePlatform platform;
    QPointer<PlayerPage> page;
    std::shared_ptr<PlayerViewModel> vm;
};
}  // namespace

TEST_F(KeyedHolderTest, APageThatRebuildsOnAStateChangeKeepsItsPlayerPlaying) {
    open();
    ASSERT_NE(video(), nullptr);
    waitPlayingPast(0.3);
    // Turns null if a redraw deletes the widget, which a plain pointer would not reveal.
    QPointer<VideoPlay> view = video();
    // Owning the player keeps its address from being reused, so an equal pointer later really
    // means the same player.
    const std::shared_ptr<VideoPlayer> player = view->player();

    struct Step {
        const char* name;
        std::function<void()> redraw;
    } steps[] = {
        {"a state change", [&] { redrawTo(1); }},
        {"another state change", [&] { redrawTo(0); }},
        {"a redraw of the whole page", [&] {
             // Redrawing the page replaces the ListenWidget itself, while a mode change replaces
             // only its content. Waiting for it to vanish shows that this larger redraw is
             // complete.
             QPointer<QWidget> body = page->findChild<ListenWidget*>();
             GlobalStateManager::instance().rebuild();
             ASSERT_TRUE(waitUntil([&] { return body.isNull(); }));
         }},
    };
    for (const Step& step : steps) {
        // Taken anew before each redraw, so every step must show progress of its own.
        const double before = player->position();
        const int frames = player->framesRendered();
        step.redraw();
        ASSERT_FALSE(view.isNull()) << step.name;
        EXPECT_EQ(video(), view.data()) << step.name;
        EXPECT_EQ(view->player(), player) << step.name << ": the same player";
        EXPECT_TRUE(page->isAncestorOf(view)) << step.name << ": placed in the new body";
        EXPECT_TRUE(view->isVisible()) << step.name;
        // Playing on from where it was, never from the start.
        ASSERT_TRUE(waitUntil([&] { return player->framesRendered() > frames + 3; }, 5000)) << step.name;
        EXPECT_TRUE(player->isPlaying()) << step.name;
        EXPECT_GE(player->position(), before) << step.name;
    }
    EXPECT_EQ(page->videosMade, 1);
}

TEST_F(KeyedHolderTest, AChildLeftOutOfABuildIsKeptForALaterOneAndGoesWithItsPage) {
    open();
    waitPlayingPast(0.3);
    QPointer<VideoPlay> view = video();
    const std::shared_ptr<VideoPlayer> player = view->player();

    redrawTo(2);  // a body without the video: the old body goes, the video stays aside
    ASSERT_FALSE(view.isNull());
    EXPECT_FALSE(view->isVisible());
    // While left out, the video has no place in the page's widget tree, so deleting the old body
    // cannot take it along.
    EXPECT_FALSE(page->isAncestorOf(view));
    EXPECT_FALSE(player->isDisposed());

    redrawTo(1);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(video(), view.data());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(page->videosMade, 1);

    delete page.data();
    EXPECT_TRUE(view.isNull()) << "the held video goes with its page";
    // The test still owns the player here, so it was disposed explicitly and not just by its last
    // owner letting go.
    EXPECT_TRUE(player->isDisposed());
}

TEST(KeyedHolder, TakesReleasesAndRemakesByKey) {
    FakePlatform platform;
    QWidget content;
    auto* layout = new QVBoxLayout(&content);
    KeyedHolder holder;
    int made = 0;
    auto label = [&] {
        return holder.take<QLabel>("child", [&] {
            ++made;
            return new QLabel("held");
        });
    };

    QLabel* first = label();
    layout->addWidget(first);
    EXPECT_EQ(label(), first) << "the same child at every take";
    EXPECT_EQ(made, 1);

    // Content that goes hands back what it holds.
    auto* old = new QWidget(&content);
    first->setParent(old);
    // Must run before the delete, as Qt deletes a widget's children with it. The label is taken
    // out of the old content and stays in the holder.
    KeyedHolder::rescueFrom(old);
    delete old;
    EXPECT_EQ(holder.find<QLabel>("child"), first);

    // Deleted by someone else: made anew.
    delete first;
    QLabel* second = label();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(made, 2);

    // Another type under the same key replaces it.
    QPointer<QLabel> replaced = second;
    // A key holds one child, whatever its type. The label is no longer found at once, but its
    // deletion is deferred, hence the wait; taking a label again replaces the button in the same
    // way.
    QPointer<QPushButton> button = holder.take<QPushButton>("child", [] { return new QPushButton; });
    EXPECT_NE(button, nullptr);
    EXPECT_EQ(holder.find<QLabel>("child"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return replaced.isNull(); }));
    QLabel* asLabel = label();
    EXPECT_EQ(made, 3);
    ASSERT_TRUE(waitUntil([&] { return button.isNull(); }));

    // Values other than widgets, dropped by release.
    auto panel = holder.state<PanelState>("panel", [] { return std::make_shared<PanelState>(); });
    panel->open = true;
    // No factory is needed while the value is held, and the flag set above shows that it is the
    // same object.
    EXPECT_TRUE(holder.state<PanelState>("panel", {})->open);
    std::weak_ptr<PanelState> weak = panel;
    // The test's own reference must go first, or the weak pointer could not expire. Release then
    // drops the value at once, whereas a released widget goes in a later turn.
    panel.reset();
    holder.release("panel");
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(holder.state<PanelState>("panel", {})->open);

    QPointer<QLabel> last = asLabel;
    holder.release("child");
    EXPECT_FALSE(holder.holds("child"));
    ASSERT_TRUE(waitUntil([&] { return last.isNull(); }));
}

TEST(KeyedHolder, AListenerWhoseWholeChildIsHeldKeepsIt) {
    FakePlatform platform;
    auto vm = std::make_shared<PlayerViewModel>();
    KeyedHolder holder;
    // The builder returns the held widget itself with no body around it, so old and new content
    // are the same object. Deleting the old content after a redraw would destroy the child being
    // shown.
    ListenWidget listener(vm, PlayerViewModel::modeId, [&] {
        return holder.take<QLabel>("child", [] { return new QLabel("held"); });
    });
    QPointer<QWidget> held = listener.child();
    ASSERT_FALSE(held.isNull());
    for (int mode : {1, 2}) {
        // The redraw is deferred, so the count from before the change tells when it has happened.
        const int builds = listener.buildCount();
        vm->setMode(mode);
        ASSERT_TRUE(waitUntil([&] { return listener.buildCount() > builds; }));
        turn();  // deferred deletes of the old content, had there been any
        ASSERT_FALSE(held.isNull()) << "redraw " << mode;
        EXPECT_EQ(listener.child(), held.data());
        EXPECT_EQ(held->parentWidget(), &listener);
    }
}

// The tool on the real media player and Qt's timers: the end of each local video tells
// the display the next item and the local view moves on with it.
#include "pages/page_test_support.h"
#include "pages/tool/port_control_dialog.h"
#include "platform/mpv_media_player.h"
#include "support/fake_platform.h"
#include "tool_support.h"
#include "tool_ui_support.h"
#include "widget/video/clip_maker.h"
#include "widget/video/video_play.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace testing_support;
using namespace tool_test;

namespace {
class PortControlVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadKeyTable({"portControl", "start", "stop"});
        PlatformRegistry::instance().add<MediaPlayerFactory>("video_output", std::make_shared<MpvMediaPlayerFactory>());
        const QString folder = GlobalConfig::serialPortVideoPath;
        ASSERT_TRUE(makeClip(folder, "red.mp4", "red", QSize(64, 48), 0.8)) << "ffmpeg could not make the clips";
        ASSERT_TRUE(makeClip(folder, "blue.mp4", "blue", QSize(64, 48), 0.8));
        ASSERT_NO_FATAL_FAILURE(writeVideoList({"red.mp4", "blue.mp4"}));
        line->ports = {"/dev/ttyUSB0"};
        clock.start();
        line->clock = [this] { return clock.elapsed(); };
        window = std::make_unique<ToolWindow>();
        window->page->viewModel().serialPorts = &ports;
    }
    void TearDown() override { window.reset(); }

    // The frames written so far, as hex.
    QStringList frames() const {
        QStringList out;
        for (const auto& w : line->writes) out << QString::fromLatin1(w.bytes.toHex());
        return out;
    }
    qint64 at(int write) const { return line->writes[write].at; }
    // The local view plays `clip` and has drawn its picture.
    bool showing(const QString& clip) const {
        VideoPlay* v = window->find<VideoPlay>("portControlVideo");
        return v && v->source() == GlobalConfig::serialPortVideoPath + "/" + clip && v->player() &&
               v->player()->framesRendered() > 0;
    }

    FakePlatform platform;
    QElapsedTimer clock;
    std::shared_ptr<SerialLine> line = std::make_shared<SerialLine>();
    FakeSerialPorts ports{line};
    std::unique_ptr<ToolWindow> window;
};
}  // namespace

TEST_F(PortControlVideoTest, EachLocalVideoThatEndsMovesTheDisplayAndTheViewToTheNextItem) {
    ASSERT_NO_FATAL_FAILURE(window->openDialog());
    window->choose("playGapPicker", "0s");
    window->click("startButton");
    ASSERT_TRUE(waitUntil([&] { return showing("red.mp4"); }, 15000)) << "the first item plays locally";
    // red ends: play item 2 (index 1), then continue; the view shows blue.
    ASSERT_TRUE(waitUntil([&] { return frames().size() >= 4 && showing("blue.mp4"); }, 15000))
        << frames().join(' ').toStdString();
    // blue ends: back to item 1.
    ASSERT_TRUE(waitUntil([&] { return frames().size() >= 6; }, 15000)) << frames().join(' ').toStdString();
    EXPECT_EQ(frames().mid(0, 6),
              (QStringList{"b6010100", "b6050400", "b6050601", "b6050400", "b6050600", "b6050400"}));
    EXPECT_GE(at(1) - at(0), 500);
    EXPECT_GE(at(3) - at(2), 100);
    EXPECT_GE(at(5) - at(4), 100);
    EXPECT_GE(at(2) - at(1), 600) << "the item changes when the local video has played to its end";
    ASSERT_TRUE(waitUntil([&] { return showing("red.mp4"); }, 15000));

    window->click("stopButton");
    turn();
    EXPECT_EQ(window->find<VideoPlay>("portControlVideo"), nullptr);
}

// The tool page and its dialog worked by clicks: what the dialog shows, the frames
// the controls write, the local video view's life and the ways the dialog closes.
#include "common/view/widget/marquee_text.h"
#include "pages/page_test_support.h"
#include "pages/tool/port_control_dialog.h"
#include "support/fake_platform.h"
#include "tool_support.h"
#include "tool_ui_support.h"
#include "widget/video/video_play.h"

#include <QLabel>
#include <QPointer>

using namespace testing_support;
using namespace tool_test;

namespace {
// The fakes are declared before the window and the control, so they are destroyed after them.
// TearDown also drops the control and then the window explicitly, while the fakes are still there.
class PortControlDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadKeyTable({"portControl", "plzChooseSerialPort", "serialPort", "addVideo", "start", "stop", "playPre",
                      "playNext", "playPause", "continuePlay", "plzChooseVideoIndex", "plzChoosePlayGap", "fileName",
                      "size", "operate", "openSerialPortFailed"});
        line->ports = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
        // Every recorded write gets the time of the hand-moved clock, so the expected times are
        // exact and do not depend on how fast the test runs.
        line->clock = [this] { return clock->now(); };
        // The list and the fake ports must be in place before the dialog opens, because opening is
        // when both are read.
        writeVideoList({"red.mp4", "green.mp4", "blue.mp4"}, {"0.95 M", "5.00 M", "0.00 M"});
        window = std::make_unique<ToolWindow>();
        window->page->viewModel().serialPorts = &ports;
        // An ASSERT inside openDialog() would only leave that helper. The wrapper ends the setup
        // as well.
        ASSERT_NO_FATAL_FAILURE(window->openDialog());
        control = findControl();
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override {
        control.reset();
        window.reset();
    }

    // Goes from the open box to the dialog widget to its state, and gives null if any link is
    // missing. A test that reopens the dialog calls it again, since control still refers to the
    // first opening.
    std::shared_ptr<PortControlViewModel> findControl() const {
        QWidget* box = window->dialog();
        auto* dialog = box ? box->findChild<PortControlDialog*>("portControlDialog") : nullptr;
        return dialog ? dialog->control() : nullptr;
    }
    VideoPlay* video() const { return window->find<VideoPlay>("portControlVideo"); }
    // Asks for row 0, 1, 2 and so on until a name is missing, so it relies on rows being numbered
    // without a gap.
    QStringList rowNames() const {
        QStringList names;
        for (int row = 0;; ++row) {
            auto* name = window->find<MarqueeText>(QStringLiteral("portControlName_%1").arg(row));
            if (!name) return names;
            names << name->text();
        }
    }
    // Gives the first row marked as current, counted from 0, or -1 when the rows run out without a
    // mark.
    int currentRow() const {
        for (int row = 0;; ++row) {
            QWidget* line = window->find<QWidget>(QStringLiteral("portControlRow_%1").arg(row));
            if (!line) return -1;
            if (line->property("current").toBool()) return row;
        }
    }
    QString pickerLabel(const QString& name) const {
        auto* picker = window->find<DropDownPicker>(name);
        return picker ? picker->label() : QStringLiteral("<none>");
    }

    FakePlatform platform;
    FakeMedia media;
    ToastRecorder toasts;
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::shared_ptr<SerialLine> line = std::make_shared<SerialLine>();
    FakeSerialPorts ports{line};
    std::unique_ptr<ToolWindow> window;
    std::shared_ptr<PortControlViewModel> control;
};
}  // namespace

// Checks the state right after opening. Rows count from 0 but the item picker counts from 1, so
// current row 0 goes with the label "1".
TEST_F(PortControlDialogTest, TheDialogShowsThePortsTheListAndTheChoices) {
    EXPECT_EQ(window->find<QLabel>("portControlTitle")->text(), "portControl");
    EXPECT_EQ(window->find<QLabel>("portControlPortHint")->text(), "plzChooseSerialPort:");
    EXPECT_EQ(pickerLabel("serialPortPicker"), "/dev/ttyUSB0");
    EXPECT_EQ(window->find<DropDownPicker>("serialPortPicker")->items(), line->ports);
    for (const char* key : {"addVideo", "start", "stop", "playPre", "playNext", "playPause", "continuePlay"}) {
        auto* text = window->find<QLabel>(QString::fromLatin1(key) + "ButtonText");
        ASSERT_NE(text, nullptr) << key;
        EXPECT_EQ(text->text(), key);
    }
    EXPECT_EQ(rowNames(), (QStringList{"red.mp4", "green.mp4", "blue.mp4"}));
    EXPECT_EQ(window->find<QLabel>("portControlSize_1")->text(), "5.00 M");
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(pickerLabel("videoIndexPicker"), "1");
    EXPECT_EQ(window->find<DropDownPicker>("videoIndexPicker")->items(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(pickerLabel("playGapPicker"), "0.5s");
    EXPECT_EQ(video(), nullptr) << "no local view before start";
    EXPECT_NE(window->find<QWidget>("portControlNoVideo"), nullptr);

    window->choose("serialPortPicker", "/dev/ttyUSB1");
    EXPECT_EQ(control->selectedSerialPortIndex, 1);
    EXPECT_EQ(pickerLabel("serialPortPicker"), "/dev/ttyUSB1");
    EXPECT_EQ(line->opens, 0) << "choosing a port opens nothing";
}

// Time stands still except for advance(). Start writes at 0, the view appears at 400 and continue
// follows at 500; next writes at 500 and its continue at 600.
TEST_F(PortControlDialogTest, TheControlsDriveThePortAndTheLocalVideoFollowsTheItem) {
    window->click("startButton");
    clock->advance(400);
    turn();
    // A QPointer turns null when its widget is destroyed, which is how the test later sees that
    // the old view is gone and not just hidden.
    QPointer<VideoPlay> first = video();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->source(), GlobalConfig::serialPortVideoPath + "/red.mp4");
    EXPECT_EQ(first->fit(), VideoFit::fill);
    clock->advance(100);

    window->click("playNextButton");
    clock->advance(100);
    turn();
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(pickerLabel("videoIndexPicker"), "2");
    ASSERT_NE(video(), nullptr);
    EXPECT_EQ(video()->source(), GlobalConfig::serialPortVideoPath + "/green.mp4");
    EXPECT_TRUE(first.isNull()) << "the previous view and its player are gone";

    // A new gap redraws the view but keeps it playing.
    QPointer<VideoPlay> second = video();
    // The gap is the wait between an item choice and its video. With 0s only the fixed 100 ms
    // before continue remain.
    window->choose("playGapPicker", "0s");
    turn();
    EXPECT_EQ(pickerLabel("playGapPicker"), "0s");
    EXPECT_EQ(video(), second.data());

    window->choose("videoIndexPicker", "3");
    // Item 3 is sent as 02, because the frame counts items from 0.
    EXPECT_EQ(line->timeline().last(), QStringLiteral("%1: b6 05 06 02").arg(clock->now()));
    // The clock reads 600 here, so the continue frame is expected at 700.
    const qint64 chosenAt = clock->now();
    clock->advance(100);
    turn();
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(video()->source(), GlobalConfig::serialPortVideoPath + "/blue.mp4");
    EXPECT_EQ(line->timeline().last(), QStringLiteral("%1: b6 05 04 00").arg(chosenAt + 100));

    // All four clicks happen at 700. Previous and continue would each write a continue frame at
    // 800, but the stop comes before that, so moving the clock to 900 adds nothing.
    window->click("playPauseButton");
    window->click("playPreButton");
    window->click("continuePlayButton");
    window->click("stopButton");
    clock->advance(200);
    turn();
    EXPECT_EQ(video(), nullptr);
    QStringList frames;
    for (const auto& w : line->writes) frames << QString::fromLatin1(w.bytes.toHex());
    EXPECT_EQ(frames, (QStringList{"b6010100", "b6050400", "b6050100", "b6050400", "b6050602", "b6050400", "b6050300",
                                   "b6050200", "b6010200"}))
        << "the continue steps of previous and continue are dropped by the stop";
    EXPECT_TRUE(toasts.list.isEmpty());
}

// Traces red, green, blue: moving row 0 down gives green, red, blue; moving row 2 up gives green,
// blue, red; deleting row 0 leaves blue, red.
TEST_F(PortControlDialogTest, TheRowIconsMoveAndDeleteVideos) {
    window->click("portControlDown_0");
    turn();
    EXPECT_EQ(rowNames(), (QStringList{"green.mp4", "red.mp4", "blue.mp4"}));
    window->click("portControlUp_2");
    turn();
    EXPECT_EQ(rowNames(), (QStringList{"green.mp4", "blue.mp4", "red.mp4"}));
    window->click("portControlDelete_0");
    turn();
    EXPECT_EQ(rowNames(), (QStringList{"blue.mp4", "red.mp4"}));
    EXPECT_EQ(window->find<DropDownPicker>("videoIndexPicker")->items(), (QStringList{"1", "2"}));
    QFile f(GlobalConfig::serialPortTextPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The list file has one line per video, so two line ends show that the deletion reached the
    // disk.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).count('\n'), 2);
}

TEST_F(PortControlDialogTest, ClosingTheDialogRemovesTheVideoAndClosesThePortOnceNothingWaits) {
    window->click("startButton");
    // At 400 the view is up but the continue step is still due at 500, which is the state the
    // closing has to cope with.
    clock->advance(400);
    turn();
    QPointer<VideoPlay> shown = video();
    ASSERT_NE(shown, nullptr);
    window->click("portControlClose");
    turn();
    EXPECT_EQ(window->dialog(), nullptr);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(line->openHandles.size(), 1) << "continue still waits";
    clock->advance(100);
    // The waiting frame is still written at 500 although the dialog has gone, and only then is the
    // handle released.
    EXPECT_EQ(line->timeline(), (QStringList{"0: b6 01 01 00", "500: b6 05 04 00"}));
    EXPECT_TRUE(line->openHandles.isEmpty());

    // A click beside the box closes it too; the next opening starts afresh.
    ASSERT_NO_FATAL_FAILURE(window->openDialog());
    auto next = findControl();
    ASSERT_NE(next, nullptr);
    // The fixture still holds the first state, so the new one cannot share its address by chance.
    EXPECT_NE(next, control);
    EXPECT_FALSE(next->isRunning);
    // The parent covers the area around the box, and a point close to its corner lies beside the
    // box.
    QTest::mouseClick(window->dialog()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    turn();
    EXPECT_EQ(window->dialog(), nullptr);
}

TEST_F(PortControlDialogTest, AnOpenItemDropDownStaysOpenWhileTheListMovesOn) {
    window->choose("playGapPicker", "0s");
    window->click("startButton");
    clock->advance(500);
    turn();
    // If a redraw replaced the picker instead of updating it, this pointer would turn null and the
    // user's open menu would vanish with it.
    QPointer<DropDownPicker> index = window->find<DropDownPicker>("videoIndexPicker");
    ASSERT_NE(index, nullptr);
    index->open();
    ASSERT_TRUE(index->menu()->isVisible());

    // The local video ends: the next item is written, and after the gap it is shown.
    ASSERT_NE(media.factory->current(), nullptr);
    media.factory->current()->finish();
    turn();
    // With the 0s gap, 100 ms cover every step after the end of the video: the change to item 2
    // and the continue frame.
    clock->advance(100);
    turn();
    EXPECT_EQ(currentRow(), 1);
    ASSERT_FALSE(index.isNull()) << "the drop-down was made anew";
    EXPECT_EQ(window->find<DropDownPicker>("videoIndexPicker"), index.data());
    EXPECT_TRUE(index->menu()->isVisible()) << "the open menu closed by itself";
    EXPECT_EQ(index->label(), "2");

    // A changed list changes the entries in place.
    window->click("portControlDelete_2");
    turn();
    EXPECT_EQ(window->find<DropDownPicker>("videoIndexPicker"), index.data());
    EXPECT_EQ(index->items(), (QStringList{"1", "2"}));
    EXPECT_TRUE(index->menu()->isVisible());
    // The menu must shrink along with the items, since an entry is chosen by its position.
    EXPECT_EQ(index->menu()->actions().size(), 2);

    // Choosing from it still works.
    window->choose("videoIndexPicker", "1");
    // The clock has not moved since the choice, so the item frame went out at once, with 00 for
    // item 1.
    EXPECT_EQ(line->timeline().last(), QStringLiteral("%1: b6 05 06 00").arg(clock->now()));
}

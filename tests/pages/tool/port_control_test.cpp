// The serial-port control dialog's state on a hand-moved clock and recording ports:
// the frames and their times, the port checks, the handle's life and the video list.
#include "config/global_config.h"
#include "pages/page_test_support.h"
#include "pages/tool/port_control_view_model.h"
#include "pages/tool/serial_port_text.h"
#include "pages/tool/tool_view_model.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "tool_support.h"
#include "widget/video/video_player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace testing_support;
using namespace tool_test;

namespace {
// These keys translate to themselves, so a toast's message can be compared with its key.
const QStringList kKeys = {"plzChooseSerialPort", "openSerialPortFailed", "serialWriteFailed", "videoIndexTooLarge",
                           "fileNameIllegal", "copyVideoFailed", "saveFail", "plzSelectFile"};

// Works on the dialog's state without any widget. Tests move the clock by hand, then compare the
// frames on the fake line, the toasts, the fake media players and the list file.
class PortControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadKeyTable(kKeys);
        line->ports = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
        // Reads the clock member at the time of each write, not now, so the stamps stay right in
        // tests that replace the clock.
        line->clock = [this] { return clock->now(); };
    }

    // Opens the dialog's state over a list of `rows` videos named v1.mp4, v2.mp4, ...
    std::shared_ptr<PortControlViewModel> open(int rows = 3) {
        QList<PlayListItem> list;
        for (int i = 1; i <= rows; ++i) {
            const QString name = QStringLiteral("v%1.mp4").arg(i);
            // Only the list names these files; they are not created, as the fake player just
            // records the path it is asked to load.
            list.append({name, "1.00 M", "", "", GlobalConfig::serialPortVideoPath + "/" + name});
        }
        // The list must be on disk before the state opens, because opening reads it. With 0 rows
        // the file exists but is empty.
        writeListFile(SerialPortText::encode(list));
        return openAsIs();
    }
    // Takes the list file as it stands, so a test can prepare odd content or no file at all. Every
    // call yields a separate state, while ports, clock and toasts are shared with earlier ones.
    std::shared_ptr<PortControlViewModel> openAsIs() {
        tool.serialPorts = &ports;
        auto control = tool.portControl();
        turn();
        return control;
    }
    static void writeListFile(const QString& text) {
        QDir().mkpath(GlobalConfig::serialPortVideoPath);
        // The file is closed when f goes out of scope, so the text is complete before anything
        // reads it.
        QFile f(GlobalConfig::serialPortTextPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // "<missing>" keeps an absent file apart from an empty one.
    static QString listFile() {
        QFile f(GlobalConfig::serialPortTextPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    static QStringList names(const PortControlViewModel& c) {
        QStringList out;
        for (const PlayListItem& item : c.playList) out << item.fileName;
        return out;
    }
    // Besides collecting the messages, this fails the test for any toast marked as a success, so
    // each use also checks that only errors were reported.
    QStringList toastKeys() const {
        QStringList out;
        for (const auto& t : toasts.list) {
            EXPECT_FALSE(t.success) << t.message.toStdString();
            out << t.message;
        }
        return out;
    }
    // The dialog's state running on its first item after a start, with the line cleared.
    std::shared_ptr<PortControlViewModel> running(int gapIndex, int rows = 3) {
        auto control = open(rows);
        control->setSelectedPlayGapIndex(gapIndex);
        control->start();
        clock->advance(500);
        // EXPECT is used because an ASSERT cannot leave a function that returns a value; callers
        // that need the player check it themselves.
        EXPECT_NE(control->player(), nullptr) << "no local video";
        line->writes.clear();
        return control;
    }
    // The backend of the local player now; null when there is none.
    FakeMediaBackend* backend() const { return media.factory->current(); }
    // The current local video plays to its end.
    void finishVideo() {
        ASSERT_NE(backend(), nullptr) << "no local video";
        backend()->finish();
        turn();
    }

    FakePlatform platform;
    FakeMedia media;
    ToastRecorder toasts;
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::shared_ptr<SerialLine> line = std::make_shared<SerialLine>();
    FakeSerialPorts ports{line};
    // Declared last and so destroyed first, while the ports it points to still exist.
    ToolViewModel tool;
};
}  // namespace

// The state is handed to the presenter and returned to the caller, and both must be the same
// object. Items count from 1, and isPlaying is already true before anything runs.
TEST_F(PortControlTest, OpeningReadsThePortsAndTheListAndShowsTheDialog) {
    std::shared_ptr<PortControlViewModel> shown;
    tool.presenter = [&](const std::shared_ptr<PortControlViewModel>& c) { shown = c; };
    auto control = open(3);
    EXPECT_EQ(shown, control);
    EXPECT_EQ(control->serialPortList, line->ports);
    EXPECT_EQ(control->selectedSerialPortIndex, 0);
    EXPECT_EQ(names(*control), (QStringList{"v1.mp4", "v2.mp4", "v3.mp4"}));
    EXPECT_EQ(control->videoIndexList, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(control->currentPlayVideoIndex, 1);
    EXPECT_TRUE(control->isPlaying);
    EXPECT_FALSE(control->isRunning);
    EXPECT_EQ(line->opens, 0) << "opening the dialog opens no port";
    // Every opening has its own state.
    EXPECT_NE(tool.portControl(), control);
}

// Each row runs one control on a new clock and compares every frame with its time. An item choice
// waits for the gap plus 100 ms: index 1 is 1 s, so continue comes at 1100; index 5 is 3 s, so
// 3100; index 6 is 0 s, so 100.
TEST_F(PortControlTest, EachControlWritesItsFramesAtItsTimes) {
    using Run = std::function<void(PortControlViewModel&, ManualScheduler&)>;
    const struct {
        const char* name;
        int gapIndex;
        Run run;
        QStringList timeline;
    } table[] = {
        {"start: continue 400 + 100 ms later", 0, [](auto& c, auto&) { c.start(); },
         {"0: b6 01 01 00", "500: b6 05 04 00"}},
        {"stop", 0, [](auto& c, auto&) { c.stop(); }, {"0: b6 01 02 00"}},
        {"next, then continue", 0, [](auto& c, auto&) { c.playNext(); }, {"0: b6 05 01 00", "100: b6 05 04 00"}},
        {"previous, then continue", 0, [](auto& c, auto&) { c.playPre(); }, {"0: b6 05 02 00", "100: b6 05 04 00"}},
        {"pause", 0, [](auto& c, auto&) { c.playPause(); }, {"0: b6 05 03 00"}},
        {"the continue button", 0, [](auto& c, auto&) { c.pressContinuePlay(); }, {"100: b6 05 04 00"}},
        {"item 3 after a 1 s gap", 1, [](auto& c, auto&) { c.chooseVideoIndex(3); },
         {"0: b6 05 06 02", "1100: b6 05 04 00"}},
        {"item 1 after the 0 s gap", 6, [](auto& c, auto&) { c.chooseVideoIndex(1); },
         {"0: b6 05 06 00", "100: b6 05 04 00"}},
        {"item 2 after the 3 s gap", 5, [](auto& c, auto&) { c.chooseVideoIndex(2); },
         {"0: b6 05 06 01", "3100: b6 05 04 00"}},
        {"next twice within 100 ms: next, next, continue, continue", 0,
         [](auto& c, auto& clock) {
             // The two presses do not share a delay. The presses at 0 and 50 each bring their own
             // continue, at 100 and 150.
             c.playNext();
             clock.advance(50);
             c.playNext();
         },
         {"0: b6 05 01 00", "50: b6 05 01 00", "100: b6 05 04 00", "150: b6 05 04 00"}},
    };
    for (const auto& c : table) {
        line->writes.clear();
        clock.reset();  // the old clock lets go of the delays before the new one takes them
        clock = std::make_shared<ManualScheduler>();
        auto control = open(3);
        control->setSelectedPlayGapIndex(c.gapIndex);
        c.run(*control, *clock);
        // Longer than the longest expected wait of 3100 ms, so an extra late frame would show up
        // in the timeline.
        clock->advance(5000);
        EXPECT_EQ(line->timeline(), c.timeline) << c.name;
        EXPECT_TRUE(toasts.list.isEmpty()) << c.name;
        for (const auto& w : line->writes) EXPECT_EQ(w.port, "/dev/ttyUSB0") << c.name;
    }
}

// Follows the local player through a start, a restart and a stop, with the clock halted on both
// sides of the 400 ms step.
TEST_F(PortControlTest, StartShowsTheLocalVideoBeforeContinueAndStopTakesItAway) {
    auto control = open(2);
    EXPECT_FALSE(control->currentVideoPath());
    control->start();
    // At 399 nothing has changed and at 400 the view is there, which pins the delay to the
    // millisecond.
    clock->advance(399);
    EXPECT_FALSE(control->isRunning);
    clock->advance(1);
    EXPECT_TRUE(control->isRunning);
    EXPECT_EQ(control->currentVideoPath(), GlobalConfig::serialPortVideoPath + "/v1.mp4");
    EXPECT_EQ(line->writes.size(), 1) << "continue follows 100 ms after the view";
    // Holding the old player lets the test ask later whether it was disposed, even after the state
    // has let it go.
    const std::shared_ptr<VideoPlayer> first = control->player();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(backend()->loads, QStringList{GlobalConfig::serialPortVideoPath + "/v1.mp4"});
    EXPECT_EQ(backend()->volume, 100);

    // Start while running plays the video again from its beginning, in a new player.
    control->start();
    clock->advance(500);
    ASSERT_NE(control->player(), nullptr);
    EXPECT_NE(control->player(), first);
    EXPECT_TRUE(first->isDisposed());
    EXPECT_EQ(media.factory->alive->size(), 1) << "one player at a time";

    control->playPause();
    // Paused before the stop on purpose: with isPlaying false, a stop that reset the flag would be
    // noticed.
    EXPECT_FALSE(control->isPlaying);
    control->stop();
    EXPECT_FALSE(control->isRunning);
    EXPECT_FALSE(control->currentVideoPath());
    EXPECT_EQ(control->player(), nullptr) << "stop lets the player go";
    EXPECT_TRUE(media.factory->alive->isEmpty());
    EXPECT_FALSE(control->isPlaying) << "stop leaves playing as it was";
    control->pressContinuePlay();
    // The flag turns true with the continue step, 100 ms after the button, and not at the press
    // itself.
    clock->advance(100);
    EXPECT_TRUE(control->isPlaying);
}

// The index counts from 1. With 3 rows, next on 3 goes to 1 and previous on 1 goes to 3. Without
// rows, previous on 1 gives 0, the number of rows, and next on 0 gives 1.
TEST_F(PortControlTest, NextAndPreviousWrapAroundTheList) {
    const struct {
        const char* name;
        int rows;
        int from;
        bool next;
        int to;
    } table[] = {
        {"next", 3, 1, true, 2},       {"next on the last row", 3, 3, true, 1},
        {"previous", 3, 3, false, 2},  {"previous on row 1", 3, 1, false, 3},
        {"previous with no rows", 0, 1, false, 0}, {"next with no rows", 0, 0, true, 1},
    };
    for (const auto& c : table) {
        auto control = open(c.rows);
        control->currentPlayVideoIndex = c.from;
        // The clock is not moved, so the index has to change at the press and not with the
        // continue step.
        c.next ? control->playNext() : control->playPre();
        EXPECT_EQ(control->currentPlayVideoIndex, c.to) << c.name;
    }
    // With no rows and the index at 0, starting shows no video.
    auto control = open(0);
    // Takes the index from 1 to 0, which names no row. The run still starts, but there is no path
    // to show.
    control->playPre();
    control->start();
    clock->advance(1000);
    EXPECT_TRUE(control->isRunning);
    EXPECT_FALSE(control->currentVideoPath());
}

// Crosses every control with both ways a port can fail. Without a port two messages appear, the
// hint to choose one and the failed opening; a port that refuses gives only the second.
TEST_F(PortControlTest, AFailedPortCheckToastsAndWritesNothing) {
    using Run = std::function<void(PortControlViewModel&)>;
    const struct {
        const char* control;
        Run run;
    } controls[] = {
        {"start", [](auto& c) { c.start(); }},          {"stop", [](auto& c) { c.stop(); }},
        {"playNext", [](auto& c) { c.playNext(); }},    {"playPre", [](auto& c) { c.playPre(); }},
        {"playPause", [](auto& c) { c.playPause(); }},  {"continuePlay", [](auto& c) { c.pressContinuePlay(); }},
        {"item 2", [](auto& c) { c.chooseVideoIndex(2); }},
    };
    const struct {
        const char* name;
        QStringList ports;
        QSet<QString> refused;
        QStringList toasts;
    } failures[] = {
        {"no port listed", {}, {}, {"plzChooseSerialPort", "openSerialPortFailed"}},
        {"the port does not open", {"/dev/ttyUSB0"}, {"/dev/ttyUSB0"}, {"openSerialPortFailed"}},
    };
    for (const auto& f : failures) {
        for (const auto& c : controls) {
            // The ports must be set before open(), since the state copies the list when it opens.
            line->ports = f.ports;
            line->refused = f.refused;
            line->writes.clear();
            toasts.list.clear();
            auto control = open(3);
            c.run(*control);
            // Runs past every possible delay, so a step that was scheduled in spite of the failed
            // check would write or change a flag here.
            clock->advance(5000);
            const QString what = QStringLiteral("%1, %2").arg(f.name, c.control);
            EXPECT_TRUE(line->writes.isEmpty()) << what.toStdString();
            EXPECT_EQ(toastKeys(), f.toasts) << what.toStdString();
            EXPECT_FALSE(control->isRunning) << what.toStdString();
            // Pause must leave the flag as it was when its frame could not be sent.
            EXPECT_TRUE(control->isPlaying) << what.toStdString();
        }
    }
    // The item drop-down's choice stays even when the port fails.
    line->ports = {};
    auto control = open(3);
    control->chooseVideoIndex(2);
    // Unlike isRunning and isPlaying in the cases above, the index changes before the port is
    // checked.
    EXPECT_EQ(control->currentPlayVideoIndex, 2);
    // The count is not reset in this test, so zero covers the refused ports of the cases above as
    // well.
    EXPECT_EQ(line->opens, 0);
}

// Handles are opened by the first control that needs one and then kept. Choosing another port only
// takes effect when the next frame is due.
TEST_F(PortControlTest, OneHandleServesThePortUntilAnotherIsChosen) {
    auto control = open(3);
    control->start();
    control->playNext();
    control->playPause();
    clock->advance(1000);
    EXPECT_EQ(line->opens, 1) << "one handle for the same port";
    EXPECT_EQ(line->openHandles.size(), 1);

    // Another port: the old handle closes before the new one opens, and a waiting
    // continue goes to the handle of its moment.
    control->playNext();
    // Next has already been written to ttyUSB0, and its continue is due at 1100. Pause then makes
    // the state switch to ttyUSB1, so that later continue goes to ttyUSB1 as well.
    control->setSelectedSerialPortIndex(1);
    control->playPause();
    EXPECT_EQ(line->openHandles.size(), 1);
    EXPECT_EQ(control->serialPortName(), "/dev/ttyUSB1");
    clock->advance(100);
    ASSERT_GE(line->writes.size(), 3);
    // Only the last three frames matter here; the earlier ones belong to the first part of the
    // test.
    const qsizetype n = line->writes.size();
    EXPECT_EQ(line->timeline().mid(n - 3),
              (QStringList{"1000: b6 05 01 00", "1000: b6 05 03 00", "1100: b6 05 04 00"}));
    EXPECT_EQ(line->writes[n - 3].port, "/dev/ttyUSB0");
    EXPECT_EQ(line->writes[n - 2].port, "/dev/ttyUSB1");
    EXPECT_EQ(line->writes[n - 1].port, "/dev/ttyUSB1");

    // A port that does not open leaves no handle behind.
    line->refused = {"/dev/ttyUSB0"};
    control->setSelectedSerialPortIndex(0);
    control->stop();
    // The handle of ttyUSB1 was closed before ttyUSB0 was tried, so the refusal leaves nothing
    // open.
    EXPECT_TRUE(line->openHandles.isEmpty());
    EXPECT_EQ(control->serialPort(), nullptr);
}

// Times in full: the item frame at 500, the end of the 1 s gap at 1500, continue at 1600. The
// dialog closes at 500, yet the handle has to last until 1600.
TEST_F(PortControlTest, ClosingTheDialogLetsWaitingStepsWriteThenClosesThePort) {
    auto control = open(3);
    control->start();
    clock->advance(500);
    ASSERT_NE(control->player(), nullptr);
    line->writes.clear();
    control->setSelectedPlayGapIndex(1);
    control->chooseVideoIndex(2);
    control->dialogClosed();
    EXPECT_EQ(line->openHandles.size(), 1) << "a step still waits";
    EXPECT_EQ(control->player(), nullptr) << "the player goes with the dialog";
    // The factory's made counts every player ever created, while alive holds the present ones.
    // Comparing made also catches a player that was created and dropped again in between.
    const int made = media.factory->made;
    clock->advance(1000);
    EXPECT_EQ(line->openHandles.size(), 1) << "the continue step still waits";
    clock->advance(100);
    EXPECT_EQ(line->timeline(), (QStringList{"500: b6 05 06 01", "1600: b6 05 04 00"}));
    EXPECT_TRUE(line->openHandles.isEmpty());
    EXPECT_EQ(media.factory->made, made) << "the steps after the gap make no player for a closed dialog";
    EXPECT_TRUE(media.factory->alive->isEmpty());

    // With nothing waiting, closing closes the port at once.
    auto second = open(3);
    // Stop opens the port for its frame but leaves no step waiting, so closing has nothing to wait
    // for.
    second->stop();
    EXPECT_EQ(line->openHandles.size(), 1);
    second->dialogClosed();
    EXPECT_TRUE(line->openHandles.isEmpty());
}

// The fake line is told how many bytes the next write accepts: -1 makes it fail, a smaller number
// than the frame's four bytes takes it in part, and the blocking list answers the attempt to send
// the rest.
TEST_F(PortControlTest, AWriteThatFailsEndsTheActionWithAMessageAndTheNextControlReopens) {
    auto control = open(3);
    line->nonBlockingTakes = {-1};
    control->start();
    clock->advance(1000);
    EXPECT_EQ(toastKeys(), QStringList{"serialWriteFailed"});
    EXPECT_FALSE(control->isRunning) << "the start action ended at its write";
    // A failed write gives up the handle. The next control therefore opens the port again, which
    // the count of 2 opens below confirms.
    EXPECT_TRUE(line->openHandles.isEmpty());

    // A frame the port takes only in part is finished before anything else goes out.
    line->nonBlockingTakes = {1};
    control->start();
    clock->advance(1000);
    // One byte went out first and the other three followed before continue, so the eight bytes are
    // in order with none missing or repeated.
    EXPECT_EQ(QString::fromLatin1(line->bytes().toHex(' ')), "b6 01 01 00 b6 05 04 00");
    EXPECT_TRUE(control->isRunning);
    EXPECT_EQ(line->opens, 2);

    // One that cannot be finished is reported, and the continue step ends there.
    toasts.list.clear();
    line->writes.clear();
    // Sent before the failure is set up, so the pause succeeds and isPlaying is false. It staying
    // false at the end shows that the failed continue did not flip it.
    control->playPause();
    line->nonBlockingTakes = {2};
    // The rest of the frame is tried with a blocking write that takes nothing, so the frame stays
    // incomplete.
    line->blockingTakes = {0};
    control->pressContinuePlay();
    clock->advance(100);
    EXPECT_EQ(toastKeys(), QStringList{"serialWriteFailed"});
    EXPECT_FALSE(control->isPlaying);
}

// With a gap of 1 s, the video ends at 500 and the item frame goes out at once. The local player
// changes at 1500 and continue follows at 1600.
TEST_F(PortControlTest, TheEndOfALocalVideoTellsTheDisplayTheNextItemThenContinues) {
    auto control = running(1);
    const std::shared_ptr<VideoPlayer> first = control->player();
    ASSERT_NE(first, nullptr);

    emit first->completed(false);  // playing again is no end
    turn();
    EXPECT_TRUE(line->writes.isEmpty());
    ASSERT_NO_FATAL_FAILURE(finishVideo());
    EXPECT_EQ(control->currentPlayVideoIndex, 2);
    EXPECT_EQ(line->timeline(), QStringList{"500: b6 05 06 01"});
    // The display is told first and the local view changes after the gap, so at this point the
    // finished player is still the current one.
    EXPECT_EQ(control->player(), first) << "the video changes after the gap";
    clock->advance(1100);
    EXPECT_EQ(line->timeline(), (QStringList{"500: b6 05 06 01", "1600: b6 05 04 00"}));
    ASSERT_NE(control->player(), nullptr);
    EXPECT_NE(control->player(), first);
    EXPECT_EQ(backend()->loads, QStringList{GlobalConfig::serialPortVideoPath + "/v2.mp4"});

    // A player that was let go reports nothing.
    line->writes.clear();
    // The test's own pointer keeps the old player alive, so it can still emit. The state must no
    // longer react, or the list would skip an item.
    emit first->completed(true);
    turn();
    EXPECT_TRUE(line->writes.isEmpty());

    // The last row's end goes back to row 1.
    control->currentPlayVideoIndex = 3;
    ASSERT_NO_FATAL_FAILURE(finishVideo());
    EXPECT_EQ(control->currentPlayVideoIndex, 1);
    EXPECT_EQ(line->timeline(), QStringList{"1600: b6 05 06 00"});
}

// Next switches the local video at once, with no gap, and takes over the paused state. The new
// player starts together with the continue frame 100 ms later.
TEST_F(PortControlTest, TheLocalPlayerFollowsPauseAndContinue) {
    auto control = open(3);
    control->start();
    clock->advance(500);
    ASSERT_NE(backend(), nullptr);
    EXPECT_TRUE(backend()->playing);
    control->playPause();
    EXPECT_FALSE(backend()->playing);
    control->playNext();  // the next video opens paused
    ASSERT_NE(backend(), nullptr);
    EXPECT_EQ(backend()->loads, QStringList{GlobalConfig::serialPortVideoPath + "/v2.mp4"});
    EXPECT_FALSE(backend()->playing);
    clock->advance(100);  // and plays with the continue frame
    EXPECT_TRUE(control->isPlaying);
    EXPECT_TRUE(backend()->playing);
}

// A port that cannot be opened is reported, but the local list still moves on. This differs from a
// write that fails on an open port, which ends the action.
TEST_F(PortControlTest, TheEndOfAVideoMovesOnEvenWhenThePortFails) {
    // Index 6 is the 0 s gap, so 100 ms are enough for all the steps.
    auto control = running(6);
    line->refused = {"/dev/ttyUSB1"};
    control->setSelectedSerialPortIndex(1);
    const std::shared_ptr<VideoPlayer> first = control->player();
    ASSERT_NO_FATAL_FAILURE(finishVideo());
    EXPECT_EQ(toastKeys(), QStringList{"openSerialPortFailed"});
    clock->advance(100);
    EXPECT_EQ(control->currentPlayVideoIndex, 2);
    EXPECT_NE(control->player(), first) << "the next video plays";
    EXPECT_TRUE(line->writes.isEmpty());
}

TEST_F(PortControlTest, AFailedPlayItemWriteAtTheEndOfAVideoEndsTheAction) {
    auto control = running(1);
    const std::shared_ptr<VideoPlayer> first = control->player();
    ASSERT_NE(first, nullptr);
    // The handle from the start is still open, so it is the write of the item frame that fails,
    // not the opening.
    line->nonBlockingTakes = {-1};
    ASSERT_NO_FATAL_FAILURE(finishVideo());
    EXPECT_EQ(toastKeys(), QStringList{"serialWriteFailed"});
    // Checked before the clock moves: the gap was not even scheduled, so neither the video change
    // nor continue can follow.
    EXPECT_EQ(control->pendingSteps(), 0) << "no gap waits";
    clock->advance(5000);
    EXPECT_TRUE(line->writes.isEmpty()) << line->timeline().join(", ").toStdString();
    EXPECT_EQ(control->player(), first) << "the local video did not move on";
}

// Stop drops every step that still waits: nothing reaches the line after the stop frame.
TEST_F(PortControlTest, StopDropsEveryWaitingStep) {
    using Run = std::function<void(PortControlViewModel&)>;
    const struct {
        const char* name;
        Run pending;
        QStringList before;  // frames written before the stop
    } table[] = {
        {"start's 400 ms", [](auto& c) { c.start(); }, {"b6010100"}},
        {"the continue after next", [](auto& c) { c.playNext(); }, {"b6050100"}},
        {"the continue button's 100 ms", [](auto& c) { c.pressContinuePlay(); }, {}},
        {"the gap after an item choice", [](auto& c) { c.chooseVideoIndex(3); }, {"b6050602"}},
        {"the continue after that gap",
         [this](auto& c) {
             // The 1 s gap ends exactly here, so the only step left is the continue due 100 ms
             // later.
             c.chooseVideoIndex(2);
             clock->advance(1000);
         },
         {"b6050601"}},
        {"the gap after the end of a local video",
         [this](auto& c) {
             c.start();
             clock->advance(500);
             // Removes the frames of the start, so that the item frame written at the end of the
             // video is the only one before the stop.
             line->writes.clear();
             finishVideo();
         },
         {"b6050601"}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        clock.reset();
        clock = std::make_shared<ManualScheduler>();
        line->writes.clear();
        auto control = open(3);
        // A gap of 1 s leaves room for the stop to fall inside it.
        control->setSelectedPlayGapIndex(1);
        c.pending(*control);
        // Without this a case with nothing pending would pass and prove nothing.
        ASSERT_GT(control->pendingSteps(), 0) << "nothing waits before the stop";
        control->stop();
        EXPECT_EQ(control->pendingSteps(), 0);
        // Far beyond the longest wait of 1100 ms, so a step that survived the stop would have
        // written by now.
        clock->advance(5000);
        QStringList frames;
        for (const auto& w : line->writes) frames << QString::fromLatin1(w.bytes.toHex());
        EXPECT_EQ(frames, c.before + QStringList{"b6010200"}) << line->timeline().join(", ").toStdString();
        EXPECT_FALSE(control->isRunning);
        EXPECT_EQ(control->player(), nullptr);
    }

    // A stop whose port does not open still drops what waits.
    line->writes.clear();
    auto control = open(3);
    // Written through ttyUSB0, with its continue due 100 ms later. The port chosen next refuses,
    // so no stop frame can go out, but that continue must be dropped all the same.
    control->playNext();
    line->refused = {"/dev/ttyUSB1"};
    control->setSelectedSerialPortIndex(1);
    toasts.list.clear();
    control->stop();
    EXPECT_EQ(toastKeys(), QStringList{"openSerialPortFailed"});
    clock->advance(1000);
    // The clock was moved by 1000 after the press, so subtracting it gives the time of the next
    // frame, which must be the only one.
    EXPECT_EQ(line->timeline(), QStringList{QStringLiteral("%1: b6 05 01 00").arg(clock->now() - 1000)});
}

// The item frame has one byte for the row, counted from 0. Row 256 is sent as 255, or ff, and row
// 257 would need 256, which does not fit.
TEST_F(PortControlTest, RowsPastWhatPlayItemCanNameAreRefused) {
    auto control = running(6, 300);
    control->chooseVideoIndex(257);
    EXPECT_EQ(toastKeys(), QStringList{"videoIndexTooLarge"});
    // The refusal comes before the index changes, unlike a port failure, after which the chosen
    // index stays.
    EXPECT_EQ(control->currentPlayVideoIndex, 1);
    EXPECT_TRUE(line->writes.isEmpty());

    control->chooseVideoIndex(256);
    EXPECT_EQ(line->timeline(), QStringList{"500: b6 05 06 ff"});
    clock->advance(100);

    // The end of row 256 starts the list over instead of naming row 257.
    line->writes.clear();
    // Although 300 rows exist, the end of row 256 leads to row 1, sent as 00. The time is 600,
    // after the 100 ms of the last choice.
    ASSERT_NO_FATAL_FAILURE(finishVideo());
    EXPECT_EQ(control->currentPlayVideoIndex, 1);
    EXPECT_EQ(line->timeline(), QStringList{"600: b6 05 06 00"});
}

// A row is name, size and path separated by commas. "a.mp4" alone has too few fields and is
// skipped, while "a,b.mp4,1.00 M,..." splits at its first comma and yields the name "a".
TEST_F(PortControlTest, TheListIsReadFromCrLfAndLfFiles) {
    const struct {
        const char* name;
        QString text;
        QStringList rows;
    } table[] = {
        {"LF", "a.mp4,1.00 M,/v/a.mp4\nb.mp4,2.00 M,/v/b.mp4\n", {"a.mp4", "b.mp4"}},
        {"CR LF", "a.mp4,1.00 M,/v/a.mp4\r\nb.mp4,2.00 M,/v/b.mp4\r\n", {"a.mp4", "b.mp4"}},
        {"a broken line among good ones", "a.mp4\nb.mp4,2.00 M,/v/b.mp4\n", {"b.mp4"}},
        {"a comma in a name takes the wrong fields", "a,b.mp4,1.00 M,/v/a,b.mp4\n", {"a"}},
    };
    for (const auto& c : table) {
        writeListFile(c.text);
        auto control = openAsIs();
        EXPECT_EQ(names(*control), c.rows) << c.name;
    }
    // No list file is treated as an empty list, not as an error.
    QFile::remove(GlobalConfig::serialPortTextPath);
    auto control = openAsIs();
    EXPECT_TRUE(control->playList.isEmpty());
    EXPECT_TRUE(control->videoIndexList.isEmpty());
}

// Rows of the same name can differ in size, so the sizes tell them apart. Moving works on one row
// by position, but deleting works on the name of the chosen row.
TEST_F(PortControlTest, DeletingRemovesEveryRowOfThatNameAndMovingSwapsNeighbours) {
    writeListFile("a.mp4,1.00 M,/v/a.mp4\nb.mp4,2.00 M,/v/b.mp4\na.mp4,3.00 M,/v/a.mp4\nc.mp4,4.00 M,/v/c.mp4\n");
    auto control = openAsIs();
    control->currentPlayVideoIndex = 2;

    control->moveDownPlayItem(0);
    EXPECT_EQ(names(*control), (QStringList{"b.mp4", "a.mp4", "a.mp4", "c.mp4"}));
    // Swaps the two a.mp4 rows. The names look the same before and after, so only the size, now
    // 3.00 M in row 1, shows the swap.
    control->moveDownPlayItem(1);
    EXPECT_EQ(names(*control), (QStringList{"b.mp4", "a.mp4", "a.mp4", "c.mp4"}));
    EXPECT_EQ(control->playList[1].size, "3.00 M") << "a row swaps with its neighbour of the same name";
    control->moveUpPlayItem(3);
    EXPECT_EQ(names(*control), (QStringList{"b.mp4", "a.mp4", "c.mp4", "a.mp4"}));
    // The first row cannot move up and the last cannot move down; both calls leave the list alone.
    control->moveUpPlayItem(0);
    control->moveDownPlayItem(3);
    EXPECT_EQ(names(*control), (QStringList{"b.mp4", "a.mp4", "c.mp4", "a.mp4"}));
    EXPECT_EQ(control->currentPlayVideoIndex, 2) << "moving keeps the current index";
    EXPECT_EQ(listFile(),
              "b.mp4,2.00 M,/v/b.mp4\na.mp4,3.00 M,/v/a.mp4\nc.mp4,4.00 M,/v/c.mp4\na.mp4,1.00 M,/v/a.mp4\n");

    control->currentPlayVideoIndex = 4;
    // Row 1 is a.mp4, so rows 1 and 3 both go. Two rows remain, and the index is brought down from
    // 4 to 2.
    control->deleteVideo(1);
    EXPECT_EQ(names(*control), (QStringList{"b.mp4", "c.mp4"}));
    EXPECT_EQ(listFile(), "b.mp4,2.00 M,/v/b.mp4\nc.mp4,4.00 M,/v/c.mp4\n");
    EXPECT_EQ(control->currentPlayVideoIndex, 2) << "the index stays within the rows";
    EXPECT_EQ(control->videoIndexList, (QStringList{"1", "2"}));
    // A row number past the end is ignored.
    control->deleteVideo(5);
    EXPECT_EQ(names(*control), (QStringList{"b.mp4", "c.mp4"}));
}

TEST_F(PortControlTest, AListOperationCreatesAMissingListFile) {
    // Takes away the folder along with the list file, so the move has to create both before it can
    // write.
    QDir(GlobalConfig::serialPortVideoPath).removeRecursively();
    auto control = openAsIs();
    // Filled in memory because there was nothing to read. The move writes the whole list and not
    // just the changed rows.
    control->playList = {{"a.mp4", "1.00 M", "", "", "/v/a.mp4"}, {"b.mp4", "1.00 M", "", "", "/v/b.mp4"}};
    control->moveUpPlayItem(1);
    EXPECT_EQ(listFile(), "b.mp4,1.00 M,/v/b.mp4\na.mp4,1.00 M,/v/a.mp4\n");
}

namespace {
// A file of `bytes` bytes, each the letter `fill`.
QString makeFile(const QString& folder, const QString& name, qint64 bytes, char fill = 'x') {
    QDir().mkpath(folder);
    const QString path = folder + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(QByteArray(bytes, fill));
    return path;
}
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}  // namespace

// Sizes are given in units of 1048576 bytes with two decimals: 1000000 bytes are 0.95 M, 5 *
// 1048576 are 5.00 M, and an empty file is 0.00 M.
TEST_F(PortControlTest, AddingCopiesTheVideosAndListsThemWithTheirSizes) {
    const QString picked = platform.folders->dir.path() + "/picked";
    const QString one = makeFile(picked, "one.mp4", 1000000);
    const QString five = makeFile(picked, "five.mp4", 5 * 1048576);
    const QString empty = makeFile(picked, "empty.mp4", 0);
    auto control = open(1);
    platform.filePicker->answers.push_back(
        {{"one.mp4", one, 1000000}, {"five.mp4", five, 5 * 1048576}, {"empty.mp4", empty, 0}});
    control->addVideo();
    // The files are added in the background, so the test waits for the one old row plus the three
    // new ones.
    ASSERT_TRUE(waitUntil([&] { return control->playList.size() == 4; }));
    EXPECT_EQ(platform.filePicker->lastTitle, "plzSelectFile");
    EXPECT_TRUE(platform.filePicker->lastMultiple);
    const QString folder = GlobalConfig::serialPortVideoPath;
    EXPECT_EQ(control->playList.mid(1), (QList<PlayListItem>{{"one.mp4", "0.95 M", "", "", folder + "/one.mp4"},
                                                              {"five.mp4", "5.00 M", "", "", folder + "/five.mp4"},
                                                              {"empty.mp4", "0.00 M", "", "", folder + "/empty.mp4"}}));
    EXPECT_EQ(contentOf(folder + "/five.mp4"), contentOf(five));
    EXPECT_TRUE(listFile().endsWith("empty.mp4,0.00 M," + folder + "/empty.mp4\n"));
    EXPECT_TRUE(toasts.list.isEmpty());

    // Nothing picked: nothing changes.
    platform.filePicker->answers.push_back({});
    const QString before = listFile();
    control->addVideo();
    // An empty pick leaves nothing to wait for, so the loop is turned twice to give an unwanted
    // change time to happen.
    turn();
    turn();
    EXPECT_EQ(listFile(), before);
}

// The folder holds a file of ten 'o' and the picked one is full of 'n', so the content shows which
// of them survived.
TEST_F(PortControlTest, AddingANameThatIsAlreadyInTheFolderKeepsTheOlderFile) {
    const QString folder = GlobalConfig::serialPortVideoPath;
    makeFile(folder, "clip.mp4", 10, 'o');
    const QString picked = makeFile(platform.folders->dir.path() + "/picked", "clip.mp4", 2 * 1048576, 'n');
    writeListFile("clip.mp4,0.00 M," + folder + "/clip.mp4\n");
    auto control = openAsIs();
    // Passes the files in directly, without the file dialog.
    control->addFiles({{"clip.mp4", picked, 2 * 1048576, "mp4"}});
    ASSERT_TRUE(waitUntil([&] { return control->playList.size() == 2; }));
    EXPECT_EQ(contentOf(folder + "/clip.mp4"), QByteArray(10, 'o')) << "no copy is made";
    EXPECT_EQ(control->playList[1], (PlayListItem{"clip.mp4", "2.00 M", "", "", folder + "/clip.mp4"}))
        << "a second row of that name, with the picked file's size";
}

// Only good.mp4 gets through, and the three refused names share a single message. A comma or a
// line break would split the row in the list file, and ".." names the parent folder rather than a
// file.
TEST_F(PortControlTest, NamesThatTheListCannotHoldAreRefused) {
    const QString pickedFolder = platform.folders->dir.path() + "/picked";
    const QString good = makeFile(pickedFolder, "good.mp4", 100);
    const QString comma = makeFile(pickedFolder, "a,b.mp4", 100);
    auto control = open(0);
    // The line-break and ".." entries point at the readable good file, so only the name can be the
    // reason for refusing them.
    control->addFiles({{"a,b.mp4", comma, 100, "mp4"}, {"line\nbreak.mp4", good, 100, "mp4"},
                       {"good.mp4", good, 100, "mp4"}, {"..", good, 100, ""}});
    ASSERT_TRUE(waitUntil([&] { return control->playList.size() == 1; }));
    EXPECT_EQ(names(*control), QStringList{"good.mp4"});
    EXPECT_EQ(toastKeys(), QStringList{"fileNameIllegal"});
    EXPECT_FALSE(QFileInfo::exists(GlobalConfig::serialPortVideoPath + "/a,b.mp4"));
}

// The first copy succeeds and the second has no source. The list is compared as a whole, so it
// must not gain a row for first.mp4 either.
TEST_F(PortControlTest, AFailedCopyLeavesTheListAsItWasWithAMessage) {
    const QString pickedFolder = platform.folders->dir.path() + "/picked";
    const QString first = makeFile(pickedFolder, "first.mp4", 300);
    const QString missing = pickedFolder + "/gone.mp4";
    auto control = open(1);
    const QString before = listFile();
    control->addFiles({{"first.mp4", first, 300, "mp4"}, {"gone.mp4", missing, 300, "mp4"}});
    // The message is the one visible sign that the action has ended, as the list is not going to
    // change.
    ASSERT_TRUE(waitUntil([&] { return !toasts.list.isEmpty(); }));
    EXPECT_EQ(toastKeys(), QStringList{"copyVideoFailed"});
    EXPECT_EQ(listFile(), before);
    EXPECT_TRUE(QFileInfo::exists(GlobalConfig::serialPortVideoPath + "/first.mp4")) << "earlier copies stay";
    EXPECT_FALSE(QFileInfo::exists(GlobalConfig::serialPortVideoPath + "/gone.mp4"))
        << "no partial file under the name, which a later add would take as the video";
    // The two files are the list itself and first.mp4, since v1.mp4 exists only as a row. A
    // leftover under any other name would raise the count.
    EXPECT_EQ(QDir(GlobalConfig::serialPortVideoPath).entryList(QDir::Files).size(), 2)
        << QDir(GlobalConfig::serialPortVideoPath).entryList(QDir::Files).join(" ").toStdString();
}

// Adding a row to a file with CR LF line ends must not spoil the old row or the new one.
TEST_F(PortControlTest, AddingToACrLfListKeepsEveryRowReadable) {
    const QString folder = GlobalConfig::serialPortVideoPath;
    writeListFile("old.mp4,1.00 M," + folder + "/old.mp4\r\n");
    const QString picked = makeFile(platform.folders->dir.path() + "/picked", "new.mp4", 1048576);
    auto control = openAsIs();
    control->addFiles({{"new.mp4", picked, 1048576, "mp4"}});
    ASSERT_TRUE(waitUntil([&] { return control->playList.size() == 2; }));
    EXPECT_EQ(control->playList[1], (PlayListItem{"new.mp4", "1.00 M", "", "", folder + "/new.mp4"}));
    // The path is the last field of its line, so a carriage return left over from the line end
    // would show up here.
    EXPECT_EQ(control->playList[0].localPath, folder + "/old.mp4");
}

// The audio sync view model against a fake display: its command link for the mode,
// the list and the play commands, its download link for the missing copies, and a
// clock the test moves for the play gaps.
#include "audio_sync_support.h"

#include "support/fake_media.h"

#include <QTemporaryDir>

using namespace audiosync_test;

namespace {
using CopyState = AudioSyncViewModel::CopyState;

// Opens audio sync and waits until the list has been read and taken.
void openAndRead(SyncBench& b) {
    // The count is taken before the open, so the wait ends on a read this open caused and not on
    // one made earlier in the test.
    const int reads = b.codes(0x0B);
    b.vm->openAudioSync();
    ASSERT_TRUE(waitUntil([&] { return b.codes(0x0B) == reads + 1 && b.idle(); })) << "the list was not read";
    turn();
}

// Builds entries of name, size and play count: the counts {"1", "2"} become "clip0.mp4,1M,1" and
// "clip1.mp4,1M,2". The name carries the index, so entries stay distinct.
QStringList lines(const QStringList& counts) {
    QStringList out;
    for (int i = 0; i < counts.size(); ++i) out << QStringLiteral("clip%1.mp4,1M,%2").arg(i).arg(counts[i]);
    return out;
}

// Keeps the part before the first comma, so "a.mp4,1M,1" puts a copy named a.mp4.
void putCopies(const QStringList& playList) {
    for (const QString& line : playList) SyncBench::putCopy(line.section(',', 0, 0));
}

// Every copy present, the configuration read and audio sync opened.
void openWithCopies(SyncBench& b) {
    // The copies go in before the list is read, because the read decides which items are missing.
    // Put later, they would first count as missing and be downloaded.
    putCopies(b.display->state().playList);
    b.start();
    // A failed ASSERT inside a helper returns only from that helper. The wrapper here, and again
    // in each caller, makes the failure end the test itself.
    ASSERT_NO_FATAL_FAILURE(openAndRead(b));
}
}  // namespace

// With every copy already there, opening starts the sequence whatever the run state. This differs
// from a start that follows downloads, which a stopped display holds back (see
// MissingCopiesAreDownloadedWithProgress).
TEST(AudioSyncViewModel, OpeningWithEveryCopyPresentPlaysItemZeroOneGapLaterEvenWhenStopped) {
    SyncBench b;
    b.display->state().runStatus = 0;
    putCopies(b.display->state().playList);
    b.start();
    EXPECT_FALSE(b.vm->deviceRunning.value());
    // Index 0 stands for half a second, not for no gap; the no-gap choice is index 6 (see
    // ThePlayGapComesFromTheDisplaysChoice).
    EXPECT_EQ(b.vm->selectedPlayGapIndex.value(), 0);
    EXPECT_EQ(b.vm->playGapDelay, 500);

    ASSERT_NO_FATAL_FAILURE(openAndRead(b));
    // Comparing the whole list checks two things at once: the mode command went out exactly once,
    // and its data was 1.
    EXPECT_EQ(b.dataOf(0x32), QList<int>{1});
    EXPECT_EQ(b.display->state().audioSync, 1);
    ASSERT_EQ(b.toasts.list.size(), 1);
    EXPECT_EQ(b.toasts.list[0].message, "openAudioSyncSuccess");
    EXPECT_TRUE(b.toasts.list[0].success);

    const QList<PlayListItem>& list = b.vm->playList.value();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].localPath, GlobalConfig::audioSyncPath + "/b.mp4");
    EXPECT_EQ(b.vm->existIndexList, (QList<int>{0, 1}));
    EXPECT_TRUE(b.vm->notExistIndexList.isEmpty());
    // Counts connections and not requests: with nothing missing, the download link is not even
    // opened.
    EXPECT_EQ(b.download.connectionCount(), 0) << "nothing to download";

    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
    EXPECT_EQ(b.vm->currentIndex, 0);
    EXPECT_EQ(b.vm->playCount, 1);
    // The display has been told to play, yet the local video stays hidden, because shownItem()
    // also depends on the display running.
    EXPECT_FALSE(b.vm->shownItem().has_value()) << "the display is stopped: no local video";
}

// Each completion of the local copy picks the next item by the play counts.
TEST(AudioSyncViewModel, CompletionsFollowThePlayCounts) {
    // A positive count is the number of plays before moving on, 0 repeats the item without end,
    // and -1 skips it. With {"2", "-1", "1"}, item 0 plays twice, item 1 is passed over, item 2
    // plays once and the list wraps to item 0. The first start takes item 0 without looking at its
    // count, which is why the list of only -1 still plays once.
    struct Case {
        QStringList counts;
        QList<int> plays;   // items the display is told to play, from the first start on
        bool thenNothing;   // one more completion starts nothing
    } cases[] = {
        {{"1", "2", "0"}, {0, 1, 1, 2, 2, 2}, false},
        {{"2", "-1", "1"}, {0, 0, 2, 0, 0}, false},
        {{"1"}, {0, 0, 0}, false},
        {{"-1", "-1", "-1"}, {0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts.join(",").toStdString());
        SyncBench b(lines(c.counts));
        ASSERT_NO_FATAL_FAILURE(openWithCopies(b));
        for (int i = 0; i < c.plays.size(); ++i) {
            // The first play comes from opening audio sync, so completions are simulated only from
            // the second entry on.
            if (i > 0) b.vm->playVideo();
            ASSERT_NO_FATAL_FAILURE(b.expectPlayed(c.plays[i]));
        }
        if (c.thenNothing) {
            // With every count at -1 the search for a next item must end after one turn of the
            // list. The frame count taken here shows that it also sends nothing.
            const int frames = int(b.display->frames().size());
            b.vm->playVideo();
            EXPECT_FALSE(b.stepWaiting()) << "the search went on past one turn of the list";
            // Giving up the search must leave currentIndex on a real item, since later steps start
            // from it.
            EXPECT_GE(b.vm->currentIndex, 0);
            EXPECT_LT(b.vm->currentIndex, c.counts.size());
            EXPECT_EQ(int(b.display->frames().size()), frames);
        }
    }
}

// The gap index is a position in a list of choices, not a duration: 6 means 0 ms, 0 means 500 ms
// and 5 means 3000 ms. Without the setting the index is -1 and the label empty, but playback still
// uses 500 ms.
TEST(AudioSyncViewModel, ThePlayGapComesFromTheDisplaysChoice) {
    struct Case {
        int displayGap;  // -1: a configuration without the setting
        int delayMs;
        QString label;
    } cases[] = {{6, 0, "0s"}, {0, 500, "0.5s"}, {5, 3000, "3s"}, {-1, 500, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayGap);
        SyncBench b;
        // This level makes the fake display answer with a configuration that lacks the gap, which
        // is a different case from a gap of 0.
        if (c.displayGap < 0) b.display->state().configLevel = 13;
        else b.display->state().playGap = c.displayGap;
        putCopies(b.display->state().playList);
        b.start();
        EXPECT_EQ(b.vm->selectedPlayGapIndex.value(), c.displayGap);
        EXPECT_EQ(b.vm->playGapLabel(), c.label);
        EXPECT_EQ(b.vm->playGapDelay, c.delayMs);
        // Taking over the display's value must not go through the sending path, or each read of
        // the configuration would write the setting back.
        EXPECT_EQ(b.codes(0x36), 0) << "showing the display's value sends nothing";
        ASSERT_NO_FATAL_FAILURE(openAndRead(b));
        // The delay is checked on a real play step too, so the value shown and the value used
        // cannot drift apart.
        ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0, c.delayMs));
    }
}

// Each setter shows the new value at once, then keeps it or puts the old one back when the
// command's result is known. The play setter is the one that fails without a toast, hence its
// empty text.
TEST(AudioSyncViewModel, SettersPutTheOldValueBackWhenRefused) {
    struct Case {
        const char* name;
        quint8 code;
        std::function<void(AudioSyncViewModel&)> set;
        std::function<bool(const AudioSyncViewModel&)> changed;  // the new value is shown
        QString toast;                                         // on refusal
    } cases[] = {
        {"run", 0x02, [](AudioSyncViewModel& vm) { vm.setDeviceRun(false, true); },
         [](const AudioSyncViewModel& vm) { return !vm.deviceRunning.value(); }, "startDeviceFail"},
        {"gap", 0x36, [](AudioSyncViewModel& vm) { vm.setPlayGapIndex(3, true); },
         [](const AudioSyncViewModel& vm) { return vm.selectedPlayGapIndex.value() == 3 && vm.playGapDelay == 2000; },
         "setPlayGapFail"},
        {"play", 0x06, [](AudioSyncViewModel& vm) { vm.setIsPlaying(false, true); },
         [](const AudioSyncViewModel& vm) { return !vm.isPlaying.value(); }, ""},
    };
    for (const Case& c : cases) {
        for (bool refused : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (refused ? " refused" : " accepted"));
            SyncBench b;
            b.start();
            // Gives the play case a value to change from: setting false would prove nothing if
            // isPlaying were already false.
            b.vm->setIsPlaying(true);
            ASSERT_TRUE(b.vm->deviceRunning.value());
            // A refusal is played as silence on this one command code, so the other commands are
            // still answered.
            if (refused) b.display->addFault(fake::FakeFault::silence(), c.code);
            b.toasts.list.clear();
            c.set(*b.vm);
            // Checked before any waiting, so the value can only come from the setter itself and
            // not from the display's answer.
            EXPECT_TRUE(c.changed(*b.vm)) << "shown at once";
            ASSERT_TRUE(waitUntil([&] { return b.codes(c.code) == 1 && b.idle(); }, 5000));
            turn();
            // Once the command has ended, an accepted value stays and a refused one is gone.
            EXPECT_EQ(c.changed(*b.vm), !refused);
            if (refused && !c.toast.isEmpty()) {
                ASSERT_EQ(b.toasts.list.size(), 1);
                EXPECT_EQ(b.toasts.list[0].message, c.toast);
                EXPECT_FALSE(b.toasts.list[0].success);
            } else {
                EXPECT_TRUE(b.toasts.list.isEmpty());
            }
            if (refused) {
                EXPECT_EQ(b.codes(c.code), 1) << "the old value is not sent back";
            }
        }
    }
}

// Starting an item takes two commands: 0x08 chooses the item and 0x07 plays it. When the first
// gets no answer the second must not follow, and no retry may be left waiting.
TEST(AudioSyncViewModel, ARefusedPlayCommandStopsTheSequenceUntilTheUserStartsAnItem) {
    SyncBench b;
    ASSERT_NO_FATAL_FAILURE(openWithCopies(b));
    b.display->addFault(fake::FakeFault::silence(), 0x08);
    // The clock is moved by hand past the default 500 ms gap, because expectPlayed() would demand
    // that the play succeeds.
    b.delays.advance(500);
    ASSERT_TRUE(waitUntil([&] { return b.codes(0x08) == 1 && b.idle(); }));
    turn();
    EXPECT_FALSE(b.stepWaiting());
    // A play that was not accepted does not count, so the count and the step both stand at their
    // starting values.
    EXPECT_EQ(b.vm->playCount, 0);
    EXPECT_EQ(b.vm->playStep, 0u);
    EXPECT_EQ(b.codes(0x07), 0) << "the display was not told to play";

    // An item started by the user works again after the failure, so the refusal leaves nothing
    // behind that blocks the sequence.
    b.vm->startPlayVideo(1);
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(1));
}

// The list is read or emptied only after the display accepts the mode switch. On refusal the list,
// the number of reads and the waiting steps stay as they were.
TEST(AudioSyncViewModel, RefusedModeSwitchesLeaveTheListAlone) {
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "close");
        SyncBench b;
        putCopies(b.display->state().playList);
        b.start();
        if (!open) {
            // Closing needs audio sync open first. Playing item 0 to the end of its start also
            // uses up the waiting step, so the last check speaks of the close alone.
            ASSERT_NO_FATAL_FAILURE(openAndRead(b));
            ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
        }
        const QList<PlayListItem> before = b.vm->playList.value();
        const int reads = b.codes(0x0B);
        // Marks the current end of the frame log; codesFrom(from) then returns only what was sent
        // after this point.
        const int from = int(b.display->frames().size());
        b.toasts.list.clear();
        b.display->addFault(fake::FakeFault::silence(), 0x32);
        if (open) b.vm->openAudioSync();
        else b.vm->closeAudioSync();
        ASSERT_TRUE(waitUntil([&] { return !b.toasts.list.isEmpty() && b.idle(); }));
        EXPECT_EQ(b.toasts.list[0].message, open ? "openAudioSyncFail" : "closeAudioSyncFail");
        EXPECT_EQ(b.vm->playList.value(), before);
        EXPECT_EQ(b.codes(0x0B), reads);
        // The refused mode command is the only one sent: no list read, pause or play follows it.
        EXPECT_EQ(b.codesFrom(from), QList<quint8>{0x32});
        EXPECT_FALSE(b.stepWaiting());
    }
}

// Closing sends mode off and pause without delay, then after the gap plays item 0 from the
// display's own list. By then the view model's list is empty, so that last play must not depend on
// it.
TEST(AudioSyncViewModel, ClosingPausesTheDisplayAtOnceAndPlaysItsOwnListAGapLater) {
    SyncBench b;
    ASSERT_NO_FATAL_FAILURE(openWithCopies(b));
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
    // Moves away from item 0, so the later play of item 0 shows that closing starts over and does
    // not go on with the current item.
    b.vm->startPlayVideo(1);
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(1));
    ASSERT_TRUE(b.vm->shownItem().has_value());

    const int from = int(b.display->frames().size());
    b.toasts.list.clear();
    int playVideoNotes = 0;
    b.vm->addListener(AudioSyncViewModel::playVideoId, [&] { ++playVideoNotes; });
    b.vm->closeAudioSync();
    ASSERT_TRUE(waitUntil([&] { return b.codes(0x06) == 1 && b.idle(); }));
    turn();
    EXPECT_EQ(b.codesFrom(from), (QList<quint8>{0x32, 0x06})) << "audio sync off, then paused at once";
    // Opening already sent a 1 with this code, so only the last entry belongs to the close.
    EXPECT_EQ(b.dataOf(0x32).last(), 0);
    EXPECT_TRUE(b.vm->playList.value().isEmpty());
    EXPECT_FALSE(b.vm->isPlaying.value());
    EXPECT_FALSE(b.vm->shownItem().has_value()) << "the video area turns black";
    EXPECT_EQ(playVideoNotes, 1);
    ASSERT_EQ(b.toasts.list.size(), 1);
    EXPECT_EQ(b.toasts.list[0].message, "closeAudioSyncSuccess");
    EXPECT_TRUE(b.toasts.list[0].success);

    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
    EXPECT_TRUE(b.vm->isPlaying.value());
    EXPECT_EQ(b.codesFrom(from), (QList<quint8>{0x32, 0x06, 0x08, 0x07}));
}

// Playback after downloads needs two things: every copy is there and the display is running. Each
// of the last three cases breaks one of them. Progress ends at 100 for a saved copy and at -1 for
// a failed one.
TEST(AudioSyncViewModel, MissingCopiesAreDownloadedWithProgress) {
    enum class Serve { whole, oneMalformed, linkDown };
    struct Case {
        const char* name;
        bool running;
        Serve serve;
        int progressB, progressC;
        bool starts;
    } cases[] = {
        {"all arrive, running", true, Serve::whole, 100, 100, true},
        {"all arrive, stopped", false, Serve::whole, 100, 100, false},
        {"one malformed", true, Serve::oneMalformed, 100, -1, false},
        {"link down", true, Serve::linkDown, -1, -1, false},
    };
    const QByteArray bBytes = clipBytes(8000, 3), cBytes = clipBytes(3000, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncBench b({"a.mp4,1M,1", "b.mp4,1M,1", "c.mp4,1M,1"});
        b.display->state().runStatus = c.running ? 1 : 0;
        SyncBench::putCopy("a.mp4");
        if (c.serve == Serve::linkDown) {
            // Points the download link at a port where nothing listens, while the command link
            // keeps working. The device is made again after the change, so it is created with that
            // port in force.
            DeviceLinkConfig config = DeviceLinkConfig::current();
            config.setPort(b.display->host(), DeviceLinkKind::download, closedPort(b.display->host()));
            DeviceLinkConfig::setCurrent(config);
            b.device = std::make_shared<HoloDevice>(b.display->host(), false, QString::fromLatin1(SyncBench::name));
        }
        // 8000 bytes in chunks of 1000 with 20 ms between them arrive in several steps. Sent in
        // one piece, the file could jump from 0 to 100 and the check for progress in between would
        // fail.
        DownloadScript slow;
        slow.chunkSize = 1000;
        slow.gapMs = 20;
        b.serve(1, "b.mp4", bBytes, slow);
        if (c.serve == Serve::oneMalformed) {
            // Only c.mp4 is malformed, so this case also shows that a bad item does not spoil the
            // copy that arrived before it.
            b.download.setItem(2, FakeDownloadServer::message(8 + 5, 50, "c.mp4", cBytes));
        } else {
            b.serve(2, "c.mp4", cBytes);
        }
        // Every redraw of the marks sees the progress as it then stands.
        QList<int> seenB;
        // Listens from before the start, so no early progress is missed. An index without an entry
        // reads as 0.
        b.vm->addListener(AudioSyncViewModel::downloadProgressId, [&] {
            seenB.append(b.vm->notExistPlayListDownloadProgressMap.value().value(1, 0));
        });
        b.start();
        ASSERT_NO_FATAL_FAILURE(openAndRead(b));
        EXPECT_EQ(b.vm->existIndexList, QList<int>{0});
        EXPECT_EQ(b.vm->notExistIndexList, (QList<int>{1, 2}));
        // With the link down the download may already have failed by now, so the downloading state
        // is only certain in the other cases.
        if (c.serve != Serve::linkDown) {
            EXPECT_EQ(b.vm->copyState(1), CopyState::downloading);
        }
        // Held by reference, so the wait below follows the map as it changes and does not look at
        // a snapshot.
        const QMap<int, int>& progress = b.vm->notExistPlayListDownloadProgressMap.value();
        // 100 % comes with the last byte, before the file is saved: wait for the link's end.
        ASSERT_TRUE(waitUntil([&] {
            return progress.value(1, 0) == c.progressB && progress.value(2, 0) == c.progressC &&
                   (c.serve == Serve::linkDown || b.download.closedByClient(0));
        }, 10000)) << progress.value(1, 0) << " " << progress.value(2, 0);
        turn();
        if (c.serve != Serve::linkDown) {
            // The request is the number of items followed by their indexes: two items, 1 and 2.
            // Item 0 has its copy and is not asked for.
            EXPECT_EQ(b.download.requestBytes().left(3).toHex(' '), QByteArray("02 01 02"));
            EXPECT_EQ(SyncBench::readCopy("b.mp4"), bBytes);
            EXPECT_TRUE(std::any_of(seenB.begin(), seenB.end(), [](int p) { return p > 0 && p < 100; }))
                << "no progress between 0 and 100 was shown";
        }
        // c.mp4 may be on disk only if it arrived whole; neither the malformed item nor the dead
        // link may leave a file behind.
        EXPECT_EQ(SyncBench::readCopy("c.mp4").isEmpty(), c.serve != Serve::whole);
        EXPECT_EQ(b.vm->copyState(0), CopyState::present);
        EXPECT_EQ(b.vm->copyState(2), c.progressC == 100 ? CopyState::present : CopyState::failed);
        if (c.starts) {
            ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
        } else {
            EXPECT_FALSE(b.stepWaiting()) << "playback started although a copy is missing or the display stopped";
        }
    }
}

// Progress belongs to the list it was recorded for.
TEST(AudioSyncViewModel, ProgressOfAnEarlierListNeverStartsPlayback) {
    // Both items of the first list reach 100, which leaves a finished entry at index 1. If that
    // entry outlived the list, the new list would look complete as soon as its index 0 arrived.
    SyncBench b({"x.mp4,1M,1", "y.mp4,1M,1"});
    b.serve(0, "x.mp4", clipBytes(500, 1));
    b.serve(1, "y.mp4", clipBytes(500, 2));
    b.start();
    ASSERT_NO_FATAL_FAILURE(openAndRead(b));
    ASSERT_TRUE(waitUntil([&] { return b.stepWaiting(); }, 10000)) << "the first list did not start";
    // Uses up the first list's start, so a step found waiting at the end can only come from the
    // new list.
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));

    // A new list: its first copy arrives, its second never does.
    b.display->state().playList = {"p.mp4,1M,1", "q.mp4,1M,1"};
    b.serve(0, "p.mp4", clipBytes(500, 3));
    DownloadScript never;
    // The link stalls after 10 bytes, far short of the 500-byte file, so q.mp4 stays in the
    // downloading state.
    never.pauseAt = 10;
    b.serve(1, "q.mp4", clipBytes(500, 4), never);
    b.vm->refreshPlayList();
    // p.mp4 is saved once the link asks for q.mp4.
    ASSERT_TRUE(waitUntil([&] { return b.download.served(1).size() == 2; }, 10000));
    turn();
    EXPECT_EQ(b.vm->playList.value()[0].fileName, "p.mp4");
    EXPECT_EQ(b.vm->copyState(0), CopyState::present);
    turn();
    EXPECT_EQ(b.vm->copyState(1), CopyState::downloading);
    EXPECT_LT(b.vm->downloadPercent(1), 100);
    EXPECT_FALSE(b.stepWaiting()) << "the earlier list's 100 % for index 1 started the new list early";
}

// Two downloads overlap here. The first, stuck on b.mp4, fails only after the second has saved the
// same file, and its failure for index 1 must not overwrite the new list's 100 at that index.
TEST(AudioSyncViewModel, ADownloadOfAnEarlierListReportsNothingIntoTheNewOne) {
    SyncBench b({"a.mp4,1M,1", "b.mp4,1M,1"});
    // A stopped display keeps playback out of this test, so only the download state changes.
    b.display->state().runStatus = 0;
    b.serve(0, "a.mp4", clipBytes(500, 1));
    DownloadScript never;
    never.pauseAt = 10;
    b.serve(1, "b.mp4", clipBytes(500, 2), never);
    b.start();
    ASSERT_NO_FATAL_FAILURE(openAndRead(b));
    // The second request on the first connection means a.mp4 is saved and the link now hangs on
    // b.mp4. Refreshing earlier could find a.mp4 still missing.
    ASSERT_TRUE(waitUntil([&] { return b.download.served(0).size() == 2; }, 10000)) << "b.mp4 was not asked for";

    // Read again while the first download still waits for b.mp4: this time it comes.
    b.display->state().playList = {"a.mp4,1M,1", "b.mp4,1M,1", "c.mp4,1M,1"};
    b.serve(1, "b.mp4", clipBytes(500, 2));
    b.serve(2, "c.mp4", clipBytes(500, 3));
    b.vm->refreshPlayList();
    ASSERT_TRUE(waitUntil([&] { return b.vm->playList.value().size() == 3 && b.vm->copyState(1) == CopyState::present &&
                                       b.vm->copyState(2) == CopyState::present; },
                          10000));
    // existIndexList holds what was on disk when the list was read: a.mp4 from the first download.
    // Copies that arrive later become present through their progress and are not added here.
    EXPECT_EQ(b.vm->existIndexList, QList<int>{0});

    // The first download gives up on b.mp4; the new list keeps its own state.
    ASSERT_TRUE(waitUntil([&] { return b.download.closedByClient(0); }, 10000));
    turn();
    EXPECT_EQ(b.vm->copyState(1), CopyState::present);
    EXPECT_EQ(b.vm->notExistPlayListDownloadProgressMap.value().value(1), 100);
}

// A name with a folder part gets an empty localPath and counts as failed from the start. Its item
// stays in the list, so the indexes still match the display's.
TEST(AudioSyncViewModel, NamesThatCannotBeAFileNameAreNeverAskedFor) {
    SyncBench b({"../escape.mp4,1M,1", "ok.mp4,1M,1", "sub/inner.mp4,1M,1"});
    // The server offers the two bad names as well, so they stay away because they were not
    // requested and not because they could not be served.
    b.serve(0, "../escape.mp4", clipBytes(100, 1));
    b.serve(1, "ok.mp4", clipBytes(100, 2));
    b.serve(2, "sub/inner.mp4", clipBytes(100, 3));
    b.start();
    ASSERT_NO_FATAL_FAILURE(openAndRead(b));
    const QList<PlayListItem>& list = b.vm->playList.value();
    ASSERT_EQ(list.size(), 3);
    EXPECT_TRUE(list[0].localPath.isEmpty());
    EXPECT_TRUE(list[2].localPath.isEmpty());
    EXPECT_EQ(b.vm->copyState(0), CopyState::failed);
    EXPECT_EQ(b.vm->copyState(2), CopyState::failed);
    ASSERT_TRUE(waitUntil([&] { return b.vm->copyState(1) == CopyState::present && b.download.closedByClient(0); },
                          10000));
    // One item, index 1: the index is the position in the full list, not among the names that are
    // left.
    EXPECT_EQ(b.download.requestBytes().left(2).toHex(' '), QByteArray("01 01")) << "only the safe name is asked for";
    // This is where "../escape.mp4" would land if it were joined to the copies folder.
    EXPECT_FALSE(QFile::exists(GlobalConfig::appSupportPath + "/escape.mp4"));
    EXPECT_FALSE(b.stepWaiting()) << "a copy that can never be there holds the start back";
}

// Four layouts: a plain folder, a link to elsewhere inside it, the folder itself being a link, and
// the path set to a folder elsewhere. In each one keep.mp4 must survive, and in the first two the
// copies folder must be gone as well.
TEST(AudioSyncViewModel, ClearingDeletesOnlyInsideTheCopiesFolder) {
    enum class Layout { plain, linkInside, folderIsALink, folderOutside };
    for (Layout layout : {Layout::plain, Layout::linkInside, Layout::folderIsALink, Layout::folderOutside}) {
        SCOPED_TRACE(int(layout));
        SyncBench b;
        QTemporaryDir outside;
        const QString keep = outside.filePath("keep.mp4");
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("outside");
        f.close();
        // Remembered before folderOutside changes the global path, so root keeps naming the usual
        // folder.
        const QString root = GlobalConfig::audioSyncPath;
        if (layout == Layout::folderIsALink) {
            // The parent must exist for the link to be made, while the copies folder itself must
            // not exist yet, since the link takes its name.
            QDir().mkpath(GlobalConfig::appSupportPath);
            ASSERT_TRUE(QFile::link(outside.path(), root));
        } else if (layout == Layout::folderOutside) {
            GlobalConfig::audioSyncPath = outside.path();
        } else {
            SyncBench::putCopy("a.mp4");
            QDir().mkpath(root + "/sub");
            SyncBench::putCopy("sub/b.mp4");
            if (layout == Layout::linkInside) {
                // A recursive delete that follows links would reach keep.mp4 through this one; the
                // link has to be removed without entering it.
                ASSERT_TRUE(QFile::link(outside.path(), root + "/outsideLink"));
            }
        }
        ASSERT_NO_FATAL_FAILURE(openWithCopies(b));
        ASSERT_FALSE(b.vm->playList.value().isEmpty());
        bool redrawn = false;
        b.vm->addListener(AudioSyncViewModel::playListId, [&] { redrawn = true; });

        b.vm->clearLocalVideos();
        // The list is empty as soon as the call returns, also in the layouts where the folder may
        // not be deleted.
        EXPECT_TRUE(b.vm->playList.value().isEmpty());
        EXPECT_TRUE(QFile::exists(keep)) << "a file outside the copies folder was deleted";
        if (layout == Layout::plain || layout == Layout::linkInside) {
            EXPECT_FALSE(QFileInfo::exists(root)) << "the copies folder is still there";
        }
        // Waits for the notification, as it may come after the call has returned.
        ASSERT_TRUE(waitUntil([&] { return redrawn; }));
    }
}

TEST(AudioSyncViewModel, AnIndexOutsideTheListNeverIndexesIt) {
    // An empty list: completions do nothing, previous asks the display for -1.
    {
        SyncBench b{QStringList{}};
        b.start();
        ASSERT_NO_FATAL_FAILURE(openAndRead(b));
        // An empty list has nothing missing, so opening still tells the display to play item 0.
        ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
        b.vm->playVideo();
        EXPECT_FALSE(b.stepWaiting());
        // Stepping back from 0 gives -1, and with no items there is no last index to wrap to. With
        // three items the same step gives 2 (see the transport test).
        b.vm->playPrevious();
        ASSERT_NO_FATAL_FAILURE(b.expectPlayed(-1));
        EXPECT_FALSE(b.vm->shownItem().has_value());
        b.vm->playVideo();
        EXPECT_FALSE(b.stepWaiting());
    }
    // A list read again under the current item starts item 0; an index past the end
    // is taken as item 0 by the next completion.
    {
        SyncBench b({"a.mp4,1M,1", "b.mp4,1M,1", "c.mp4,1M,1"});
        ASSERT_NO_FATAL_FAILURE(openWithCopies(b));
        ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
        // Makes item 2 current, so that after the refresh to a single item the old index lies past
        // the end of the list.
        b.vm->startPlayVideo(2);
        ASSERT_NO_FATAL_FAILURE(b.expectPlayed(2));
        b.display->state().playList = {"a.mp4,1M,2"};
        b.vm->refreshPlayList();
        ASSERT_TRUE(waitUntil([&] { return b.vm->playList.value().size() == 1 && b.stepWaiting(); }));
        ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
        // Set by hand to reach the completion path with a bad index, which the refresh above
        // avoids by starting item 0 itself.
        b.vm->currentIndex = 5;
        b.vm->playVideo();
        ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
    }
    // Nothing chosen yet when the display is started: it plays item 0, not item -1.
    {
        SyncBench b({"a.mp4,1M,1", "b.mp4,1M,1"});
        b.display->state().runStatus = 0;
        b.serve(0, "a.mp4", clipBytes(300, 1));
        b.serve(1, "b.mp4", clipBytes(300, 2));
        b.start();
        ASSERT_NO_FATAL_FAILURE(openAndRead(b));
        // Every copy saved: the link closes after its last file.
        ASSERT_TRUE(waitUntil(
            [&] { return b.vm->copyState(1) == CopyState::present && b.download.closedByClient(0); }, 10000));
        EXPECT_FALSE(b.stepWaiting());
        // The copies are complete, but the stopped display held the start back, so no item has
        // been chosen yet.
        EXPECT_EQ(b.vm->currentIndex, -1);
        b.vm->setDeviceRun(true, true);
        ASSERT_TRUE(waitUntil([&] { return b.stepWaiting() && b.idle(); }));
        // The run command goes out once with 0 as its data, although currentIndex was still -1
        // when the display was started.
        EXPECT_EQ(b.dataOf(0x01), QList<int>{0});
        ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
        ASSERT_TRUE(b.vm->shownItem().has_value());
        EXPECT_EQ(b.vm->shownItem()->fileName, "a.mp4");
    }
}

// Previous from item 0 goes to the last item, and next from the last goes to item 0. Choosing
// another item resets the play count, so a play of the item before is not counted towards the new
// one.
TEST(AudioSyncViewModel, TransportWrapsAroundTheListAndCountsAFreshItemAnew) {
    SyncBench b({"a.mp4,1M,1", "b.mp4,1M,2", "c.mp4,1M,1"});
    ASSERT_NO_FATAL_FAILURE(openWithCopies(b));
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
    b.vm->playPrevious();
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(2));
    b.vm->playNext();
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
    // Played once, then on to an item with count 2: it plays twice.
    b.vm->playNext();
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(1));
    // Had the count carried over, item 1 would stand at 2 here and be left after a single play.
    EXPECT_EQ(b.vm->playCount, 1);
    b.vm->playVideo();
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(1));
    b.vm->playVideo();
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(2));
}

// The local copy plays in a player of the view model's own: one per accepted play,
// told to pause and play by the transport, and its end picks the next item.
TEST(AudioSyncViewModel, TheViewModelHoldsTheLocalPlayer) {
    // A player is made only after the display accepts a play, and at most one is alive at a time:
    // the next item or destroy() lets go of the one before.
    SyncBench b({"a.mp4,1M,1", "b.mp4,1M,1"});
    FakeMedia media;
    ASSERT_NO_FATAL_FAILURE(openWithCopies(b));
    EXPECT_EQ(b.vm->player(), nullptr) << "nothing plays before the display accepted a play";
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
    // The shared pointer keeps the first player object alive after the view model drops it, so its
    // disposal and a late signal from it can be tested below.
    const std::shared_ptr<VideoPlayer> first = b.vm->player();
    ASSERT_NE(first, nullptr);
    FakeMediaBackend* backend = media.factory->current();
    EXPECT_EQ(backend->loads, QStringList{GlobalConfig::audioSyncPath + "/a.mp4"});
    EXPECT_TRUE(backend->playing);

    // The local player pauses within the call, while the pause command to the display (0x06) is
    // waited for separately.
    b.vm->playLocal(false);
    EXPECT_FALSE(backend->playing);
    ASSERT_TRUE(waitUntil([&] { return b.codes(0x06) == 1 && b.idle(); }));
    b.vm->playLocal(true);
    EXPECT_TRUE(backend->playing);
    // Two play commands in all: one from starting item 0, one from playLocal(true).
    ASSERT_TRUE(waitUntil([&] { return b.codes(0x07) == 2 && b.idle(); }));

    // The end of the file starts the next item; its copy plays in a new player.
    backend->finish();
    ASSERT_TRUE(waitUntil([&] { return b.stepWaiting(); }));
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(1));
    ASSERT_NE(b.vm->player(), nullptr);
    EXPECT_NE(b.vm->player(), first);
    EXPECT_TRUE(first->isDisposed());
    // The old player must be gone and not merely paused, or both copies would be open at once.
    EXPECT_EQ(media.factory->alive->size(), 1);
    EXPECT_EQ(media.factory->current()->loads, QStringList{GlobalConfig::audioSyncPath + "/b.mp4"});

    // A player that was let go starts nothing.
    emit first->completed(true);
    turn();
    EXPECT_FALSE(b.stepWaiting());

    // The page goes: its local copy stops, and a later play step starts none.
    b.vm->destroy();
    EXPECT_EQ(b.vm->player(), nullptr);
    EXPECT_TRUE(media.factory->alive->isEmpty());
    b.vm->startPlayVideo(0);
    // After destroy() a play step still reaches the display; it just makes no local player.
    ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
    EXPECT_EQ(b.vm->player(), nullptr);
    EXPECT_TRUE(media.factory->alive->isEmpty());
}

// Stopping the display drops every play step that still waits: after the stop
// command, nothing more reaches the display and no local copy plays.
TEST(AudioSyncViewModel, StoppingTheDisplayDropsEveryWaitingPlayStep) {
    // The three points at which a stop can cut into a start: while the gap runs, after 0x08 was
    // accepted but before 0x07 is sent, and while the answer to 0x08 is still awaited. In the last
    // one there may be no step to cancel, so the late answer itself must not lead to a play.
    enum class Pending { gap, afterAccepted, answerOnItsWay };
    for (Pending pending : {Pending::gap, Pending::afterAccepted, Pending::answerOnItsWay}) {
        SCOPED_TRACE(int(pending));
        SyncBench b;
        FakeMedia media;
        ASSERT_NO_FATAL_FAILURE(openWithCopies(b));
        ASSERT_NO_FATAL_FAILURE(b.expectPlayed(0));
        b.vm->startPlayVideo(1);
        if (pending != Pending::gap) {
            b.delays.advance(500);
            if (pending == Pending::afterAccepted) {
                // The second 0x08 belongs to item 1; the first came from opening. A step waiting
                // at this point is the one that leads to 0x07.
                ASSERT_TRUE(waitUntil([&] { return b.codes(0x08) == 2 && b.idle() && b.stepWaiting(); }));
            }
        }
        ASSERT_TRUE(b.stepWaiting() || pending == Pending::answerOnItsWay);
        b.vm->setDeviceRun(false, true);
        // The steps are dropped inside the call, before the display has answered the stop.
        EXPECT_EQ(b.vm->pendingSteps(), 0);
        EXPECT_EQ(b.vm->player(), nullptr) << "the local copy stops with the display";
        ASSERT_TRUE(waitUntil([&] { return b.codes(0x02) == 1 && b.idle(); }));
        turn();
        // Moves the clock well past the gap, so a step that was only hidden and not dropped would
        // run now.
        b.delays.advance(5000);
        turn();
        ASSERT_TRUE(b.settle());
        // Finds the stop command in the log. The search ends because the wait above has already
        // seen one 0x02 arrive.
        int stop = 0;
        while (b.display->frames()[stop].code != 0x02) ++stop;
        // Commands before the stop are allowed, such as the 0x08 of item 1; from the stop on, it
        // must be the only one.
        EXPECT_EQ(b.codesFrom(stop), QList<quint8>{0x02}) << "a command reached the display after the stop";
        EXPECT_FALSE(b.vm->deviceRunning.value());
        EXPECT_EQ(media.factory->alive->size(), 0);
    }
}

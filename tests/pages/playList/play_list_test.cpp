// The play list screen against a fake display over loopback sockets: reading,
// playback, the run switch, local edits, save, delete and clear, the named-list
// link and the embedded mode.
#include "play_list_support.h"

#include "common/view/widget/marquee_text.h"
#include "pages/home/home_view_model.h"
#include "pages/union/union_view_model.h"

#include <QLabel>
#include <QTest>
#include <cctype>

using namespace playlist_test;

namespace {
// Drives the real page widgets against a scripted display and judges the result from both ends. A
// test builds a Screen, sets the display's state or faults, taps controls by object name, waits on
// the event loop, then compares the frames the display received with the rows and toasts shown.
// The frame count is saved before an action, so codesFrom() returns only what that action caused.
// Faults must be in place before the request they should hit, and a check that nothing was sent
// has to follow quiet(), which also lets queued reactions run.
class PlayListTest : public ::testing::Test {
protected:
    // The table gives each key back as its own text, so the assertions compare with keys such as
    // "playFailed" and hold in any language. It is loaded before the test body builds a Screen,
    // because the page looks up its texts from then on.
    void SetUp() override { loadKeyTable(screenKeys()); }

    FakePlatform platform;
    // Collects toasts for the whole test, not for one Screen. Tests that build several screens
    // clear the list in between, or an old toast would satisfy the next wait at once.
    ToastRecorder toasts;
};

// Each entry is name, size and play count. Requests name an item by its zero-based place on the
// display, so a is 0, b is 1 and c is 2 until a save or delete changes the order there.
const QStringList threeItems = {"a.mp4,1M,1", "b.mp4,2M,1", "c.mp4,3M,1"};
}  // namespace

TEST_F(PlayListTest, ShowsTheDisplaysListAndMarksThePlayingRow) {
    // The playing index is 1 because a display left at its defaults marks row 0, and a page that
    // ignored the configuration could then still pass.
    Screen s(QStringLiteral("Orvanta_KE51_0001"), {"demo1.mp4,12M,1", "demo2.mp4,8M,2"},
             [](fake::FakeDisplayState& st) { st.currentPlayIndex = 1; });
    s.open();
    EXPECT_EQ(s.shownNames(), QStringList({"demo1.mp4", "demo2.mp4"}));
    EXPECT_EQ(s.shownCounts(), QStringList({"1", "2"}));
    EXPECT_EQ(s.find<QLabel>("rowSize_0")->text(), "12M");
    EXPECT_EQ(s.playingRows(), QList<int>{1});
    // The list is read before the configuration, without the busy overlay.
    EXPECT_EQ(s.codesFrom(0), QList<quint8>({0x0B, 0x0A}));
    EXPECT_EQ(s.display->frames()[0].bytes, frame(0x0B, 0x0000));
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_TRUE(s.find<RunSwitch>("runSwitch")->isOn());
    EXPECT_NE(s.find("pauseButton"), nullptr) << "playState 3 shows the pause icon";
    EXPECT_TRUE(s.find("multiListButton")->property("highlighted").toBool());
    EXPECT_FALSE(s.saveHighlighted());
    EXPECT_EQ(s.find("backArrow"), nullptr) << "only the embedded screen has a back arrow";
    EXPECT_TRUE(toasts.list.isEmpty());
}

// The road of one request: a press on a row's play icon reaches the display as
// 05 35 A4 08 with the index, the configuration is read again and the row marked.
TEST_F(PlayListTest, PlayOnARowPlaysItAndMarksIt) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
    s.open();
    ASSERT_EQ(s.playingRows(), QList<int>{0});
    // open() has settled the connection, so this count is the index of the first frame the tap
    // will cause.
    const int from = s.frameCount();
    s.tap("rowPlay_2");
    // The mark moves only once the configuration has been read again, so when row 2 is marked both
    // frames compared below have already been recorded.
    ASSERT_TRUE(waitUntil([&] { return s.playingRows() == QList<int>{2}; }, 10000));
    EXPECT_EQ(s.codesFrom(from), QList<quint8>({0x08, 0x0A}));
    const auto& frames = s.display->frames();
    EXPECT_EQ(frames[from].bytes, frame(0x08, 2));
    // The configuration read waits its turn behind the play request.
    EXPECT_GE(frames[from + 1].atMs - frames[from].atMs, 90);
    EXPECT_EQ(s.display->state().currentPlayIndex, 2);
    EXPECT_TRUE(toasts.list.isEmpty());

    // A display that does not answer: "playFailed", and nothing read again.
    s.display->addFault(fake::FakeFault::silence(), 0x08);
    const int before = s.frameCount();
    s.tap("rowPlay_0");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("playFailed"); }, 10000));
    // Proving that no second read follows takes quiet() and not settle(): a reaction still queued
    // in the event loop would otherwise send its frame after the comparison.
    EXPECT_TRUE(s.quiet());
    EXPECT_EQ(s.codesFrom(before), QList<quint8>{0x08});
    EXPECT_FALSE(toasts.list.last().success);
    EXPECT_EQ(s.playingRows(), QList<int>{2});
}

// A list of hundreds: only about a screenful of rows exists, a row further down works
// once scrolled to, and an edit remakes only the rows it changed.
TEST_F(PlayListTest, ALongListMakesOnlyTheRowsInViewAndRemakesOnlyChangedRows) {
    QStringList items;
    // The number is padded to three digits, so 7 gives "v007.mp4" and the name always tells the
    // item's original index.
    for (int i = 0; i < 300; ++i) items << QStringLiteral("v%1.mp4,1M,1").arg(i, 3, 10, QLatin1Char('0'));
    Screen s(QStringLiteral("Orvanta_KE51_0001"), items);
    // open() is told not to wait, because its wait counts row widgets from 0 upwards and stops at
    // the first one missing. With only the rows in view made, that count would never reach 300, so
    // the pool's own rowCount() is used instead.
    s.open(false, false);
    ASSERT_TRUE(waitUntil([&] { return s.table() && s.table()->rowCount() == 300 && s.configReads() >= 1 && !s.busy(); },
                          10000));
    ASSERT_TRUE(s.settle());
    RowPool* pool = s.table();
    // The division drops the part row at the bottom and the 1 adds it back. With a viewport of 500
    // and rows of 48 this gives 10 + 1 = 11, and the check below then allows 13 made rows.
    const int inView = pool->viewport()->height() / pool->rowWidget(0)->height() + 1;
    EXPECT_LE(pool->madeRows(), inView + 2);
    int rowWidgets = 0;
    // This walks the whole widget tree without the visibility test that find() applies, so rows
    // that exist but are hidden are counted too. The true or false of startsWith() adds 1 or 0.
    for (QWidget* w : s.root->findChildren<QWidget*>()) rowWidgets += w->objectName().startsWith("playRow_");
    EXPECT_EQ(rowWidgets, pool->madeRows());
    EXPECT_EQ(s.find("playRow_299"), nullptr);
    EXPECT_EQ(s.playingRows(), QList<int>{0});

    s.showRow(250);
    EXPECT_EQ(s.find<MarqueeText>("rowName_250")->text(), "v250.mp4");
    EXPECT_EQ(s.find("playRow_0"), nullptr);
    // The counter is cumulative, so each edit is measured from a fresh baseline. A count change
    // touches one row, while a move swaps the contents of rows 249 and 250 and so costs two.
    int remakes = pool->remakes();
    s.tap("rowPlus_250");
    ASSERT_TRUE(waitUntil([&] { return s.find<QLabel>("rowCount_250") && s.find<QLabel>("rowCount_250")->text() == "2"; }));
    EXPECT_EQ(pool->remakes(), remakes + 1);
    EXPECT_TRUE(s.saveHighlighted());

    remakes = pool->remakes();
    s.tap("rowUp_250");
    ASSERT_TRUE(waitUntil([&] { return s.find<MarqueeText>("rowName_249")->text() == "v250.mp4"; }));
    EXPECT_EQ(s.find<MarqueeText>("rowName_250")->text(), "v249.mp4");
    EXPECT_EQ(s.find<QLabel>("rowCount_249")->text(), "2");
    EXPECT_EQ(pool->remakes(), remakes + 2);

    // Play on the moved row plays the item pressed (index 250 on the display).
    const int from = s.frameCount();
    s.tap("rowPlay_249");
    ASSERT_TRUE(waitUntil([&] { return s.display->state().currentPlayIndex == 250; }, 10000));
    // The configuration names the playing item by display index 250, and the page has to turn that
    // back into row 249, where the unsaved move put it.
    ASSERT_TRUE(waitUntil([&] { return s.find("playRow_249")->property("playing").toBool(); }, 10000));
    EXPECT_EQ(s.display->frames()[from].bytes, frame(0x08, 250));
    EXPECT_TRUE(toasts.list.isEmpty());
}

// Next and previous read the configuration first, then ask for the neighbour, wrapping
// at both ends; each case on a display of its own.
struct StepCase {
    // Serves as the failure text and as the source of the test's name, so it has to stay different
    // for each case after punctuation and spaces become underscores.
    const char* what;
    QStringList list;
    // The index the display reports as playing; -1 means nothing is playing.
    int current;
    bool next;
    // The value expected in the play request. It is unsigned and 16 bits wide, as in the frame.
    quint16 target;
};
// Lets the test framework print a case by its description instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const StepCase& c) { return os << c.what; }

// Takes the key table and toast recorder from the plain fixture and adds the parameter. The
// framework makes a new fixture object for each case, so no toasts carry over.
class PlayListStepTest : public PlayListTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PlayListStepTest, NextAndPreviousWrapAtBothEnds) {
    const StepCase& c = GetParam();
    // The lambda may hold the case by reference because the Screen constructor runs it before
    // returning.
    Screen s(QStringLiteral("Orvanta_KE51_0001"), c.list,
             [&c](fake::FakeDisplayState& st) { st.currentPlayIndex = c.current; });
    s.open();
    const int from = s.frameCount();
    s.tap(c.next ? "nextButton" : "previousButton");
    // A fresh configuration, the play request, then the configuration again.
    ASSERT_TRUE(waitUntil([&] { return s.codesFrom(from).size() >= 3 && !s.busy(); }, 10000));
    s.settle();
    // The leading configuration read matters: the neighbour is worked out from the index the
    // display reports now, not from the one the page last saw. The sequence is the same for an
    // empty list, where a play request still goes out.
    EXPECT_EQ(s.codesFrom(from), QList<quint8>({0x0A, 0x08, 0x0A}));
    EXPECT_EQ(s.display->frames()[from + 1].bytes, frame(0x08, c.target));
    EXPECT_TRUE(toasts.list.isEmpty());
}

// With three items, next from 2 would be 3 and wraps to 0, and previous from 0 wraps to 2. With
// nothing playing, next expects the first item and previous the last. On an empty list next sends
// 0, while previous sends -1, which is 0xFFFF in 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Steps, PlayListStepTest,
    ::testing::Values(StepCase{"next from the last", threeItems, 2, true, 0},
                      StepCase{"previous from the first", threeItems, 0, false, 2},
                      StepCase{"next in the middle", threeItems, 1, true, 2},
                      StepCase{"previous in the middle", threeItems, 1, false, 0},
                      StepCase{"next with nothing playing", threeItems, -1, true, 0},
                      StepCase{"previous with nothing playing", threeItems, -1, false, 2},
                      StepCase{"next on an empty list", {}, 0, true, 0},
                      StepCase{"previous on an empty list", {}, 0, false, 0xFFFF}),
    [](const ::testing::TestParamInfo<StepCase>& info) {
        std::string name = info.param.what;
        // Test names may hold only letters, digits and underscores, so "next from the last"
        // becomes "next_from_the_last". The cast is needed because isalnum() is undefined for
        // negative char values.
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(PlayListTest, NextStopsWhenTheConfigurationCannotBeRead) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
    s.open();
    // Added after open(), so the first read succeeds and the silence meets the read that "next"
    // makes before choosing its target.
    s.display->addFault(fake::FakeFault::silence(), 0x0A);
    const int from = s.frameCount();
    s.tap("nextButton");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("configReadFail"); }, 10000));
    EXPECT_TRUE(s.quiet());
    // Without a fresh index there is no neighbour to ask for, so the play request 0x08 must not
    // appear.
    EXPECT_EQ(s.codesFrom(from), QList<quint8>{0x0A});
    EXPECT_EQ(toasts.messages(), QStringList{"configReadFail"});
}

TEST_F(PlayListTest, RunSwitchStartsAndStopsAndIsPutBackOnRefusal) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
    s.open();
    ASSERT_TRUE(s.find<RunSwitch>("runSwitch")->isOn());

    int from = s.frameCount();
    s.find<RunSwitch>("runSwitch")->toggle();
    // Read before the event loop turns, so no reply can have been handled yet. The widget follows
    // one turn later, which is why its own state is checked after turn().
    EXPECT_FALSE(s.vm->deviceRunning.value()) << "the switch moves before the reply";
    turn();
    EXPECT_FALSE(s.find<RunSwitch>("runSwitch")->isOn());
    ASSERT_TRUE(waitUntil([&] { return s.display->state().runStatus == 0; }, 10000));
    EXPECT_TRUE(s.quiet());
    EXPECT_EQ(s.codesFrom(from), QList<quint8>{0x02}) << "a success reads nothing again";
    EXPECT_FALSE(s.find<RunSwitch>("runSwitch")->isOn());

    // Refused: back to the previous state with "startDeviceFail".
    s.display->addFault(fake::FakeFault::silence(), 0x01);
    from = s.frameCount();
    s.find<RunSwitch>("runSwitch")->toggle();
    turn();
    // The silent display leaves the request open until the 1500 ms reply timeout, so the switch
    // still shows the wanted state here. Only the failure puts it back, and the toast wait below
    // marks that moment.
    EXPECT_TRUE(s.find<RunSwitch>("runSwitch")->isOn());
    ASSERT_TRUE(waitUntil([&] { return toasts.has("startDeviceFail"); }, 10000));
    turn();
    EXPECT_FALSE(s.vm->deviceRunning.value());
    EXPECT_FALSE(s.find<RunSwitch>("runSwitch")->isOn());
    EXPECT_EQ(s.codesFrom(from), QList<quint8>{0x01});
    EXPECT_FALSE(toasts.list.last().success);
}

TEST_F(PlayListTest, PlayAndPauseFollowTheDisplaysPlayState) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
    s.open();
    int from = s.frameCount();
    s.tap("pauseButton");
    // The icon changes after the configuration has been read again, so it shows the play state the
    // display reports and not a local guess.
    ASSERT_TRUE(waitUntil([&] { return s.find("playButton") != nullptr; }, 10000));
    EXPECT_EQ(s.codesFrom(from), QList<quint8>({0x06, 0x0A}));
    from = s.frameCount();
    s.tap("playButton");
    ASSERT_TRUE(waitUntil([&] { return s.find("pauseButton") != nullptr; }, 10000));
    EXPECT_EQ(s.codesFrom(from), QList<quint8>({0x07, 0x0A}));

    s.display->addFault(fake::FakeFault::silence(), 0x06);
    s.tap("pauseButton");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("executeFailed"); }, 10000));
    EXPECT_EQ(toasts.messages(), QStringList{"executeFailed"});
}

// Counts and moves change only the screen, and only real changes arm "save".
TEST_F(PlayListTest, CountsAndMovesAreLocalEdits) {
    // The four rows cover the awkward cases: a count already at the lower limit of -1, a count of
    // 0, two items with the same name, and a count that is not a number.
    Screen s(QStringLiteral("Orvanta_KE51_0001"), {"a.mp4,1M,-1", "b.mp4,2M,0", "a.mp4,3M,5", "d.mp4,4M,x"});
    s.open();
    const int frames = s.frameCount();
    // The steps build on each other, so each entry gives the table after all presses up to it. The
    // first five change nothing: -1 goes no lower, "x" cannot be counted, the first row cannot
    // rise and the last cannot sink. The sixth takes 0 to -1 and arms save; the seventh changes
    // nothing, yet save stays armed.
    struct Step {
        const char* button;
        QStringList names;
        QStringList counts;
        bool save;
    } steps[] = {
        {"rowMinus_0", {"a.mp4", "b.mp4", "a.mp4", "d.mp4"}, {"-1", "0", "5", "x"}, false},
        {"rowMinus_3", {"a.mp4", "b.mp4", "a.mp4", "d.mp4"}, {"-1", "0", "5", "x"}, false},
        {"rowPlus_3", {"a.mp4", "b.mp4", "a.mp4", "d.mp4"}, {"-1", "0", "5", "x"}, false},
        {"rowUp_0", {"a.mp4", "b.mp4", "a.mp4", "d.mp4"}, {"-1", "0", "5", "x"}, false},
        {"rowDown_3", {"a.mp4", "b.mp4", "a.mp4", "d.mp4"}, {"-1", "0", "5", "x"}, false},
        {"rowMinus_1", {"a.mp4", "b.mp4", "a.mp4", "d.mp4"}, {"-1", "-1", "5", "x"}, true},
        {"rowMinus_1", {"a.mp4", "b.mp4", "a.mp4", "d.mp4"}, {"-1", "-1", "5", "x"}, true},
        {"rowPlus_0", {"a.mp4", "b.mp4", "a.mp4", "d.mp4"}, {"0", "-1", "5", "x"}, true},
        {"rowPlus_2", {"a.mp4", "b.mp4", "a.mp4", "d.mp4"}, {"0", "-1", "6", "x"}, true},
        {"rowDown_0", {"b.mp4", "a.mp4", "a.mp4", "d.mp4"}, {"-1", "0", "6", "x"}, true},
        {"rowDown_1", {"b.mp4", "a.mp4", "a.mp4", "d.mp4"}, {"-1", "6", "0", "x"}, true},
        {"rowUp_3", {"b.mp4", "a.mp4", "d.mp4", "a.mp4"}, {"-1", "6", "x", "0"}, true},
        {"rowUp_1", {"a.mp4", "b.mp4", "d.mp4", "a.mp4"}, {"6", "-1", "x", "0"}, true},
    };
    // The moves also carry each item's display index along. From 0,1,2,3 the order becomes
    // 1,0,2,3, then 1,2,0,3, then 1,2,3,0 and finally 2,1,3,0, which is checked after the loop.
    // Names alone could not show this, since two items are called a.mp4.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        s.tap(step.button);
        turn();
        EXPECT_EQ(s.shownNames(), step.names);
        EXPECT_EQ(s.shownCounts(), step.counts);
        EXPECT_EQ(s.vm->enableSaveButton.value(), step.save);
        EXPECT_EQ(s.saveHighlighted(), step.save);
    }
    // Every row still knows its place on the display.
    EXPECT_EQ(s.vm->displayIndexes(), QList<int>({2, 1, 3, 0}));
    EXPECT_TRUE(s.quiet());
    EXPECT_EQ(s.frameCount(), frames) << "no edit reaches the display";
    // Plus has no upper limit.
    for (int i = 0; i < 3; ++i) s.tap("rowPlus_0");
    turn();
    // Row 0 now holds the item that began with 5 and was raised to 6, so three more presses give
    // 9.
    EXPECT_EQ(s.shownCounts().first(), "9");
    EXPECT_TRUE(toasts.list.isEmpty());
}

// Moves are unsaved: play and delete still name the pressed item's place on the
// display, and the playing mark follows the item.
TEST_F(PlayListTest, MovedRowsPlayAndDeleteTheItemThatWasPressed) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems,
             [](fake::FakeDisplayState& st) { st.currentPlayIndex = 0; });
    s.open();
    s.tap("rowDown_0");  // b, a, c
    turn();
    ASSERT_EQ(s.shownNames(), QStringList({"b.mp4", "a.mp4", "c.mp4"}));
    EXPECT_EQ(s.playingRows(), QList<int>{1}) << "a.mp4 plays; it now shows in row 1";

    int from = s.frameCount();
    s.tap("rowPlay_0");  // b.mp4, index 1 on the display
    // Two frames are awaited, the play request and the configuration read after it, because the
    // connection can look idle before the second one is sent.
    ASSERT_TRUE(waitUntil([&] { return s.codesFrom(from).size() >= 2 && !s.busy(); }, 10000));
    EXPECT_EQ(s.display->frames()[from].bytes, frame(0x08, 1));
    ASSERT_TRUE(waitUntil([&] { return s.playingRows() == QList<int>{0}; }, 10000));

    // Delete a.mp4, shown in row 1, index 0 on the display.
    s.tap("rowDelete_1");
    ASSERT_NE(s.dialog(), nullptr);
    EXPECT_EQ(s.dialog()->findChild<QLabel*>("dialogTitle")->text(), "deleteVideo");
    EXPECT_EQ(s.dialog()->findChild<QLabel*>("dialogContent")->text(), "deleteThisFile");
    from = s.frameCount();
    s.pressDialogButton("sureButton");
    drainQueued();
    EXPECT_EQ(s.dialog(), nullptr) << "the box closes without waiting for the reply";
    ASSERT_TRUE(waitUntil([&] { return s.rows() == 2 && !s.busy() && !BusyOverlay::isShowing(); }, 10000));
    s.settle();
    EXPECT_EQ(s.codesFrom(from), QList<quint8>({0x04, 0x0B, 0x0A}));
    EXPECT_EQ(s.display->frames()[from].bytes, frame(0x04, 0));
    // The display removed its own item 0 and was never told of the move. Its order matches the
    // screen only because taking a.mp4 out leaves b before c in both.
    EXPECT_EQ(s.display->state().playList, QStringList({"b.mp4,2M,1", "c.mp4,3M,1"}));
    EXPECT_EQ(s.shownNames(), QStringList({"b.mp4", "c.mp4"}));
    // The unsaved move armed save earlier, and the list read after the delete must not disarm it.
    EXPECT_TRUE(s.vm->enableSaveButton.value()) << "a delete leaves save as it was";
    EXPECT_TRUE(toasts.list.isEmpty());
}

TEST_F(PlayListTest, DeleteAndClearAskFirst) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
    s.open();
    const int from = s.frameCount();

    s.tap("rowDelete_2");
    s.pressDialogButton("cancelButton");
    drainQueued();
    EXPECT_EQ(s.dialog(), nullptr);

    s.tap("rowDelete_2");
    ASSERT_NE(s.dialog(), nullptr);
    // The box's parent covers the area around it, so a click near the parent's corner lands
    // outside the box.
    QTest::mouseClick(s.dialog()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    drainQueued();
    EXPECT_EQ(s.dialog(), nullptr) << "a click outside closes the box";

    s.tap("clearButton");
    ASSERT_NE(s.dialog(), nullptr);
    EXPECT_EQ(s.dialog()->findChild<QLabel*>("dialogTitle")->text(), "clearVideos");
    EXPECT_EQ(s.dialog()->findChild<QLabel*>("dialogContent")->text(), "clearVideosSure2");
    s.pressDialogButton("cancelButton");
    EXPECT_TRUE(s.quiet());
    EXPECT_EQ(s.frameCount(), from) << "nothing reaches the display without \"sure\"";

    // A refused delete: "executeFailed" and no new read.
    s.display->addFault(fake::FakeFault::silence(), 0x04);
    s.tap("rowDelete_2");
    s.pressDialogButton("sureButton");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("executeFailed"); }, 10000));
    s.settle();
    // Counting still starts from the top of the test: the cancelled boxes sent nothing, so the
    // refused delete is the first frame since then.
    EXPECT_EQ(s.codesFrom(from), QList<quint8>{0x04});
    EXPECT_EQ(s.display->frames()[from].bytes, frame(0x04, 2));

    // Clear: 05 with 0x0000, then the list read again.
    const int clearFrom = s.frameCount();
    s.tap("clearButton");
    s.pressDialogButton("sureButton");
    ASSERT_TRUE(waitUntil([&] { return s.rows() == 0 && !s.busy() && !BusyOverlay::isShowing(); }, 10000));
    s.settle();
    EXPECT_EQ(s.codesFrom(clearFrom), QList<quint8>({0x05, 0x0B, 0x0A}));
    EXPECT_EQ(s.display->frames()[clearFrom].bytes, frame(0x05, 0));
    EXPECT_TRUE(s.display->state().playList.isEmpty());
}

// The saved file, byte for byte, and its upload with the list name.
TEST_F(PlayListTest, SaveWritesThePlayListFileAndUploadsIt) {
    // The line ending of the saved file depends on the display's name: the KE51 name expects CRLF
    // and the KE52 name a bare LF.
    struct Case {
        const char* name;
        QByteArray lineEnd;
    } cases[] = {{"Orvanta_KE51_0001", "\r\n"}, {"Orvanta_KE52_0001", "\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.list.clear();
        Screen s(QString::fromLatin1(c.name), {"a.mp4,12M,1", "b.mp4,8M,2,keep,more", "c.mp4,1M,3,dropped"},
                 [](fake::FakeDisplayState& st) {
                     // The list in use is number 0, "List A", and that name becomes both the local
                     // file name and the upload name.
                     st.namedPlayLists = {{"List A", {}}, {"other", {}}};
                     st.usingPlayList = 0;
                 });
        s.open();
        s.tap("rowUp_1");  // b, a, c
        s.tap("rowPlus_2");
        turn();
        const int from = s.frameCount();
        s.tap("saveButton");
        ASSERT_TRUE(waitUntil([&] { return toasts.has("saveSuccess") && !s.upload.uploads().isEmpty(); }, 15000));
        const QByteArray le = c.lineEnd;
        // At most four fields are written per line. b.mp4 keeps "keep" and loses "more"; a.mp4 has
        // three fields, so its fourth is empty and leaves a trailing comma. c.mp4 had its count
        // raised from 3 to 4, and its fourth field comes out empty.
        const QByteArray expected = "b.mp4,8M,2,keep" + le + "a.mp4,12M,1," + le + "c.mp4,1M,4," + le;
        const QString local = GlobalConfig::playListPath + "/" + c.name + "/List A";
        EXPECT_EQ(readAll(local), expected);
        ASSERT_EQ(s.upload.uploads().size(), 1);
        const ReceivedUpload& up = s.upload.uploads().first();
        EXPECT_TRUE(up.complete()) << up.problem.toStdString();
        EXPECT_EQ(up.name, "List A");
        EXPECT_EQ(up.data, expected);
        // A save asks the display for the list name and nothing else over the command link; the
        // list itself travels over the upload link.
        EXPECT_EQ(s.codesFrom(from), QList<quint8>{0x0C});
        EXPECT_EQ(s.display->frames()[from].bytes, frame(0x0C, 0x0300));
        EXPECT_TRUE(toasts.find("saveSuccess")->success);
        turn();
        EXPECT_FALSE(s.vm->enableSaveButton.value());
        EXPECT_FALSE(s.saveHighlighted());

        // The display now holds the saved order: row 0 is its item 0.
        const int playFrom = s.frameCount();
        // Before the save b.mp4 was item 1 on the display. Sending 0 now shows that the save
        // renumbered the rows to the uploaded order.
        s.tap("rowPlay_0");
        ASSERT_TRUE(waitUntil([&] { return s.frameCount() > playFrom; }, 10000));
        EXPECT_EQ(s.display->frames()[playFrom].bytes, frame(0x08, 0));
        s.settle();
    }
}

TEST_F(PlayListTest, SaveFailuresKeepTheEdits) {
    struct Case {
        const char* what;
        // Runs after the Screen is built and before it is opened, so it can override the named
        // lists set for all cases, and the first configuration read already sees its changes.
        std::function<void(Screen&)> prepare;
        QStringList toasts;
        // Whether the list name is requested with 0x0C, which shows how far the save got before it
        // stopped.
        bool asksName;
        // Whether the local file exists afterwards. The file is written before the upload starts,
        // so a refused upload still leaves it on disk.
        bool writesFile;
        QString displayName = QStringLiteral("Orvanta_KE51_0001");
    } cases[] = {
        {"display without named lists (an older configuration reply)",
         [](Screen& s) { s.display->state().configLevel = 14; }, {}, false, false},
        {"list name not readable",
         [](Screen& s) { s.display->addFault(fake::FakeFault::silence(), 0x0C); }, {"dataAqFailed"}, true, false},
        {"no list in use (empty name)",
         [](Screen& s) { s.display->state().usingPlayList = 5; }, {"dataAqFailed"}, true, false},
        {"list name that is a path",
         [](Screen& s) { s.display->state().namedPlayLists = {{"../escape", {}}}; }, {"dataAqFailed"}, true, false},
        {"upload refused",
         [](Screen& s) { s.upload.refuse(); }, {"saveFail"}, true, true},
        {"display name that is a path", {}, {"saveFail"}, true, false, "Orvanta_KE51_0001/../../x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.list.clear();
        // Removes what an earlier case wrote, so the file checks below see only this case's
        // result.
        QDir(GlobalConfig::playListPath).removeRecursively();
        Screen s(c.displayName, threeItems, [](fake::FakeDisplayState& st) {
            st.namedPlayLists = {{"main", {}}};
            st.usingPlayList = 0;
        });
        // The last case has no function, and calling an empty std::function throws.
        if (c.prepare) c.prepare(s);
        s.open();
        s.tap("rowDown_0");
        const int from = s.frameCount();
        s.tap("saveButton");
        // The first case expects no toast, so there is nothing to wait for and quiet() alone
        // decides when the save is over.
        if (!c.toasts.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return !toasts.list.isEmpty(); }, 15000));
        }
        EXPECT_TRUE(s.quiet());
        EXPECT_EQ(toasts.messages(), c.toasts);
        EXPECT_EQ(s.codesFrom(from), c.asksName ? QList<quint8>{0x0C} : QList<quint8>{});
        EXPECT_EQ(QFile::exists(GlobalConfig::playListPath + "/Orvanta_KE51_0001/main"), c.writesFile);
        // Joined to the display's folder, "../escape" would land directly in the play list folder.
        // The next two checks look for a file that the display name with "../../" could have
        // placed further up.
        EXPECT_FALSE(QFile::exists(GlobalConfig::playListPath + "/escape"));
        EXPECT_FALSE(QFile::exists(GlobalConfig::appSupportPath + "/x"));
        EXPECT_FALSE(QFile::exists(GlobalConfig::playListPath + "/x"));
        EXPECT_TRUE(s.vm->enableSaveButton.value()) << "save stays active";
        EXPECT_TRUE(s.upload.uploads().isEmpty() || !s.upload.uploads().first().complete());
    }
}

TEST_F(PlayListTest, ReadFailuresShowTheirToasts) {
    {
        Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
        s.display->addFault(fake::FakeFault::silence(), 0x0B);
        // The open must not wait for the first read, since that wait needs a full table and a
        // configuration, and here neither arrives.
        s.open(false, false);
        ASSERT_TRUE(waitUntil([&] { return toasts.has("readPlayListFail"); }, 10000));
        s.settle();
        EXPECT_EQ(s.codesFrom(0), QList<quint8>{0x0B}) << "the configuration is not read";
        EXPECT_EQ(s.rows(), 0);
    }
    toasts.list.clear();
    {
        // Each Screen has a block of its own because its destructor releases the devices and
        // resets the shared link configuration, which has to happen before the next one sets its
        // ports.
        Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
        s.display->addFault(fake::FakeFault::silence(), 0x0A);
        s.open(false, false);
        ASSERT_TRUE(waitUntil([&] { return toasts.has("configReadFail"); }, 10000));
        // The list was answered before the configuration failed, so its rows stay on screen. The
        // silence is used up by that one read, and the refresh below gets its reply.
        EXPECT_EQ(s.rows(), 3);
        EXPECT_FALSE(s.find("multiListButton")->property("highlighted").toBool())
            << "without a configuration the named lists stay grey";
        // Refresh keeps the busy overlay up until the configuration reply.
        s.tap("refreshButton");
        EXPECT_TRUE(BusyOverlay::isShowing());
        EXPECT_EQ(BusyOverlay::status(), "loading");
        ASSERT_TRUE(waitUntil([&] { return s.listReads() == 2; }, 10000));
        EXPECT_TRUE(BusyOverlay::isShowing());
        ASSERT_TRUE(waitUntil([&] { return !BusyOverlay::isShowing(); }, 10000));
        EXPECT_EQ(s.configReads(), 2);
        EXPECT_TRUE(s.find("multiListButton")->property("highlighted").toBool());
    }
}

TEST_F(PlayListTest, NamedListsOpenInHomeOrInPlace) {
    {
        Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
        auto home = std::make_shared<HomeViewModel>();
        // The page finds the home screen through this registry, so the entry has to be there
        // before the button is tapped. The Screen destructor clears the registry, and each block
        // therefore registers its own.
        ViewModelRegistry::instance().put(typeid(HomeViewModel), home);
        s.open();
        s.tap("multiListButton");
        EXPECT_EQ(home->pageJumpType.value().type, RightPageType::multiPlayList);
        EXPECT_EQ(home->pageJumpType.value().device(), s.device);
        EXPECT_FALSE(home->pageJumpType.value().embedded());
        // The jump is handed to the home screen, and the page's own type stays as it was. The
        // embedded case further down is the opposite: the page switches its own content.
        EXPECT_EQ(s.vm->playListPageType.value(), PlayListPageType::playList);
    }
    {
        // Without named-list support (a reply too old to carry it) the button is
        // grey and does nothing.
        Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems,
                 [](fake::FakeDisplayState& st) { st.configLevel = 14; });
        auto home = std::make_shared<HomeViewModel>();
        ViewModelRegistry::instance().put(typeid(HomeViewModel), home);
        s.open();
        EXPECT_FALSE(s.find("multiListButton")->property("highlighted").toBool());
        s.tap("multiListButton");
        EXPECT_EQ(home->pageJumpType.value().type, RightPageType::none);
    }
    {
        // Embedded: the back arrow calls the embedding screen's callback, and nothing else.
        Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
        auto unionVm = std::make_shared<UnionViewModel>();
        // The union screen is registered with a known page type, so the check after the tap can
        // tell that the back arrow left it alone.
        unionVm->setUnionPageType(UnionPageType::playList);
        ViewModelRegistry::instance().put(typeid(UnionViewModel), unionVm);
        s.open(true);
        ASSERT_NE(s.find("backArrow"), nullptr);
        s.tap("backArrow");
        EXPECT_EQ(s.backs, 1);
        EXPECT_EQ(unionVm->unionPageType.value(), UnionPageType::playList) << "the page finds no union screen";
        s.tap("multiListButton");
        turn();
        EXPECT_NE(s.find("multiPlayListPage"), nullptr) << "the named lists replace the table";
        EXPECT_EQ(s.find("playListTable"), nullptr);
        // Setting the type back by hand stands for leaving the named lists, and must bring the
        // table back.
        s.vm->setPlayListPageType(PlayListPageType::playList);
        turn();
        EXPECT_NE(s.find("playListTable"), nullptr);
    }
}

// The box stays open while the list may be read again (the refresh after an
// upload): "sure" deletes the pressed file where it now is, or nothing.
TEST_F(PlayListTest, DeleteFindsThePressedFileInAListReadWhileTheBoxWasOpen) {
    Screen s(QStringLiteral("Orvanta_KE51_0001"), threeItems);
    s.open();
    s.tap("rowDelete_2");  // c.mp4, index 2
    ASSERT_NE(s.dialog(), nullptr);
    // c.mp4 moves from index 2 to 1 while its box is open. A delete that kept the old index would
    // remove a.mp4, which now holds place 2.
    s.display->state().playList = {"new.mp4,5M,1", "c.mp4,3M,1", "a.mp4,1M,1", "b.mp4,2M,1"};
    s.vm->refreshData();
    ASSERT_TRUE(waitUntil([&] { return s.rows() == 4 && !s.busy() && !BusyOverlay::isShowing(); }, 10000));
    s.settle();
    int from = s.frameCount();
    s.pressDialogButton("sureButton");
    ASSERT_TRUE(waitUntil([&] { return s.rows() == 3 && !s.busy() && !BusyOverlay::isShowing(); }, 10000));
    s.settle();
    EXPECT_EQ(s.display->frames()[from].bytes, frame(0x04, 1));
    EXPECT_EQ(s.shownNames(), QStringList({"new.mp4", "a.mp4", "b.mp4"}));

    // Gone from the display meanwhile: nothing is deleted.
    s.tap("rowDelete_0");  // new.mp4
    s.display->state().playList = {"a.mp4,1M,1", "b.mp4,2M,1"};
    s.vm->refreshData();
    ASSERT_TRUE(waitUntil([&] { return s.rows() == 2 && !s.busy() && !BusyOverlay::isShowing(); }, 10000));
    s.settle();
    // Taken after the refresh has settled, so its reads are not counted and any later frame could
    // come only from "sure".
    from = s.frameCount();
    s.pressDialogButton("sureButton");
    EXPECT_TRUE(s.quiet());
    EXPECT_EQ(s.frameCount(), from);
    // This is the full message list of the test: the first delete succeeded without a toast, and
    // the one that found no file reports "executeFailed" although nothing was sent.
    EXPECT_EQ(toasts.messages(), QStringList{"executeFailed"});
    EXPECT_EQ(s.display->state().playList.size(), 2);
}

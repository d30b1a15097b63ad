// The named play lists screen against a fake display over loopback sockets:
// reading the lists and the one in use, apply, delete, and where "back" leads.
#include "multi_play_list_support.h"

#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/playList/play_list_view_model.h"

using namespace multilist_test;

namespace {
// Each test gets a fresh platform and toast recorder and loads the key table, so labels and toasts
// read as keys, and a toast found in a test came from that test.
class MultiPlayListTest : public ::testing::Test {
protected:
    void SetUp() override { loadKeyTable(multiListKeys()); }

    FakePlatform platform;
    ToastRecorder toasts;
};

// Indices run from 0 to 2 in this order; only "Morning" holds a video.
const QList<fake::NamedPlayList> threeLists = {{"Morning", {"a.mp4,12M,1"}}, {"Noon", {}}, {"Evening", {}}};
}  // namespace

TEST_F(MultiPlayListTest, ShowsTheListsAndMarksTheOneInUse) {
    // The last argument is the index in use counted from 0, while the rows are numbered from 1:
    // index 1 is "Noon", shown as number 2.
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), threeLists, 1);
    m.open();
    EXPECT_EQ(m.texts("multiName_%1"), QStringList({"Morning", "Noon", "Evening"}));
    EXPECT_EQ(m.texts("multiNumber_%1"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(m.rowsInUse(), QList<int>{1});
    // The names first, then the index in use.
    EXPECT_EQ(m.s.codesFrom(0), QList<quint8>({0x0B, 0x0C}));
    EXPECT_EQ(m.s.display->frames()[0].bytes, frame(0x0B, 0x0200));
    EXPECT_EQ(m.s.display->frames()[1].bytes, frame(0x0C, 0x0200));
    // The list in use shows only its information icon.
    EXPECT_FALSE(m.shown("multiApply_1"));
    EXPECT_FALSE(m.shown("multiDelete_1"));
    EXPECT_TRUE(m.shown("multiInfo_1"));
    for (int row : {0, 2}) {
        EXPECT_TRUE(m.shown(QStringLiteral("multiApply_%1").arg(row)));
        EXPECT_TRUE(m.shown(QStringLiteral("multiDelete_%1").arg(row)));
    }
    EXPECT_TRUE(toasts.list.isEmpty());
    EXPECT_FALSE(m.vm->embedded);
}

TEST_F(MultiPlayListTest, AnIndexInUseThatMatchesNoRowMarksNone) {
    // Three lists have rows 0 to 2, so 3 is the first index past the end. The view model keeps the
    // value as read, and usingRow() turns it into -1.
    for (int index : {3, 7, 255}) {
        SCOPED_TRACE(index);
        MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), threeLists, index);
        m.open();
        EXPECT_EQ(m.vm->usingIndex.value(), index);
        EXPECT_EQ(m.vm->usingRow(), -1);
        EXPECT_TRUE(m.rowsInUse().isEmpty());
        for (int row = 0; row < 3; ++row) {
            EXPECT_TRUE(m.shown(QStringLiteral("multiApply_%1").arg(row)));
            EXPECT_TRUE(m.shown(QStringLiteral("multiDelete_%1").arg(row)));
        }
    }
}

TEST_F(MultiPlayListTest, ADisplayWithoutListsStillRefreshesAndOpensTheDialogs) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {}, 0);
    m.open();
    EXPECT_EQ(m.rows(), 0);
    // Changes the display behind the page's back; the row appears after the refresh has read it.
    // Index 0 matched no row before and marks the new one now.
    m.s.display->state().namedPlayLists = {{"Fresh", {}}};
    m.s.tap("multiRefresh");
    EXPECT_TRUE(BusyOverlay::isShowing());
    EXPECT_EQ(BusyOverlay::status(), "loading");
    ASSERT_TRUE(waitUntil([&] { return m.rows() == 1; }, 10000));
    EXPECT_EQ(m.rowsInUse(), QList<int>{0});
    // The add dialog reads nothing and is there right after the tap, whereas the library dialog
    // has to be waited for.
    m.s.tap("multiAdd");
    EXPECT_NE(m.dialog<PlayListEditorDialog>(), nullptr);
    Navigator::instance().back();
    m.s.tap("multiVideoList");
    ASSERT_TRUE(waitUntil([&] { return m.dialog<VideoLibraryDialog>() != nullptr; }, 10000));
    EXPECT_TRUE(toasts.list.isEmpty());
}

TEST_F(MultiPlayListTest, ApplyMakesAListTheOneInUseAndReadsAgain) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), threeLists, 0);
    m.open();
    // The count so far is also the position of the next frame, so it serves both to leave out the
    // frames of open() and to look up the apply frame.
    const int from = m.s.frameCount();
    m.s.tap("multiApply_2");
    // The second name read is the first sign of the re-read; waiting for the new mark instead
    // could let the overlay go before it is checked.
    ASSERT_TRUE(waitUntil([&] { return m.nameReads() == 2; }, 10000));
    EXPECT_TRUE(BusyOverlay::isShowing()) << "the re-read shows the busy overlay";
    EXPECT_EQ(BusyOverlay::status(), "loading");
    ASSERT_TRUE(waitUntil([&] { return m.rowsInUse() == QList<int>{2}; }, 10000));
    EXPECT_EQ(m.s.codesFrom(from), QList<quint8>({0x35, 0x0B, 0x0C}));
    EXPECT_EQ(m.s.display->frames()[from].bytes, frame(0x35, 2));
    EXPECT_TRUE(toasts.list.isEmpty());

    // The display leaves the next 0x35 unanswered. The request still reaches it and is recorded,
    // so the codes show one 0x35 and, with no answer, no name or index read.
    m.s.display->addFault(fake::FakeFault::silence(), 0x35);
    const int before = m.s.frameCount();
    m.s.tap("multiApply_0");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("dataAqFailed"); }, 10000));
    EXPECT_TRUE(m.idle());
    EXPECT_EQ(m.s.codesFrom(before), QList<quint8>{0x35}) << "no re-read";
    EXPECT_EQ(m.rowsInUse(), QList<int>{2});
}

// A hundred and more named lists: only about a screenful of rows exists, and a row
// scrolled to applies the list it shows.
TEST_F(MultiPlayListTest, ALongListMakesOnlyTheRowsInViewAndAppliesTheRowPressed) {
    QList<fake::NamedPlayList> lists;
    for (int i = 0; i < 120; ++i) lists.append({QStringLiteral("List %1").arg(i), {}});
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), lists, 0);
    m.page = new MultiPlayListPage(m.s.device, false);
    m.s.root = new CommonGetMaterialApp(m.page);
    m.s.root->resize(1200, 1000);
    m.s.root->show();
    m.vm = m.page->viewModelPtr();
    RowPool* pool = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        pool = m.s.find<RowPool>("multiRowsScroll");
        return pool && pool->rowCount() == 120 && m.indexReads() >= 1 && !m.s.busy();
    }, 10000));
    ASSERT_TRUE(m.s.settle());
    EXPECT_LE(pool->madeRows(), pool->viewport()->height() / pool->rowWidget(0)->height() + 3);
    EXPECT_EQ(m.s.find("multiRow_119"), nullptr);
    EXPECT_EQ(m.rowsInUse(), QList<int>{0});

    ASSERT_NE(pool->showRow(100), nullptr);
    EXPECT_EQ(m.s.find<MarqueeText>("multiName_100")->text(), "List 100");
    const int from = m.s.frameCount();
    m.s.tap("multiApply_100");
    ASSERT_TRUE(waitUntil([&] { return m.s.find("multiRow_100") && m.s.find("multiRow_100")->property("inUse").toBool(); },
                          10000));
    EXPECT_EQ(m.s.display->frames()[from].bytes, frame(0x35, 100));
    EXPECT_EQ(m.s.find("multiApply_100"), nullptr) << "the list in use has no apply button";
    EXPECT_TRUE(toasts.list.isEmpty());
}

TEST_F(MultiPlayListTest, DeleteAsksWithTheListsNameAndDeletesIt) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), threeLists, 1);
    m.open();
    m.s.tap("multiDelete_2");
    ASSERT_NE(m.s.dialog(), nullptr);
    EXPECT_EQ(m.dialogLabel("dialogTitle"), "deletePlayList");
    EXPECT_EQ(m.dialogLabel("dialogContent"), "deleteFileTip1 Evening?");
    // Taken while the box is open and still valid after "cancel", which sends nothing, so it also
    // marks where the frames of the real deletion begin.
    const int from = m.s.frameCount();
    m.s.pressDialogButton("cancelButton");
    EXPECT_EQ(m.s.dialog(), nullptr);
    // Settling first gives a late frame time to arrive, or an unwanted request could slip past the
    // count.
    EXPECT_TRUE(m.s.settle());
    EXPECT_EQ(m.s.frameCount(), from) << "cancel sends nothing";

    m.s.tap("multiDelete_2");
    m.s.pressDialogButton("sureButton");
    EXPECT_EQ(m.s.dialog(), nullptr) << "the box closes at once";
    EXPECT_TRUE(BusyOverlay::isShowing());
    EXPECT_EQ(BusyOverlay::status(), "playListDeleting");
    // The row count is right after the name read, so the wait also asks for the second index read;
    // otherwise 0x0C could be missing from the codes below.
    ASSERT_TRUE(waitUntil([&] { return m.rows() == 2 && m.indexReads() == 2; }, 10000));
    EXPECT_EQ(m.s.codesFrom(from), QList<quint8>({0x34, 0x0B, 0x0C}));
    EXPECT_EQ(m.s.display->frames()[from].bytes, frame(0x34, 2));
    EXPECT_EQ(m.texts("multiName_%1"), QStringList({"Morning", "Noon"}));

    // Refused: "deleteFailed" and nothing read again.
    m.s.display->addFault(fake::FakeFault::silence(), 0x34);
    const int before = m.s.frameCount();
    m.s.tap("multiDelete_0");
    m.s.pressDialogButton("sureButton");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("deleteFailed"); }, 10000));
    EXPECT_TRUE(m.idle());
    EXPECT_EQ(m.s.codesFrom(before), QList<quint8>{0x34});
    EXPECT_EQ(m.rows(), 2);
}

// The lists may be read again while the box is open (the re-read after a list was
// added): "sure" deletes the named list where it now is, or nothing.
TEST_F(MultiPlayListTest, DeleteFindsTheNamedListInListsReadWhileTheBoxWasOpen) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), threeLists, 0);
    m.open();
    m.s.tap("multiDelete_2");  // Evening, index 2
    // "Evening" moves from index 2 to 1, and index 2 now holds "Morning", which is also the list
    // in use. Sending the index from when the box opened would delete "Morning", so the frame
    // below must carry 1.
    m.s.display->state().namedPlayLists = {{"Added", {}}, {"Evening", {}}, {"Morning", {}}, {"Noon", {}}};
    m.s.display->state().usingPlayList = 2;
    m.vm->_readMultiPlayList();
    ASSERT_TRUE(waitUntil([&] { return m.rows() == 4 && m.idle(); }, 10000));
    const int from = m.s.frameCount();
    m.s.pressDialogButton("sureButton");
    ASSERT_TRUE(waitUntil([&] { return m.rows() == 3 && m.idle(); }, 10000));
    EXPECT_EQ(m.s.display->frames()[from].bytes, frame(0x34, 1));
    EXPECT_EQ(m.texts("multiName_%1"), QStringList({"Added", "Morning", "Noon"}));

    // Gone from the display meanwhile: nothing is deleted.
    m.s.tap("multiDelete_0");
    m.s.display->state().namedPlayLists = {{"Morning", {}}, {"Noon", {}}};
    m.vm->_readMultiPlayList();
    ASSERT_TRUE(waitUntil([&] { return m.rows() == 2 && m.idle(); }, 10000));
    const int before = m.s.frameCount();
    m.s.pressDialogButton("sureButton");
    // Checked without waiting: the name is looked up in the lists already read, and with "Added"
    // gone nothing is sent that could be answered later.
    EXPECT_TRUE(toasts.has("deleteFailed"));
    EXPECT_TRUE(m.s.settle());
    EXPECT_EQ(m.s.frameCount(), before);
}

TEST_F(MultiPlayListTest, ReadFailuresKeepWhatWasShown) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), threeLists, 1);
    m.open();
    // The names cannot be read: list and index stay.
    m.s.display->state().namedPlayLists = {{"Other", {}}};
    // One fault covers one request: the next refresh reads the names without it being taken away.
    m.s.display->addFault(fake::FakeFault::silence(), 0x0B);
    m.s.tap("multiRefresh");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("dataAqFailed"); }, 10000));
    EXPECT_TRUE(m.idle());
    EXPECT_EQ(m.indexReads(), 1) << "the index is not read after a failed name read";
    EXPECT_EQ(m.texts("multiName_%1"), QStringList({"Morning", "Noon", "Evening"}));
    EXPECT_EQ(m.rowsInUse(), QList<int>{1});

    // The index cannot be read: the new list shows, the index keeps its value.
    toasts.list.clear();
    m.s.display->state().namedPlayLists = {{"One", {}}, {"Two", {}}, {"Three", {}}, {"Four", {}}};
    // The display says 3 but its answer is withheld, so the old value 1 marks "Two" and not
    // "Four".
    m.s.display->state().usingPlayList = 3;
    m.s.display->addFault(fake::FakeFault::silence(), 0x0C);
    m.s.tap("multiRefresh");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("dataAqFailed"); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return m.rows() == 4; }, 10000));
    EXPECT_EQ(m.texts("multiName_%1"), QStringList({"One", "Two", "Three", "Four"}));
    EXPECT_EQ(m.vm->usingIndex.value(), 1);
    EXPECT_EQ(m.rowsInUse(), QList<int>{1});

    // Fewer lists than the old index: no row past the end, none marked.
    m.s.display->state().namedPlayLists = {{"Only", {}}};
    m.s.display->addFault(fake::FakeFault::silence(), 0x0C);
    m.s.tap("multiRefresh");
    ASSERT_TRUE(waitUntil([&] { return m.rows() == 1; }, 10000));
    EXPECT_TRUE(m.rowsInUse().isEmpty());
}

TEST_F(MultiPlayListTest, BackLeadsToThePlayListInHomeOrInPlace) {
    {
        MultiScreen m;
        // The view model alone stands in for Home: "back" finds it in the registry and sets its
        // page jump, which the test reads; no Home page is there to show it.
        auto home = std::make_shared<HomeViewModel>();
        ViewModelRegistry::instance().put(typeid(HomeViewModel), home);
        m.open();
        m.s.tap("backButton");
        EXPECT_EQ(home->pageJumpType.value().type, RightPageType::playList);
        EXPECT_EQ(home->pageJumpType.value().device(), m.s.device);
        EXPECT_FALSE(home->pageJumpType.value().embedded());
    }
    {
        // Nothing registered to go back to: the screen stays.
        MultiScreen m;
        m.open();
        m.s.tap("backButton");
        EXPECT_NE(m.s.find("multiPlayListPage"), nullptr);
    }
    {
        // Inside the union screen: the play list page shows the named lists in place
        // of its table, and "back" brings the table back.
        Screen s(QStringLiteral("Orvanta_KE51_0001"), {"a.mp4,1M,1"},
                 [](fake::FakeDisplayState& st) { st.namedPlayLists = {{"Morning", {}}}; });
        s.open(true);
        s.tap("multiListButton");
        ASSERT_TRUE(waitUntil([&] { return s.find("multiRow_0") != nullptr; }, 10000));
        EXPECT_EQ(s.find("playListTable"), nullptr);
        // This case starts on the play list page and so uses Screen directly; the named lists'
        // view model is looked up here, since there is no MultiScreen to hold it.
        auto multi = findViewModel<MultiPlayListViewModel>();
        ASSERT_NE(multi, nullptr);
        EXPECT_TRUE(multi->embedded);
        // Lets the reads of the named lists end before "back" removes their page.
        EXPECT_TRUE(s.settle());
        s.tap("backButton");
        ASSERT_TRUE(waitUntil([&] { return s.find("playListTable") != nullptr; }, 10000));
        EXPECT_EQ(s.find("multiPlayListPage"), nullptr);
    }
}

// Home's pane shows the screen for its page jump, and "back" there shows the play list
// of the same display in the pane.
TEST_F(MultiPlayListTest, HomeShowsTheScreenInItsPaneAndBackShowsThePlayList) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), threeLists, 2);
    // Home is put up in place of open(), so m.vm and m.page stay null; rowsInUse() and idle() work
    // through s and can still be used.
    auto* home = new HomePage;
    m.s.root = new CommonGetMaterialApp(home);
    m.s.root->resize(1200, 1000);
    m.s.root->show();
    turn();
    auto homeVm = findViewModel<HomeViewModel>();
    ASSERT_NE(homeVm, nullptr);
    homeVm->setPageJumpType(PageJumpType(RightPageType::multiPlayList, m.s.device, false));
    ASSERT_TRUE(waitUntil([&] { return m.rowsInUse() == QList<int>{2} && m.idle(); }, 10000));
    auto multi = findViewModel<MultiPlayListViewModel>();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->device(), m.s.device);
    EXPECT_FALSE(multi->embedded);
    m.s.tap("backButton");
    ASSERT_TRUE(waitUntil([&] { return m.s.find("playListPage") != nullptr; }, 10000));
    EXPECT_EQ(m.s.find("multiPlayListPage"), nullptr);
    EXPECT_EQ(homeVm->pageJumpType.value().device(), m.s.device);
    EXPECT_TRUE(m.s.settle());
}

// The edit and add dialogs of a named play list and the selection dialog, against a
// fake display: local edits, the library selection, and the save that writes the
// play-list file and uploads it.
#include "multi_play_list_support.h"

#include <QStyleOptionButton>
#include <QTest>

using namespace multilist_test;

namespace {
class PlayListEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadKeyTable(multiListKeys());
        QDir(GlobalConfig::playListPath).removeRecursively();
    }

    // Opens the edit dialog of the list in `row` and waits for it.
    static std::shared_ptr<PlayListEditor> openEditor(MultiScreen& m, int row) {
        m.s.tap(QStringLiteral("multiInfo_%1").arg(row));
        EXPECT_TRUE(waitUntil([&] { return m.dialog<PlayListEditorDialog>() != nullptr; }, 10000));
        auto* dialog = m.dialog<PlayListEditorDialog>();
        return dialog ? dialog->editor() : nullptr;
    }
    static std::shared_ptr<PlayListEditor> openAdd(MultiScreen& m) {
        m.s.tap("multiAdd");
        auto* dialog = m.dialog<PlayListEditorDialog>();
        return dialog ? dialog->editor() : nullptr;
    }
    // Opens the selection dialog from the editor and waits for the library read.
    static std::shared_ptr<VideoSelection> openSelection(MultiScreen& m) {
        m.tapInDialog("editorAddVideo");
        EXPECT_TRUE(waitUntil([&] { return m.dialog<VideoSelectionDialog>() != nullptr; }, 10000));
        auto* dialog = m.dialog<VideoSelectionDialog>();
        return dialog ? dialog->selection() : nullptr;
    }
    static QList<int> ticked(MultiScreen& m) {
        QList<int> out;
        for (int i = 0;; ++i) {
            QWidget* top = Navigator::instance().topDialog();
            auto* tick = top->findChild<QCheckBox*>(QStringLiteral("selectionTick_%1").arg(i));
            if (!tick) return out;
            if (tick->isChecked()) out.append(i);
        }
    }
    static bool selectAllTicked() {
        auto* box = Navigator::instance().topDialog()->findChild<QCheckBox*>("selectAllBox");
        return box && box->isChecked();
    }
    static bool saveHighlighted() {
        auto* save = Navigator::instance().topDialog()->findChild<QWidget*>("editorSave");
        return save && save->property("highlighted").toBool();
    }
    static void typeName(const QString& name) {
        auto* field = Navigator::instance().topDialog()->findChild<QLineEdit*>("playListNameField");
        ASSERT_NE(field, nullptr);
        field->setText(name);
    }
    // The success toast has shown and the upload peer has seen the whole file (it
    // may see the end of the connection after the program does).
    bool saved(MultiScreen& m, int uploads = 1) {
        return waitUntil([&] { return toasts.has("saveSuccess") && m.s.upload.uploads().size() >= uploads; }, 15000);
    }
    static QString localFile(const QString& display, const QString& name) {
        return GlobalConfig::playListPath + "/" + display + "/" + name;
    }

    FakePlatform platform;
    ToastRecorder toasts;
};
}  // namespace

// Two library videos ticked in order into an add dialog named Demo: the file
// PlayList/<display>/Demo.txt, uploaded as Demo.txt, one line per video.
TEST_F(PlayListEditorTest, AddSavesTheTickedVideosAsANewListFile) {
    struct Case {
        const char* display;
        QByteArray lineEnd;
    } cases[] = {{"Orvanta_KE51_0001", "\r\n"}, {"Orvanta_KE52_0001", "\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        toasts.list.clear();
        MultiScreen m(QString::fromLatin1(c.display), {{"Old", {}}}, 0, {"a.mp4;12M", "b.mp4;3M"});
        m.open();
        auto editor = openAdd(m);
        EXPECT_EQ(editor->kind(), PlayListEditor::Kind::add);
        EXPECT_EQ(m.dialogLabel("editorTitle"), "addPlayList");
        EXPECT_TRUE(saveHighlighted()) << "the add dialog's save is always light blue";
        EXPECT_EQ(m.s.display->frames().size(), 2) << "opening reads nothing";
        auto selection = openSelection(m);
        EXPECT_EQ(m.dialogTexts("selectionName_%1"), QStringList({"a.mp4", "b.mp4"}));
        EXPECT_EQ(m.dialogTexts("selectionSize_%1"), QStringList({"12M", "3M"}));
        EXPECT_EQ(m.lastFrame(0x0B)->bytes, frame(0x0B, 0x0300));
        m.tickInDialog("selectionTick_0");
        m.tickInDialog("selectionTick_1");
        EXPECT_EQ(selection->selectedListIndex.value(), QList<int>({0, 1}));
        m.tapInDialog("selectionSure");
        EXPECT_EQ(m.dialog<VideoSelectionDialog>(), nullptr);
        turn();
        EXPECT_EQ(m.dialogTexts("editorName_%1"), QStringList({"a.mp4", "b.mp4"}));
        typeName("Demo");
        const qint64 savedAt = fake::monotonicMs();
        m.tapInDialog("editorSave");
        ASSERT_TRUE(saved(m));
        const QByteArray expected = "a.mp4,12M,1," + c.lineEnd + "b.mp4,3M,1," + c.lineEnd;
        EXPECT_EQ(readAll(localFile(c.display, "Demo.txt")), expected);
        ASSERT_EQ(m.s.upload.uploads().size(), 1);
        const ReceivedUpload& up = m.s.upload.uploads().first();
        EXPECT_TRUE(up.complete()) << up.problem.toStdString();
        EXPECT_EQ(up.name, "Demo.txt");
        EXPECT_EQ(up.data, expected);
        EXPECT_TRUE(toasts.find("saveSuccess")->success);
        turn();
        EXPECT_EQ(m.dialog<PlayListEditorDialog>(), nullptr) << "the dialog closes";
        // The screen reads its lists again a second later and shows the new one.
        ASSERT_TRUE(waitUntil([&] { return m.rows() == 2; }, 10000));
        EXPECT_GE(m.lastFrame(0x0B, 0x0200)->atMs - savedAt, 950);
        EXPECT_EQ(m.texts("multiName_%1"), QStringList({"Old", "Demo.txt"}));
        EXPECT_TRUE(m.idle());
    }
}

TEST_F(PlayListEditorTest, AddRefusesAnEmptyNameAndNamesThatCannotBeFileNames) {
    struct Case {
        QString name;
        QString toast;
    } cases[] = {
        {"", "playListNameNotEmpty"},
        {"a/b", "playListNameIllegal"},
        {"back\\slash", "playListNameIllegal"},
        {"tab\there", "playListNameIllegal"},
        {QString("nul") + QChar(0) + "x", "playListNameIllegal"},
    };
    MultiScreen m;
    m.open();
    auto editor = openAdd(m);
    editor->addPlayListItem({"a.mp4", "12M", "1", "", ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        toasts.list.clear();
        editor->name = c.name;
        m.tapInDialog("editorSave");
        EXPECT_EQ(toasts.messages(), QStringList{c.toast});
        EXPECT_FALSE(toasts.list.first().success);
    }
    EXPECT_FALSE(QDir(GlobalConfig::playListPath).exists()) << "nothing is written";
    EXPECT_NE(m.dialog<PlayListEditorDialog>(), nullptr) << "the dialog stays";

    // The name as typed, not trimmed and not compared with the listed names; it is
    // the one upload of the test.
    typeName(" List A");
    m.tapInDialog("editorSave");
    ASSERT_TRUE(saved(m));
    EXPECT_EQ(m.s.upload.connectionCount(), 1);
    ASSERT_EQ(m.s.upload.uploads().size(), 1);
    EXPECT_EQ(m.s.upload.uploads().first().name, " List A.txt");
}

TEST_F(PlayListEditorTest, EditOpensTheReadListAndSavesItUnderItsListedName) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"),
                  {{"Morning", {"x.mp4,1M,1"}}, {"Evening", {"a.mp4,12M,1,keep,more", "b.mp4,3M,0", "a.mp4,12M,2"}}}, 0);
    m.open();
    auto editor = openEditor(m, 1);
    EXPECT_EQ(m.lastFrame(0x0B)->bytes, frame(0x0B, 0x0101));
    EXPECT_EQ(editor->kind(), PlayListEditor::Kind::edit);
    EXPECT_EQ(m.dialogLabel("editorTitle"), "Evening");
    EXPECT_EQ(m.dialogTexts("editorName_%1"), QStringList({"a.mp4", "b.mp4", "a.mp4"}));
    EXPECT_FALSE(saveHighlighted());

    // "save" before any change uploads the list as read, the kept field included.
    m.tapInDialog("editorSave");
    ASSERT_TRUE(saved(m));
    const QByteArray asRead = "a.mp4,12M,1,keep" + crlf + "b.mp4,3M,0," + crlf + "a.mp4,12M,2," + crlf;
    EXPECT_EQ(readAll(localFile("Orvanta_KE51_0001", "Evening")), asRead);
    ASSERT_EQ(m.s.upload.uploads().size(), 1);
    EXPECT_EQ(m.s.upload.uploads()[0].name, "Evening");
    EXPECT_EQ(m.s.upload.uploads()[0].data, asRead);
    turn();
    EXPECT_EQ(m.dialog<PlayListEditorDialog>(), nullptr);

    // An edited list does not read the lists again: a list added after it is read
    // again a second after its own save, and that is the only re-read.
    openAdd(m);
    typeName("Later");
    m.tapInDialog("editorSave");
    ASSERT_TRUE(waitUntil([&] { return m.rows() == 3 && m.idle(); }, 15000));
    EXPECT_EQ(m.nameReads(), 2);

    // The read fails: "dataAqFailed" and no dialog.
    m.s.display->addFault(fake::FakeFault::silence(), 0x0B);
    m.s.tap("multiInfo_0");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("dataAqFailed"); }, 10000));
    EXPECT_EQ(m.dialog<PlayListEditorDialog>(), nullptr);
}

TEST_F(PlayListEditorTest, RowEditsStayLocalUntilSaved) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"),
                  {{"Evening", {"a.mp4,12M,0", "b.mp4,3M,-1", "a.mp4,12M,x", "c.mp4,1M,5"}}}, 0);
    m.open();
    auto editor = openEditor(m, 0);
    const int frames = m.s.frameCount();
    auto counts = [&] {
        QStringList out;
        for (const PlayListItem& item : editor->playList.value()) out.append(item.playTimes);
        return out;
    };
    auto names = [&] {
        QStringList out;
        for (const PlayListItem& item : editor->playList.value()) out.append(item.fileName);
        return out;
    };
    // Moves that change nothing leave "save" grey.
    m.tapInDialog("editorUp_0");
    m.tapInDialog("editorDown_3");
    m.tapInDialog("editorMinus_1");  // -1 is the lowest count
    m.tapInDialog("editorPlus_2");   // not a whole number
    turn();
    EXPECT_FALSE(saveHighlighted());
    EXPECT_EQ(counts(), QStringList({"0", "-1", "x", "5"}));

    m.tapInDialog("editorMinus_0");  // 0 -> -1
    turn();
    EXPECT_TRUE(saveHighlighted());
    m.tapInDialog("editorPlus_3");
    m.tapInDialog("editorPlus_3");
    EXPECT_EQ(counts(), QStringList({"-1", "-1", "x", "7"}));
    // Both rows of a.mp4 stay through moves and deletions of other rows.
    m.tapInDialog("editorDown_0");  // b, a, a(x), c
    m.tapInDialog("editorUp_3");    // b, a, c, a(x)
    m.tapInDialog("editorDelete_0");
    turn();
    EXPECT_EQ(names(), QStringList({"a.mp4", "c.mp4", "a.mp4"}));
    EXPECT_EQ(counts(), QStringList({"-1", "7", "x"}));
    EXPECT_EQ(m.dialogTexts("editorName_%1"), names());
    EXPECT_EQ(m.texts("editorCount_%1"), counts());
    EXPECT_TRUE(m.s.settle());
    EXPECT_EQ(m.s.frameCount(), frames) << "nothing reaches the display before save";

    m.tapInDialog("editorSave");
    ASSERT_TRUE(saved(m));
    EXPECT_EQ(m.s.upload.uploads()[0].data, "a.mp4,12M,-1," + crlf + "c.mp4,1M,7," + crlf + "a.mp4,12M,x," + crlf);
}

// Minus stops only at -1 itself: a lower count read from the display goes one down.
TEST_F(PlayListEditorTest, MinusBelowMinusOneGoesOneFurtherDown) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {{"Evening", {"a.mp4,12M,-2", "b.mp4,3M,-1", "c.mp4,1M,-9"}}}, 0);
    m.open();
    auto editor = openEditor(m, 0);
    m.tapInDialog("editorMinus_0");
    m.tapInDialog("editorMinus_1");
    m.tapInDialog("editorMinus_2");
    turn();
    EXPECT_EQ(m.texts("editorCount_%1"), QStringList({"-3", "-1", "-10"}));
    EXPECT_TRUE(saveHighlighted());
    m.tapInDialog("editorSave");
    ASSERT_TRUE(saved(m));
    EXPECT_EQ(m.s.upload.uploads()[0].data,
              "a.mp4,12M,-3," + crlf + "b.mp4,3M,-1," + crlf + "c.mp4,1M,-10," + crlf);
}

TEST_F(PlayListEditorTest, ClearingEmptiesTheRowsAndBackDropsTheEdits) {
    {
        // Edit dialog: cleared at once; "back" changes nothing on the display.
        MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {{"Evening", {"a.mp4,12M,1", "b.mp4,3M,1"}}}, 0);
        m.open();
        auto editor = openEditor(m, 0);
        const int frames = m.s.frameCount();
        m.tapInDialog("editorClear");
        EXPECT_EQ(m.dialog<PlayListEditorDialog>()->editor(), editor) << "no question first";
        EXPECT_TRUE(editor->playList.value().isEmpty());
        turn();
        EXPECT_TRUE(saveHighlighted());
        m.tapInDialog("editorBack");
        EXPECT_EQ(Navigator::instance().dialogCount(), 0);
        // What follows on the display is only the refresh asked for now.
        m.s.tap("multiRefresh");
        ASSERT_TRUE(waitUntil([&] { return m.indexReads() == 2 && m.idle(); }, 10000));
        EXPECT_EQ(m.s.codesFrom(frames), QList<quint8>({0x0B, 0x0C}));
        EXPECT_EQ(m.s.upload.connectionCount(), 0);
        EXPECT_FALSE(QDir(GlobalConfig::playListPath).exists());
    }
    {
        // Add dialog: asks first; cancel keeps the rows, sure empties them.
        MultiScreen m;
        m.open();
        auto editor = openAdd(m);
        editor->addPlayListItem({"a.mp4", "12M", "1", "", ""});
        m.tapInDialog("editorClear");
        EXPECT_EQ(m.dialogLabel("dialogTitle"), "clearVideos");
        EXPECT_EQ(m.dialogLabel("dialogContent"), "clearVideosSure");
        m.s.pressDialogButton("cancelButton");
        EXPECT_EQ(editor->playList.value().size(), 1);
        ASSERT_NE(m.dialog<PlayListEditorDialog>(), nullptr);
        m.tapInDialog("editorClear");
        m.s.pressDialogButton("sureButton");
        EXPECT_TRUE(editor->playList.value().isEmpty());
        EXPECT_NE(m.dialog<PlayListEditorDialog>(), nullptr) << "only the question closes";
        // An empty list saves as an empty file and is uploaded.
        typeName("Empty");
        m.tapInDialog("editorSave");
        ASSERT_TRUE(saved(m));
        EXPECT_EQ(readAll(localFile("Orvanta_KE51_0001", "Empty.txt")), QByteArray());
        EXPECT_TRUE(m.s.upload.uploads()[0].complete());
        EXPECT_TRUE(m.s.upload.uploads()[0].data.isEmpty());
    }
}

TEST_F(PlayListEditorTest, SelectionKeepsTheTickOrderAndSelectAllTicksInLibraryOrder) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {{"Evening", {"b.mp4,3M,2"}}}, 0,
                  {"a.mp4;12M", "b.mp4;3M", "c.mp4", "d.mp4;1M"});
    m.open();
    auto editor = openEditor(m, 0);
    auto selection = openSelection(m);
    EXPECT_TRUE(m.shown("selectionBack")) << "the edit dialog's variant has back";
    EXPECT_EQ(m.dialogTexts("selectionSize_%1"), QStringList({"12M", "3M", "", "1M"}));

    // By hand: in the order ticked; unticking takes one out; select-all stays clear.
    for (int row : {3, 0, 2, 1}) m.tickInDialog(QStringLiteral("selectionTick_%1").arg(row));
    m.tickInDialog("selectionTick_0");
    turn();
    EXPECT_EQ(selection->selectedListIndex.value(), QList<int>({3, 2, 1}));
    EXPECT_EQ(ticked(m), QList<int>({1, 2, 3}));
    m.tickInDialog("selectionTick_0");
    turn();
    EXPECT_EQ(ticked(m), QList<int>({0, 1, 2, 3}));
    EXPECT_FALSE(selectAllTicked());
    // Select-all, then clearing it, leaves nothing ticked.
    m.tickInDialog("selectAllBox");
    turn();
    EXPECT_TRUE(selectAllTicked());
    EXPECT_EQ(selection->selectedListIndex.value(), QList<int>({0, 1, 2, 3}));
    m.tickInDialog("selectAllBox");
    turn();
    EXPECT_FALSE(selectAllTicked());
    EXPECT_TRUE(ticked(m).isEmpty());

    auto lines = [&] {
        QStringList out;
        for (const PlayListItem& item : editor->playList.value())
            out.append(QStringList{item.fileName, item.size, item.playTimes, item.extra}.join(","));
        return out;
    };
    // Ticked by hand d, c, b, a: appended in that order; b.mp4 is already a row.
    for (int row : {3, 2, 1, 0}) m.tickInDialog(QStringLiteral("selectionTick_%1").arg(row));
    m.tapInDialog("selectionSure");
    turn();
    EXPECT_EQ(m.dialog<VideoSelectionDialog>(), nullptr);
    EXPECT_EQ(lines(), QStringList({"b.mp4,3M,2,", "d.mp4,1M,1,", "c.mp4,,1,", "a.mp4,12M,1,"}));

    // After select-all they come in library order.
    editor->clearAllVideo();
    openSelection(m);
    m.tickInDialog("selectionTick_2");
    m.tickInDialog("selectAllBox");
    m.tapInDialog("selectionSure");
    turn();
    EXPECT_EQ(lines(), QStringList({"a.mp4,12M,1,", "b.mp4,3M,1,", "c.mp4,,1,", "d.mp4,1M,1,"}));
}

// A second opening reads the library again and starts with nothing ticked; "back"
// adds nothing, and a video already in the list changes nothing, "save" included.
TEST_F(PlayListEditorTest, EachSelectionStartsAfreshAndSkipsNamesAlreadyListed) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {{"Evening", {"a.mp4,12M,1"}}}, 0, {"a.mp4;12M"});
    m.open();
    auto editor = openEditor(m, 0);
    const int libraryReads = m.libraryReads();
    openSelection(m);
    m.tickInDialog("selectionTick_0");
    m.tapInDialog("selectionBack");
    EXPECT_NE(m.dialog<PlayListEditorDialog>(), nullptr);
    auto again = openSelection(m);
    EXPECT_EQ(m.libraryReads(), libraryReads + 2);
    EXPECT_TRUE(again->selectedListIndex.value().isEmpty());
    m.tickInDialog("selectionTick_0");
    m.tapInDialog("selectionSure");
    turn();
    EXPECT_EQ(editor->playList.value().size(), 1) << "a file name is in a list at most once";
    EXPECT_FALSE(editor->enableSaveButton.value());
    EXPECT_FALSE(saveHighlighted());
}

TEST_F(PlayListEditorTest, TheAddDialogsSelectionHasNoBackAndALibraryReadFailureOpensNothing) {
    MultiScreen m;
    m.open();
    openAdd(m);
    openSelection(m);
    EXPECT_FALSE(m.shown("selectionBack"));
    Navigator::instance().back();  // like a click outside
    ASSERT_NE(m.dialog<PlayListEditorDialog>(), nullptr);

    m.s.display->addFault(fake::FakeFault::silence(), 0x0B);
    m.tapInDialog("editorAddVideo");
    EXPECT_TRUE(BusyOverlay::isShowing());
    EXPECT_EQ(BusyOverlay::status(), "loading");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("videoListDataAqFailed"); }, 10000));
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_EQ(m.dialog<VideoSelectionDialog>(), nullptr);
    EXPECT_NE(m.dialog<PlayListEditorDialog>(), nullptr);
}

TEST_F(PlayListEditorTest, AFailedUploadKeepsTheDialogAndTheWrittenFile) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {{"Evening", {"a.mp4,12M,1"}}}, 0);
    m.open();
    openEditor(m, 0);
    m.s.upload.refuse();
    m.tapInDialog("editorPlus_0");
    m.tapInDialog("editorSave");
    ASSERT_TRUE(waitUntil([&] { return toasts.has("saveFail"); }, 15000));
    EXPECT_FALSE(toasts.find("saveFail")->success);
    EXPECT_FALSE(toasts.has("saveSuccess"));
    EXPECT_NE(m.dialog<PlayListEditorDialog>(), nullptr);
    EXPECT_EQ(m.dialogTexts("editorName_%1"), QStringList{"a.mp4"});
    EXPECT_EQ(readAll(localFile("Orvanta_KE51_0001", "Evening")), "a.mp4,12M,2," + crlf);
}

// A second save may start while an upload still reads the first file: the first
// upload keeps reading what was saved first, the file then holds the second text.
TEST_F(PlayListEditorTest, SavingAgainReplacesTheFileWithoutTouchingARunningUpload) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {{"Evening", {"a.mp4,12M,1"}}}, 0);
    m.open();
    auto editor = openEditor(m, 0);
    const QString path = localFile("Orvanta_KE51_0001", "Evening");
    m.tapInDialog("editorSave");
    ASSERT_TRUE(QFile::exists(path));
    QFile reading(path);  // as the upload link holds it
    ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
    editor->modifyPlayTimes(0, true);
    editor->saveChanges();
    ASSERT_TRUE(waitUntil([&] { return m.s.upload.uploads().size() == 2; }, 15000));
    EXPECT_EQ(reading.readAll(), "a.mp4,12M,1," + crlf);
    EXPECT_EQ(readAll(path), "a.mp4,12M,2," + crlf);
    QStringList data;
    for (const ReceivedUpload& up : m.s.upload.uploads()) {
        EXPECT_TRUE(up.complete()) << up.problem.toStdString();
        data.append(QString::fromUtf8(up.data));
    }
    data.sort();
    EXPECT_EQ(data, QStringList({"a.mp4,12M,1,\r\n", "a.mp4,12M,2,\r\n"}));
}

TEST_F(PlayListEditorTest, NamesFromTheDisplayThatCannotBeFileNamesAreNotSaved) {
    struct Case {
        QString display;
        QString list;
        QString toast;
    } cases[] = {
        {"Orvanta_KE51_0001", "../escape", "playListNameIllegal"},
        {"Orvanta_KE51_0001", "sub/list", "playListNameIllegal"},
        {"Orvanta_KE51_0001/../../x", "Evening", "saveFail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        toasts.list.clear();
        MultiScreen m(c.display, {{c.list, {"a.mp4,12M,1"}}}, 0);
        m.open();
        openEditor(m, 0);
        m.tapInDialog("editorSave");
        ASSERT_TRUE(waitUntil([&] { return !toasts.list.isEmpty(); }, 10000));
        EXPECT_EQ(toasts.messages(), QStringList{c.toast});
        EXPECT_EQ(m.s.upload.connectionCount(), 0);
        EXPECT_FALSE(QFile::exists(GlobalConfig::playListPath + "/escape"));
        EXPECT_FALSE(QFile::exists(GlobalConfig::appSupportPath + "/x"));
        EXPECT_FALSE(QFile::exists(GlobalConfig::playListPath + "/x"));
    }
}

// A library of hundreds in the selection: only about a screenful of rows exists; a tick
// on a row scrolled to holds when the row goes out of view and is made again.
TEST_F(PlayListEditorTest, ALongSelectionMakesOnlyTheRowsInViewAndKeepsTheirTicks) {
    QStringList videos;
    for (int i = 0; i < 150; ++i) videos << QStringLiteral("v%1.mp4;1M").arg(i);
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {}, 0, videos);
    m.open();
    auto editor = openAdd(m);
    ASSERT_NE(editor, nullptr);
    auto selection = openSelection(m);
    ASSERT_NE(selection, nullptr);
    auto* pool = Navigator::instance().topDialog()->findChild<RowPool*>("selectionRowsScroll");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->rowCount(), 150);
    EXPECT_LE(pool->madeRows(), pool->viewport()->height() / pool->rowWidget(0)->height() + 3);

    ASSERT_NE(pool->showRow(140), nullptr);
    m.tickInDialog("selectionTick_140");
    ASSERT_NE(pool->showRow(3), nullptr);
    EXPECT_EQ(pool->rowWidget(140), nullptr);
    m.tickInDialog("selectionTick_3");
    ASSERT_NE(pool->showRow(140), nullptr);
    turn();
    auto* tick = Navigator::instance().topDialog()->findChild<QCheckBox*>("selectionTick_140");
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->isChecked());
    EXPECT_EQ(selection->selectedListIndex.value(), QList<int>({140, 3}));

    m.tapInDialog("selectionSure");
    turn();
    QStringList names;
    for (const PlayListItem& item : editor->playList.value()) names << item.fileName;
    EXPECT_EQ(names, QStringList({"v140.mp4", "v3.mp4"}));
}

// A click anywhere on a row ticks it and a second one unticks it; the select-all box
// stands straight above the rows' boxes.
TEST_F(PlayListEditorTest, ARowClickTicksItAndTheSelectAllBoxLinesUpWithTheRows) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"), {{"Evening", {"b.mp4,3M,2"}}}, 0, {"a.mp4;12M", "b.mp4;3M"});
    m.open();
    openEditor(m, 0);
    auto selection = openSelection(m);
    ASSERT_NE(selection, nullptr);
    QWidget* top = Navigator::instance().topDialog();
    auto clickRow = [&](int row) {
        auto* line = top->findChild<QWidget*>(QStringLiteral("selectionRow_%1").arg(row));
        ASSERT_NE(line, nullptr);
        auto* name = top->findChild<QWidget*>(QStringLiteral("selectionName_%1").arg(row));
        ASSERT_NE(name, nullptr);
        QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(2, name->height() / 2));  // on the name
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 3, line->height() / 2));  // beside the size
        turn();
    };
    ASSERT_NO_FATAL_FAILURE(clickRow(1));
    EXPECT_TRUE(ticked(m).isEmpty()) << "two clicks: ticked, then unticked";
    auto* line = top->findChild<QWidget*>("selectionRow_1");
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
    turn();
    EXPECT_EQ(ticked(m), QList<int>({1}));
    EXPECT_EQ(selection->selectedListIndex.value(), QList<int>({1}));

    auto boxLeft = [&](const char* name) {
        auto* box = Navigator::instance().topDialog()->findChild<QCheckBox*>(name);
        EXPECT_NE(box, nullptr) << name;
        if (!box) return -1;
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        return box->mapTo(Navigator::instance().topDialog(), indicator.topLeft()).x();
    };
    EXPECT_EQ(boxLeft("selectAllBox"), boxLeft("selectionTick_0"));
}

// The union editor's working values, its checks before a save, the save itself and
// renaming a layout.
#include "union_support.h"

#include <QFileInfo>

using namespace union_test;

namespace {
// Exercises the editor's view model without its dialogs: how typed sizes and assignments change
// the working values, which layouts a save refuses, and what a save or rename does to the files.
// The editor works on its own copy and hands it to the union view model only when a save succeeds,
// so the tests compare editor, open layout and stored file separately. Listeners are told on a
// later turn of the event loop, so checks on notices wait, while values can be read at once.
const QByteArray kSquare =
    "2,2,0,Orvanta_KE51_b,10.0.0.2\n"
    "Orvanta_KE51_a,10.0.0.1,1,1\nOrvanta_KE51_b,10.0.0.2,1,2\n"
    "Orvanta_KE51_c,10.0.0.3,2,1\nOrvanta_KE51_d,10.0.0.4,2,2\n";

class UnionEditorTest : public UnionFixture {
protected:
    // Makes a new union view model as well, so cases run in a loop do not inherit an open layout
    // or working values. Any earlier vm is replaced.
    std::shared_ptr<UnionEditorViewModel> newEditor() {
        vm = makeViewModel();
        return std::make_shared<UnionEditorViewModel>(vm, false);
    }
    // Opens the layout stored as `fileName` and starts editing it.
    std::shared_ptr<UnionEditorViewModel> editStored(const QString& fileName, const QByteArray& text) {
        writeFile(fileName, text);
        vm = makeViewModel();
        // Layouts are listed by file name without the extension: square.txt is looked up as
        // "square".
        const std::optional<UnionDataModel> layout = listed(*vm, QFileInfo(fileName).completeBaseName());
        EXPECT_TRUE(layout);
        // A method that returns a value cannot use the ASSERT macros, so a layout that is not
        // found is reported above and an empty one stands in here to avoid reading an empty
        // optional.
        vm->currentUnionDataModel = layout.value_or(UnionDataModel{});
        vm->masterDevice = vm->currentUnionDataModel.value().host;
        return std::make_shared<UnionEditorViewModel>(vm, true);
    }
    static void fill(UnionEditorViewModel& e, int rows, int columns, const QString& prefix = "Orvanta_KE51_") {
        e.setRowsText(QString::number(rows));
        e.setColumnsText(QString::number(columns));
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                // Has to be repeated for each place, because assign clears the selection.
                e.selectDevice(display(prefix + QString::number(r * 10 + c), QStringLiteral("10.0.%1.%2").arg(r).arg(c)));
                e.assign({r, c});
            }
    }
    // Collects the messages of the failure toasts only, in the order shown; success toasts are
    // left out so that a save's good news does not disturb the comparison.
    QStringList errorKeys() const {
        QStringList keys;
        for (const auto& t : toastLog.list)
            if (!t.success) keys << t.message;
        return keys;
    }

    std::shared_ptr<UnionViewModel> vm;
};
}  // namespace

TEST_F(UnionEditorTest, RowsAndColumnsKeepTheLastNumberRead) {
    struct Case {
        const char* text;
        qint64 rows;        // after the text, starting from 3
        const char* toast;  // "" for none
    };
    // Text that is no number leaves the 3 in place, and only the empty text does so silently. Zero
    // and negative numbers are taken without a toast here and are stopped at the save instead.
    // 9223372036854775807 is the largest qint64, so it is stored and reported as too large;
    // 99999999999999999999 does not fit, so it counts as unreadable and the 3 stays.
    const Case cases[] = {
        {"", 3, ""},
        {"abc", 3, "illegalParm"},
        {"4x", 3, "illegalParm"},
        {" 5 ", 5, ""},
        {"+6", 6, ""},
        {"-2", -2, ""},
        {"0", 0, ""},
        {"9223372036854775807", 9223372036854775807LL, "rowColumnTip"},
        {"99999999999999999999", 3, "illegalParm"},
        {"101", 101, "rowColumnTip"},
        {"100", 100, ""},
    };
    for (const Case& c : cases) {
        auto editor = newEditor();
        editor->setRowsText("3");
        editor->setColumnsText("2");
        // Drops whatever the starting values caused, so that only the text under test is judged.
        toastLog.list.clear();
        editor->setRowsText(c.text);
        EXPECT_EQ(editor->rows, c.rows) << c.text;
        // Joining the keys also catches a repeated toast: two would give two words and fail the
        // comparison.
        EXPECT_EQ(errorKeys().join(" "), QString(c.toast)) << c.text;
    }
}

TEST_F(UnionEditorTest, TheGridIsDrawnOnlyFrom1To100AndSaysWhenTooLarge) {
    auto editor = newEditor();
    int gridNotices = 0;
    editor->addListener(UnionEditorViewModel::rowColumnId, [&] { ++gridNotices; });
    EXPECT_EQ(editor->gridState(), UnionEditorViewModel::GridState::empty);
    editor->setRowsText("2");
    EXPECT_EQ(editor->gridState(), UnionEditorViewModel::GridState::empty) << "no columns yet";
    editor->setColumnsText("100");
    EXPECT_EQ(editor->gridState(), UnionEditorViewModel::GridState::drawn);
    // The state is already right above; the notice that makes the grid redraw comes later and has
    // to be waited for.
    ASSERT_TRUE(waitUntil([&] { return gridNotices > 0; }));
    EXPECT_TRUE(errorKeys().isEmpty());
    editor->setColumnsText("101");
    EXPECT_EQ(editor->gridState(), UnionEditorViewModel::GridState::tooLarge);
    EXPECT_EQ(errorKeys(), QStringList{"rowColumnTip"});
    // Changing the height flag redraws the grid too, and with 101 columns still set that repeats
    // the toast.
    editor->setHeightFlag(true);
    EXPECT_EQ(errorKeys(), (QStringList{"rowColumnTip", "rowColumnTip"})) << "said again at each redraw";
    EXPECT_TRUE(editor->isTop({1, 1}));
}

TEST_F(UnionEditorTest, AssignmentsFollowTheSelectionAndKeepTheirOrder) {
    auto editor = newEditor();
    editor->setRowsText("1");
    editor->setColumnsText("3");
    editor->assign({1, 1});
    EXPECT_TRUE(editor->assignments.isEmpty()) << "nothing selected";
    const DeviceInfo a = display("Orvanta_KE51_a", "10.0.0.1");
    const DeviceInfo b = display("Orvanta_KE51_b", "10.0.0.2");
    editor->selectDevice(a);
    EXPECT_TRUE(editor->isSelected(a));
    editor->assign({1, 2});
    EXPECT_FALSE(editor->selectedDevice) << "each assignment clears the selection";
    // With the selection gone this call changes nothing, so only (1, 2) is assigned.
    editor->assign({1, 3});
    EXPECT_EQ(editor->assignments.size(), 1);
    editor->selectDevice(a);
    editor->assign({1, 1});  // one display at two positions
    editor->selectDevice(b);
    editor->assign({1, 2});  // replaces a, keeps its place
    // The list was a at (1, 2), then a at (1, 1). Replacing the first entry gives b, a: the names
    // follow the order of assignment, not the grid.
    EXPECT_EQ(editor->hostNames(), (QStringList{"Orvanta_KE51_b", "Orvanta_KE51_a"}));
    editor->unassign({1, 3});
    EXPECT_EQ(editor->assignments.size(), 2) << "an empty position stays empty";
    editor->unassign({1, 2});
    EXPECT_EQ(editor->hostNames(), QStringList{"Orvanta_KE51_a"});
    EXPECT_EQ(editor->deviceAt({1, 2}), nullptr);

    // Only a at (1, 1) is left at this point. The next steps make the list a, b, a, so that one
    // name stands at both index 0 and index 2.
    editor->selectDevice(b);
    editor->assign({1, 2});
    editor->selectDevice(a);
    editor->assign({1, 3});
    EXPECT_EQ(editor->hostChoiceName(), "Orvanta_KE51_a") << "the first assignment";
    editor->chooseHost("Orvanta_KE51_b");
    EXPECT_EQ(editor->hostChoice, 1);
    editor->chooseHost("Orvanta_KE51_a");
    EXPECT_EQ(editor->hostChoice, 0) << "the first assignment of that name";
}

TEST_F(UnionEditorTest, SaveChecks) {
    using Prepare = std::function<void(UnionEditorViewModel&)>;
    struct Case {
        const char* what;
        Prepare prepare;
        // The toast key a refused save must give; no value means that the save goes through.
        std::optional<QString> refusal;
    };
    // The cases cover the name, the size, the coverage of the grid and the text of the displays. A
    // comma is allowed in the layout's name, which becomes the file name, but not in a display's
    // name, which is written between commas inside the file.
    const Case cases[] = {
        {"complete 2 x 3", [](UnionEditorViewModel& e) { fill(e, 2, 3); }, std::nullopt},
        {"no name", [](UnionEditorViewModel& e) { fill(e, 1, 1); e.name.clear(); }, "inputScName"},
        {"a name with a slash", [](UnionEditorViewModel& e) { fill(e, 1, 1); e.name = "a/b"; }, "scNameIllegal"},
        {"a name with a backslash", [](UnionEditorViewModel& e) { fill(e, 1, 1); e.name = "a\\b"; }, "scNameIllegal"},
        {"the name .", [](UnionEditorViewModel& e) { fill(e, 1, 1); e.name = "."; }, "scNameIllegal"},
        {"the name ..", [](UnionEditorViewModel& e) { fill(e, 1, 1); e.name = ".."; }, "scNameIllegal"},
        {"a line break in the name", [](UnionEditorViewModel& e) { fill(e, 1, 1); e.name = "a\nb"; }, "scNameIllegal"},
        {"a name with a comma is a file name", [](UnionEditorViewModel& e) { fill(e, 1, 1); e.name = "a,b"; },
         std::nullopt},
        {"no assignment", [](UnionEditorViewModel& e) { e.setRowsText("1"); e.setColumnsText("1"); }, "completeScInfo"},
        {"2 x 3 with five",
         [](UnionEditorViewModel& e) {
             fill(e, 2, 3);
             // Five assignments remain for six places.
             e.unassign({2, 3});
         },
         "completeScInfo"},
        {"0 columns", [](UnionEditorViewModel& e) { fill(e, 1, 1); e.setColumnsText("0"); }, "completeScInfo"},
        {"101 rows", [](UnionEditorViewModel& e) { fill(e, 1, 1); e.setRowsText("101"); }, "rowColumnTip"},
        {"2 x 2 made 1 x 2 with row 2 still assigned",
         [](UnionEditorViewModel& e) {
             // All four assignments survive the smaller size, two of them now outside the grid.
             // Changing the size does not trim them, so the save has to notice.
             fill(e, 2, 2);
             e.setRowsText("1");
         },
         "completeScInfo"},
        {"2 x 1 made 1 x 2: two assignments, one outside",
         [](UnionEditorViewModel& e) {
             // The count alone would pass here, two assignments for 1 x 2 = 2 places, but (2, 1)
             // lies outside and (1, 2) is empty. Each position has to be checked.
             fill(e, 2, 1);
             e.setRowsText("1");
             e.setColumnsText("2");
         },
         "completeScInfo"},
        {"rows that wrap to 1 in 32 bits",
         [](UnionEditorViewModel& e) {
             fill(e, 1, 1);
             // -4294967295 is 1 - 2^32, so its low 32 bits are 1. Narrowed to 32 bits it would
             // look like a complete 1 x 1 layout; kept as 64 bits it is below 1 and refused.
             e.setRowsText("-4294967295");
         },
         "completeScInfo"},
        {"a display name with a comma",
         [](UnionEditorViewModel& e) {
             fill(e, 1, 1);
             // Takes the place of the display that fill put at (1, 1), so the layout is complete
             // and only the display's text can cause the refusal.
             e.selectDevice(display("a,b", "10.0.0.1"));
             e.assign({1, 1});
         },
         "scDeviceIllegal"},
        {"an address with a line break",
         [](UnionEditorViewModel& e) {
             fill(e, 1, 1);
             // The file holds one display per line, so a line break in the address would split
             // this entry into two lines.
             e.selectDevice(display("a", "10.0.0.1\n2,2,1,1"));
             e.assign({1, 1});
         },
         "scDeviceIllegal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = newEditor();
        // Set before prepare runs, so that a case can clear or replace the name.
        editor->name = "hall";
        c.prepare(*editor);
        // Preparing can raise toasts of its own: typing 101 rows already gives rowColumnTip.
        toastLog.list.clear();
        EXPECT_EQ(editor->saveRefusal(), c.refusal);
        EXPECT_EQ(editor->checkSave(), !c.refusal);
        // Read after both checks and before save. Exactly one toast shows that saveRefusal only
        // returns the reason while checkSave also tells the user.
        EXPECT_EQ(errorKeys(), c.refusal ? QStringList{*c.refusal} : QStringList{});
        EXPECT_EQ(editor->save(), !c.refusal);
        EXPECT_EQ(exists(UnionLayoutFile::fileNameOf(editor->name)), !c.refusal && !editor->name.contains('/'));
        // Most cases use the name "hall"; a file left by one would make the next look saved.
        QDir(folder()).removeRecursively();
    }
}

TEST_F(UnionEditorTest, SavingWritesTheLayoutAndOpensIt) {
    auto editor = newEditor();
    editor->name = "hall";
    editor->setRowsText("1");
    editor->setColumnsText("2");
    editor->setHeightFlag(true);
    editor->selectDevice(display("Orvanta_KE51_a", "10.0.0.1"));
    // Column 2 is assigned before column 1, and the file below keeps that order. The host is the
    // second assignment, so the first line cannot be right merely by taking the default choice.
    editor->assign({1, 2});
    editor->selectDevice(display("Orvanta_KE51_b", "10.0.0.2"));
    editor->assign({1, 1});
    editor->chooseHost("Orvanta_KE51_b");
    int opened = 0;
    vm->addListener(UnionViewModel::currentUnionDataModelId, [&] { ++opened; });
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(readFile("hall.txt"),
              "1,2,1,Orvanta_KE51_b,10.0.0.2\nOrvanta_KE51_a,10.0.0.1,1,2\nOrvanta_KE51_b,10.0.0.2,1,1\n");
    EXPECT_EQ(vm->currentUnionDataModel.value().name, "hall");
    EXPECT_EQ(vm->currentUnionDataModel.value().path, pathOf("hall.txt"));
    EXPECT_EQ(vm->masterDevice->wifiName, "Orvanta_KE51_b");
    EXPECT_TRUE(listed(*vm, "hall"));
    EXPECT_EQ(opened, 0) << "notified on the next turn";
    ASSERT_TRUE(waitUntil([&] { return opened > 0; }));
    EXPECT_FALSE(vm->deviceRunning.value()) << "the run state is not read again";
    EXPECT_TRUE(DeviceManager::instance().deviceMap.isEmpty());
}

// The stored line "2,2,0" must come back as 2 rows, 2 columns and no height flag, and the four
// display lines as the assignments in the same order.
TEST_F(UnionEditorTest, EditingStartsFromTheOpenLayout) {
    auto editor = editStored("square.txt", kSquare);
    EXPECT_EQ(editor->name, "square");
    EXPECT_EQ(editor->rows, 2);
    EXPECT_EQ(editor->columns, 2);
    EXPECT_FALSE(editor->heightFlag);
    EXPECT_EQ(editor->assignments, vm->currentUnionDataModel.value().cells);
    EXPECT_EQ(editor->hostChoiceName(), "Orvanta_KE51_a") << "the first assignment, not the stored host";
    // Changes the working copy only: the open layout keeps its four cells and the file its bytes.
    editor->unassign({1, 1});
    editor->setRowsText("7");
    EXPECT_EQ(vm->currentUnionDataModel.value().cells.size(), 4) << "the open layout changes only by a save";
    EXPECT_EQ(readFile("square.txt"), kSquare);
}

TEST_F(UnionEditorTest, ARenameWritesTheNewFileBeforeItDeletesTheOldOne) {
    struct Case {
        const char* what;
        QString newName;
        QStringList otherFiles;  // besides square.txt
        QStringList kept;        // files there afterwards
        QStringList gone;
        bool saved;
    };
    // The old file may go only after the new one is written, so the last case, where writing
    // fails, must still find square.txt. An entry ending in a slash is made as a folder: one named
    // blocked.txt cannot be opened as a file, which forces the failure.
    const Case cases[] = {
        {"same name: rewritten, not deleted", "square", {}, {"square.txt"}, {}, true},
        {"new name", "plaza", {}, {"plaza.txt"}, {"square.txt"}, true},
        {"the name of another layout: it is replaced", "other", {"other.txt"}, {"other.txt"}, {"square.txt"}, true},
        {"the new file cannot be written: the old one stays", "blocked", {"blocked.txt/"}, {"square.txt"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        for (const QString& f : c.otherFiles) {
            if (f.endsWith('/')) ASSERT_TRUE(QDir().mkpath(pathOf(f)));
            else writeFile(f, "1,1,0,X,1\nX,1,1,1\n");
        }
        auto editor = editStored("square.txt", kSquare);
        const UnionDataModel before = vm->currentUnionDataModel.value();
        editor->name = c.newName;
        // Another host than the stored one makes the rewrite visible even when the name stays the
        // same.
        editor->chooseHost("Orvanta_KE51_d");
        toastLog.list.clear();
        EXPECT_EQ(editor->save(), c.saved);
        for (const QString& f : c.kept) EXPECT_TRUE(exists(f)) << f.toStdString();
        for (const QString& f : c.gone) EXPECT_FALSE(exists(f)) << f.toStdString();
        if (c.saved) {
            // The replacement is done on a copy, since it changes the array it is called on. Only
            // the host line differs; the display lines keep their content and order.
            EXPECT_EQ(readFile(c.newName + ".txt"), QByteArray(kSquare).replace("2,2,0,Orvanta_KE51_b,10.0.0.2",
                                                                               "2,2,0,Orvanta_KE51_d,10.0.0.4"));
            EXPECT_EQ(vm->currentUnionDataModel.value().name, c.newName);
            EXPECT_EQ(vm->masterDevice->wifiName, "Orvanta_KE51_d");
            // Square may still be listed only in the case that keeps that name.
            EXPECT_FALSE(listed(*vm, "square") && c.newName != "square");
        } else {
            EXPECT_EQ(errorKeys(), QStringList{"saveFail"});
            EXPECT_EQ(readFile("square.txt"), kSquare);
            // A failed save must leave the open layout as it was, with its old name and host.
            EXPECT_EQ(vm->currentUnionDataModel.value(), before);
        }
    }
}

TEST_F(UnionEditorTest, ARenameKeepsTheFileWhenTheNewNameIsTheSameFile) {
    writeFile("square.txt", kSquare);
    // Another name of the same file, as on a file system that ignores case.
    ASSERT_TRUE(QFile::link(pathOf("square.txt"), pathOf("alias.txt")));
    // Opens the layout through the link, so the former path and the new one, square.txt, lead to
    // the same file. Deleting the former path after the write would, where case is ignored, delete
    // the layout just saved.
    auto editor = editStored("alias.txt", kSquare);
    editor->name = "square";
    ASSERT_TRUE(editor->save());
    EXPECT_TRUE(exists("square.txt"));
    EXPECT_TRUE(exists("alias.txt")) << "the former file was the file just written";
}

TEST_F(UnionEditorTest, ASearchThatFindsNothingEmptiesTheListButNotTheFile) {
    GlobalConfig::netDeviceList = {display("Orvanta_KE51_old", "10.0.0.9")};
    // The same display is put in memory and in the file, so that the two can be seen to part after
    // an empty answer.
    ASSERT_TRUE(ZyrFileUtil::saveStringContentToLocal("Orvanta_KE51_old,10.0.0.9\n", "NetDeviceList.txt",
                                                      GlobalConfig::netDevicePath).ok);
    auto editor = newEditor();
    UnionModel::SearchDone answer;
    vm->model().searcher = [&](UnionModel::SearchDone done) { answer = std::move(done); };
    int searchingNotices = 0;
    editor->addListener(UnionEditorViewModel::searchingId, [&] { ++searchingNotices; });
    editor->searchNetDevice();
    ASSERT_TRUE(answer);
    // Ends the search with no displays found. The list in memory is emptied, while the stored file
    // keeps its last entry.
    answer({});
    EXPECT_FALSE(editor->searching);
    EXPECT_TRUE(GlobalConfig::netDeviceList.isEmpty());
    EXPECT_EQ(ZyrFileUtil::readContent(GlobalConfig::netDevicePath + "/NetDeviceList.txt"), "Orvanta_KE51_old,10.0.0.9\n");
    // The event loop is not run between the start of the search and its answer, so two notices
    // also show that the changes are not merged into one.
    ASSERT_TRUE(waitUntil([&] { return searchingNotices >= 2; })) << "the control shows the search and its end";
}

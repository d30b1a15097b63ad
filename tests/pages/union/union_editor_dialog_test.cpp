// The union editor as a user works it: typing, clicking the list and the grid, the
// host choice and the ways the dialogs close.
#include "common/view/widget/drop_down_picker.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/ring_spinner.h"
#include "union_support.h"
#include "union_ui_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace union_test;

namespace {
// Works the editor through mouse and key events. Each test starts with two known displays, a in
// list row 0 and b in row 1, and a view model made after they are set.
class UnionEditorDialogTest : public UnionFixture {
protected:
    void SetUp() override {
        UnionFixture::SetUp();
        GlobalConfig::netDeviceList = {display("Orvanta_KE51_a", "10.0.0.1"), display("Orvanta_KE51_b", "10.0.0.2")};
        vm = makeViewModel();
    }
    // The dialog on top: the editor at first, the host choice once a complete layout was saved.
    // Helpers that go through it therefore act on whichever of the two is open.
    QWidget* dialog() const { return Navigator::instance().topDialog(); }
    // Replaces the field's text key by key, so the editor also sees the values in between: "100"
    // passes through "1" and "10". Selecting the old text first makes the first key overwrite it.
    void type(const char* field, const QString& text) {
        auto* edit = dialog()->findChild<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->selectAll();
        QTest::keyClicks(edit, text);
        turn();
    }
    // Returns the first widget of that name that isn't hidden inside the top dialog, or null.
    // Hidden widgets with the same name are passed over.
    template <class W>
    W* find(const char* name) const {
        for (W* w : dialog()->findChildren<W*>(name))
            if (w->isVisibleTo(dialog())) return w;
        return nullptr;
    }
    // Opens the editor for a new 1 x 2 layout "hall" with a at (1, 1) and b at (1, 2).
    void fillNewLayout() {
        // Each display takes two clicks, its row in the list and then its place, because placing
        // it uses up the selection. The editor is left open and unsaved.
        vm->addOrEditUnionData();
        ASSERT_NE(dialog(), nullptr);
        ASSERT_NO_FATAL_FAILURE(type("unionNameField", "hall"));
        ASSERT_NO_FATAL_FAILURE(type("unionRowsField", "1"));
        ASSERT_NO_FATAL_FAILURE(type("unionColumnsField", "2"));
        ASSERT_NO_FATAL_FAILURE(clickDeviceRow(dialog(), 0));
        ASSERT_NO_FATAL_FAILURE(clickPlace(dialog(), {1, 1}));
        ASSERT_NO_FATAL_FAILURE(clickDeviceRow(dialog(), 1));
        ASSERT_NO_FATAL_FAILURE(clickPlace(dialog(), {1, 2}));
    }
    // With every place filled this opens the host choice as a second dialog; with an empty place
    // it shows a toast and the editor stays.
    void pressSave() {
        auto* save = find<TapArea>("unionEditorSave");
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        turn();
    }

    std::shared_ptr<UnionViewModel> vm;
};
}  // namespace

TEST_F(UnionEditorDialogTest, ALayoutIsBuiltByClicksAndSavedWithTheChosenHost) {
    ASSERT_NO_FATAL_FAILURE(fillNewLayout());
    EXPECT_EQ(find<QLabel>("unionEditorTitle")->text(), "asc");
    // A right click empties a place; a click without a selection does nothing.
    ASSERT_NO_FATAL_FAILURE(clickPlace(dialog(), {1, 2}, Qt::RightButton));
    // The right click above took b out, and its selection was used up when it was placed, so this
    // click leaves (1, 2) empty. Saving must then be refused with one dialog still open.
    ASSERT_NO_FATAL_FAILURE(clickPlace(dialog(), {1, 2}));
    ASSERT_NO_FATAL_FAILURE(pressSave());
    EXPECT_TRUE(toasted("completeScInfo"));
    EXPECT_EQ(Navigator::instance().dialogCount(), 1);
    ASSERT_NO_FATAL_FAILURE(clickDeviceRow(dialog(), 1));
    ASSERT_NO_FATAL_FAILURE(clickPlace(dialog(), {1, 2}));

    // Kept for a pointer comparison at the end, after the dialog has closed.
    QWidget* editorBox = dialog();
    ASSERT_NO_FATAL_FAILURE(pressSave());
    ASSERT_EQ(Navigator::instance().dialogCount(), 2);
    auto* picker = find<DropDownPicker>("hostPicker");
    ASSERT_NE(picker, nullptr);
    // The choice opens on a, the display at (1, 1), so picking b below is a real change.
    EXPECT_EQ(picker->label(), "Orvanta_KE51_a");
    EXPECT_EQ(picker->items(), (QStringList{"Orvanta_KE51_a", "Orvanta_KE51_b"}));
    // Triggers the entry directly, without popping the menu up. Picking changes the label; the
    // file is written by the "hostSure" button.
    picker->menu()->actions()[1]->trigger();
    turn();
    EXPECT_EQ(find<DropDownPicker>("hostPicker")->label(), "Orvanta_KE51_b");
    EXPECT_FALSE(exists("hall.txt"));
    find<QPushButton>("hostSure")->click();
    turn();
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    EXPECT_NE(dialog(), editorBox);
    // The host chosen goes into the first line with its address, while the cells keep their own
    // displays. The 0 is the height flag, whose box was not touched.
    EXPECT_EQ(readFile("hall.txt"),
              "1,2,0,Orvanta_KE51_b,10.0.0.2\nOrvanta_KE51_a,10.0.0.1,1,1\nOrvanta_KE51_b,10.0.0.2,1,2\n");
    EXPECT_EQ(vm->currentUnionDataModel.value().name, "hall");
    EXPECT_EQ(vm->masterDevice->wifiName, "Orvanta_KE51_b");
}

TEST_F(UnionEditorDialogTest, ClosingTheHostChoiceClosesTheEditorWithoutSaving) {
    // Each way gets the host choice's widget. The tap goes to its parent near the corner, outside
    // the box, and Escape goes to whatever has the focus, as a real key press would.
    const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
        {"cancel", [](QWidget* host) { host->findChild<QPushButton*>("hostCancel")->click(); }},
        {"a tap outside", [](QWidget* host) { QTest::mouseClick(host->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3)); }},
        {"Escape", [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    };
    // Every round needs the state the round before had to leave: no dialog open, no file and no
    // current layout.
    for (const auto& [what, close] : ways) {
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(fillNewLayout());
        ASSERT_NO_FATAL_FAILURE(pressSave());
        ASSERT_EQ(Navigator::instance().dialogCount(), 2);
        // The top dialog is the host choice here; closing it has to take the editor below with it,
        // from two dialogs to none.
        close(dialog());
        turn();
        EXPECT_EQ(Navigator::instance().dialogCount(), 0);
        EXPECT_FALSE(exists("hall.txt"));
        EXPECT_FALSE(vm->currentUnionDataModel.value().host);
    }
}

TEST_F(UnionEditorDialogTest, EditingShowsTheOpenLayoutAndCloseKeepsIt) {
    const QByteArray square = "1,2,1,Orvanta_KE51_b,10.0.0.2\nOrvanta_KE51_a,10.0.0.1,1,1\nOrvanta_KE51_b,10.0.0.2,1,2\n";
    writeFile("square.txt", square);
    // Made anew because the model from SetUp was created before square.txt was written.
    vm = makeViewModel();
    vm->currentUnionDataModel = *listed(*vm, "square");
    // Puts entries into the menu first, so that finding it empty afterwards proves the editor
    // closed it.
    vm->showSetMaskMenu(1, 2, 3);
    vm->addOrEditUnionData(true);
    EXPECT_TRUE(vm->menuEntries.isEmpty()) << "opening the editor closes the menus";
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(find<QLabel>("unionEditorTitle")->text(), "editUnionScreen") << "not \"add\"";
    EXPECT_EQ(find<QLineEdit>("unionNameField")->text(), "square");
    EXPECT_EQ(find<QLineEdit>("unionRowsField")->text(), "1");
    EXPECT_EQ(find<QLineEdit>("unionColumnsField")->text(), "2");
    EXPECT_TRUE(find<QCheckBox>("unionHeightBox")->isChecked());
    // Two changes that must be lost on closing: a is taken out of (1, 1) and the height flag is
    // switched off.
    ASSERT_NO_FATAL_FAILURE(clickPlace(dialog(), {1, 1}, Qt::RightButton));
    find<QCheckBox>("unionHeightBox")->click();
    turn();
    QTest::mouseClick(find<TapArea>("unionEditorClose"), Qt::LeftButton);
    turn();
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    // Neither the file nor the open layout may show the edits, so the editor must not work on the
    // view model's own cells.
    EXPECT_EQ(readFile("square.txt"), square);
    EXPECT_EQ(vm->currentUnionDataModel.value().cells.size(), 2);
    EXPECT_TRUE(vm->currentUnionDataModel.value().heightFlag);
}

// Checks both ends of the allowed range, and that one missing number draws no grid without
// complaining.
TEST_F(UnionEditorDialogTest, TheGridIsDrawnFrom1To100) {
    vm->addOrEditUnionData();
    ASSERT_NO_FATAL_FAILURE(type("unionRowsField", "2"));
    EXPECT_EQ(editorGrid(dialog()), nullptr) << "no columns yet";
    ASSERT_NO_FATAL_FAILURE(type("unionColumnsField", "100"));
    ASSERT_NO_FATAL_FAILURE(type("unionRowsField", "100"));
    UnionEditorGrid* grid = editorGrid(dialog());
    ASSERT_NE(grid, nullptr);
    // The grid widget takes the full size of a 100 x 100 canvas.
    EXPECT_EQ(grid->size(), grid->gridGeometry().canvas(100, 100).toSize());
    EXPECT_TRUE(toastLog.list.isEmpty());
    // While "101" is typed, "1" and "10" are still valid, so it is the last key that removes the
    // grid and brings the toast. The empty toast list just before shows that 100 passed without
    // one.
    ASSERT_NO_FATAL_FAILURE(type("unionRowsField", "101"));
    EXPECT_EQ(editorGrid(dialog()), nullptr);
    EXPECT_NE(find<QWidget>("unionGridEmpty"), nullptr);
    EXPECT_TRUE(toasted("rowColumnTip"));
}

TEST_F(UnionEditorDialogTest, TheSearchControlShowsARingWhileItSearches) {
    UnionModel::SearchDone answer;
    // Replaces the search by one that keeps the callback, so the test decides how long the search
    // lasts and can look at the ring in the meantime.
    vm->model().searcher = [&](UnionModel::SearchDone done) { answer = std::move(done); };
    vm->addOrEditUnionData();
    QTest::mouseClick(find<TapArea>("unionSearchButton"), Qt::LeftButton);
    turn();
    EXPECT_NE(find<RingSpinner>("unionSearchRing"), nullptr);
    ASSERT_TRUE(answer);
    answer({display("Orvanta_KE51_new", "10.0.0.7")});
    turn();
    EXPECT_EQ(find<RingSpinner>("unionSearchRing"), nullptr);
    EXPECT_NE(find<QWidget>("unionSearchText"), nullptr);
    ASSERT_NO_FATAL_FAILURE(clickDeviceRow(dialog(), 0));
    QList<TapArea*> rows;
    // One row is expected although SetUp gave two displays: the search result replaces the list
    // and isn't added to it.
    for (TapArea* row : dialog()->findChildren<TapArea*>("unionDeviceRow"))
        if (row->isVisibleTo(dialog())) rows << row;
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first()->property("selected").toBool());
}

TEST_F(UnionEditorDialogTest, ASelectionKeepsTheListWhereItWasScrolledTo) {
    GlobalConfig::netDeviceList.clear();
    // Numbers are padded to two digits, s00 to s39, so every row has its own name to be recognised
    // by.
    for (int i = 0; i < 40; ++i)
        GlobalConfig::netDeviceList << display(QString("Orvanta_KE51_s%1").arg(i, 2, 10, QChar('0')), "10.0.1.1");
    vm->addOrEditUnionData();
    auto* list = find<QScrollArea>("unionDeviceList");
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list is longer than its pane";
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    // At 0 the check below would pass even if the list jumped back to its top.
    ASSERT_GT(scrolled, 0);

    // The row in the middle of what is shown.
    QList<TapArea*> rows;
    for (TapArea* row : list->findChildren<TapArea*>("unionDeviceRow")) rows << row;
    const QPoint middle = list->viewport()->rect().center();
    TapArea* picked = nullptr;
    // Maps the centre of the visible part into each row's own coordinates. A row 40 high is taken
    // for y from -2 to 42; the 2 extra pixels are there for a centre that falls between two rows.
    for (TapArea* row : rows) {
        const QPoint at = row->mapFromGlobal(list->viewport()->mapToGlobal(middle));
        if (std::abs(at.y() - row->height() / 2) <= row->height() / 2 + 2) picked = row;
    }
    ASSERT_NE(picked, nullptr) << "rows: " << rows.size();
    // Read before the click; the rows are looked up again afterwards and recognised by this name.
    const QString name = picked->findChild<QLabel*>("unionDeviceName")->text();
    QTest::mouseClick(picked, Qt::LeftButton);
    turn();

    // The same scroll area must survive the selection, since a rebuilt one would start at the top.
    EXPECT_EQ(find<QScrollArea>("unionDeviceList"), list);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    // Exactly the clicked row may carry the selection, both as a property and in its text colour.
    for (TapArea* row : list->findChildren<TapArea*>("unionDeviceRow")) {
        const QLabel* text = row->findChild<QLabel*>("unionDeviceName");
        const bool isPicked = text->text() == name;
        SCOPED_TRACE(text->text().toStdString());
        EXPECT_EQ(row->property("selected").toBool(), isPicked);
        EXPECT_EQ(text->palette().color(QPalette::WindowText), isPicked ? Theme::Color::unionFront : Theme::Color::text);
    }
}

TEST_F(UnionEditorDialogTest, AfterTheAddressUpdateTheListOffersTheNewAddresses) {
    writeFile("hall.txt", "1,2,0,Orvanta_KE51_a,10.0.0.1\nOrvanta_KE51_a,10.0.0.1,1,1\nOrvanta_KE51_b,10.0.0.2,1,2\n");
    // Reads the layouts again, because hall.txt was written after SetUp made the view model.
    vm->_readLocalUnionData();
    vm->currentUnionDataModel = *listed(*vm, "hall");
    vm->masterDevice = vm->currentUnionDataModel.value().host;
    // b answers elsewhere, where the program knows it.
    ASSERT_TRUE(KnownDisplays::save({display("Orvanta_KE51_b", "10.0.0.12")}).ok);
    UnionModel::SearchDone answer;
    // Holds the search open so that its answer can be given by hand below.
    vm->model().searcher = [&](UnionModel::SearchDone done) { answer = std::move(done); };
    vm->updateDeviceIp();
    ASSERT_TRUE(answer);
    answer({display("Orvanta_KE51_a", "10.0.0.1"), display("Orvanta_KE51_b", "10.0.0.12")});
    ASSERT_TRUE(waitUntil([&] { return !vm->isUpdatingIp.value(); }));
    ASSERT_TRUE(toasted("updateSuccess", true));

    // The two swap places: each is written with the address found last.
    vm->addOrEditUnionData(true);
    // Row 1 is b, which goes to a's place; row 0 is a, which goes to b's. Placing a display on a
    // filled place replaces the one there.
    ASSERT_NO_FATAL_FAILURE(clickDeviceRow(dialog(), 1));
    ASSERT_NO_FATAL_FAILURE(clickPlace(dialog(), {1, 1}));
    ASSERT_NO_FATAL_FAILURE(clickDeviceRow(dialog(), 0));
    ASSERT_NO_FATAL_FAILURE(clickPlace(dialog(), {1, 2}));
    ASSERT_NO_FATAL_FAILURE(pressSave());
    ASSERT_EQ(Navigator::instance().dialogCount(), 2);
    // The host is accepted as the choice opened: b, now at (1, 1), although a was the host before.
    find<QPushButton>("hostSure")->click();
    turn();
    EXPECT_EQ(readFile("hall.txt"),
              "1,2,0,Orvanta_KE51_b,10.0.0.12\nOrvanta_KE51_b,10.0.0.12,1,1\nOrvanta_KE51_a,10.0.0.1,1,2\n");
    EXPECT_EQ(ZyrFileUtil::readContent(KnownDisplays::path()), "Orvanta_KE51_b,10.0.0.12\n")
        << "the known-displays file is not changed";
}

// The union page as a user works it: the list of layouts, the main view and its way
// back, the circles that open a display's own page, the menus under their buttons,
// the background entries, the address-update button and the tutorial.
#include "common/mvvm/global_state_manager.h"
#include "common/view/http_test_server.h"
#include "common/view/widget/ring_spinner.h"
#include "pages/paramsConfig/params_config_page.h"
#include "pages/playList/play_list_controls.h"
#include "pages/playList/play_list_page.h"
#include "common/view/theme/theme.h"
#include "pages/union/union_list_view.h"
#include "pages/union/union_menus.h"
#include "pages/union/union_page.h"
#include "pages/union/union_page_grid.h"
#include "platform/mpv_media_player.h"
#include "union_page_support.h"
#include "utils/screen_util.h"
#include "widget/video/video_play.h"

#include <QFile>
#include <QLabel>
#include <QScrollArea>

using namespace union_test;

namespace {
// Besides unionKeys(), the keys whose texts these tests look for. The tests compare a shown text
// with its key, so the title reads "scs" and the failure text "guideVideoLoadFailed", independent
// of any real translation.
const QStringList kPageKeys{"scs",         "ipTip",        "name",          "ranks",      "operate",     "edit",
                            "uploadVideo", "clearVideos",  "deleteVideo",   "setBg",      "screenCorrect", "mask",
                            "updateIp",    "tutorial",     "cutUpload",     "openPureWhite", "closePureWhite",
                            "oneKeyReset", "ucp",          "dcp",           "maskSetting", "closeMask",
                            "deleteVideoByIndex", "clearVideosSure2", "guideVideoLoadFailed"};

// Finds what the user sees by object name or type. Controls are looked up below the page, but
// menus below the host, because a menu box is a direct child of the window and not of the page
// that opened it.
class UnionPageTest : public UnionPageFixture {
protected:
    // No page is made here. Each test calls showPage() itself, so it can first store layout files,
    // stop a display or save known addresses that the new page should meet.
    void SetUp() override {
        UnionPageFixture::SetUp();
        loadKeyTable(unionKeys() + kPageKeys);
    }
    // A layout file of `cells`, one row, hosted by the first, under `name`.
    void storeRow(const QString& name, const QList<const LoopDisplay*>& cells) {
        // An ASSERT in a helper only leaves that helper, which is why callers wrap these calls in
        // ASSERT_NO_FATAL_FAILURE; otherwise the test would go on with a layout that was not
        // stored or opened.
        UnionDataModel layout = rowLayout(cells, name);
        const UnionLayoutFile::Composed composed = UnionLayoutFile::compose(layout);
        ASSERT_TRUE(composed.ok());
        writeFile(name + ".txt", composed.text.toUtf8());
    }
    // Shows the main view of `layout` as the list's open icon does.
    void openLayout(const UnionDataModel& layout) {
        // The layout has to be accepted before the page type changes, so that the main view comes
        // up with this layout's cells.
        ASSERT_TRUE(vm->setCurrentUnionDataModel(layout));
        vm->setUnionPageType(UnionPageType::main);
        turn();
    }

    // The first widget of that name and type that is not hidden inside the page, or null.
    // Visibility is checked because a view that was left can stay in the tree for a while, and
    // because names such as "backArrow" or "unionListRow" may occur more than once.
    template <class W = QWidget>
    W* shown(const QString& name) const {
        for (W* w : page->findChildren<W*>(name))
            if (w->isVisibleTo(page)) return w;
        return nullptr;
    }
    // The name is built from the button's key, so control("mask") finds "unionMain_mask". The
    // result is not kept across a turn() where the view may be rebuilt; tests ask again instead.
    TapArea* control(const QString& key) const { return shown<TapArea>("unionMain_" + key); }
    UnionPageGrid* grid() const {
        for (UnionPageGrid* g : page->findChildren<UnionPageGrid*>())
            if (g->isVisibleTo(page)) return g;
        return nullptr;
    }
    // A tap on the circle of `position`: on its gear, or beside its middle.
    void tapCircle(const UnionPosition& position, bool gear) {
        // The grid is looked up at each tap, as leaving the main view and coming back may put
        // another one in its place.
        UnionPageGrid* g = grid();
        ASSERT_NE(g, nullptr);
        const UnionCell* cell = nullptr;
        for (const UnionCell& c : g->drawOrder())
            if (c.position == position) cell = &c;
        ASSERT_NE(cell, nullptr);
        const QRectF circle = g->gridGeometry().circle(position);
        // The offset stays inside the circle and off its middle: in a circle 100 wide, whose
        // centre is at 50, the tap lands at 20, since 0.3 of the width is less than the radius.
        const QPointF at = gear ? g->gearRect(*cell).center() : circle.center() - QPointF(circle.width() * 0.3, 0);
        // The click goes to the grid itself, which decides from the point which circle, or which
        // gear, was meant.
        QTest::mouseClick(g, Qt::LeftButton, {}, at.toPoint());
        turn();
    }
    // The open menus' boxes in the window.
    QList<QWidget*> openMenus() const {
        // The underscore in the prefix matters: it keeps out names that start with
        // "unionMenuEntry_". Only direct children are searched, so a menu counts once, whatever it
        // contains.
        QList<QWidget*> open;
        for (QWidget* w : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->objectName().startsWith("unionMenu_") && w->isVisible()) open << w;
        return open;
    }
    // The texts of a menu from top to bottom. The labels are sorted by their place on the screen
    // because findChildren returns them in tree order, which says nothing about where they are
    // drawn.
    QStringList entriesOf(QWidget* menu) const {
        QList<QLabel*> labels;
        for (QLabel* l : menu->findChildren<QLabel*>())
            if (l->objectName().startsWith("unionMenuEntry_")) labels << l;
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        QStringList texts;
        for (QLabel* l : labels) texts << l->text();
        return texts;
    }
};
}  // namespace

// Covers the list without layouts, then with two, then the way into the main view and back, and
// last the question that a delete tap brings up.
TEST_F(UnionPageTest, TheListOpensALayoutAndTheMainViewLeadsBack) {
    showPage();
    ASSERT_NE(shown("unionAddButton"), nullptr);
    ASSERT_NE(shown("unionListHeader"), nullptr);
    EXPECT_EQ(shown("unionListRow"), nullptr) << "no stored layout: the add button and the header only";

    LoopDisplay& a = addDisplay("Orvanta_KE51_la", "127.0.0.71");
    LoopDisplay& b = addDisplay("Orvanta_KE51_lb", "127.0.0.72");
    ASSERT_NO_FATAL_FAILURE(storeRow("hall", {&a, &b}));
    ASSERT_NO_FATAL_FAILURE(storeRow("an exhibition hall with a long name", {&b}));
    showPage();
    QList<QWidget*> rows;
    for (QWidget* r : page->findChildren<QWidget*>("unionListRow")) rows << r;
    // The rows are siblings, so y() within their parent is enough to order them. The numbers are
    // then checked against the place on the screen, 1 for the top row.
    std::sort(rows.begin(), rows.end(), [](QWidget* x, QWidget* y) { return x->y() < y->y(); });
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < rows.size(); ++i) {
        const QString name = rows[i]->property("layoutName").toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(rows[i]->findChild<QLabel*>("unionListNumber")->text(), QString::number(i + 1));
        auto* shownName = rows[i]->findChild<QLabel*>("unionListName");
        // The name width is in design units and the font metrics are in pixels, hence the scaling
        // through ScreenUtil::w before the comparison.
        EXPECT_LE(shownName->fontMetrics().horizontalAdvance(shownName->text()), ScreenUtil::w(UnionListView::nameWidth));
        // Compares two truths: "hall" has to be shown unchanged, and the long name has to differ
        // from the stored one, which proves that it was shortened to fit.
        EXPECT_EQ(shownName->text() == name, name == "hall") << "only the long name is cut";
        EXPECT_EQ(rows[i]->findChild<QLabel*>("unionListSize")->text(), name == "hall" ? "1x2" : "1x1");
    }
    // The test does not rely on which of the two layouts is listed first; it picks the row by its
    // layout name.
    QWidget* hall = rows[0]->property("layoutName") == "hall" ? rows[0] : rows[1];

    click(hall->findChild<TapArea*>("unionListOpen"));
    EXPECT_EQ(vm->unionPageType.value(), UnionPageType::main);
    turn();
    ASSERT_NE(shown("unionMainView"), nullptr);
    EXPECT_EQ(shown<QLabel>("unionMainTitle")->text(), "scs");
    EXPECT_EQ(shown<QLabel>("unionIpTip")->text(), "ipTip");
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(grid()->drawOrder().size(), 2);
    click(shown<TapArea>("backArrow"));
    turn();
    EXPECT_NE(shown("unionListView"), nullptr);

    // Takes the delete icon of the first visible row. The tap only asks, so the test ends with the
    // question open and no layout removed.
    click(shown<TapArea>("unionListDelete"));
    QWidget* question = Navigator::instance().topDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>("dialogTitle")->text(), "delete");
}

// Positions count from 1 as row and column, so {1, 2} is b and {1, 1} is a. Using a different
// display for each tap shows that the page opened belongs to the tapped cell and not just to the
// host.
TEST_F(UnionPageTest, ACircleOpensItsDisplaysPlayListAndItsGearTheParameters) {
    LoopDisplay& a = addDisplay("Orvanta_KE51_ga", "127.0.0.73");
    LoopDisplay& b = addDisplay("Orvanta_KE51_gb", "127.0.0.74");
    showPage();
    ASSERT_NO_FATAL_FAILURE(openLayout(rowLayout({&a, &b})));

    ASSERT_NO_FATAL_FAILURE(tapCircle({1, 2}, false));
    // A QPointer, since the page is deleted some time after the back arrow is pressed; it turns
    // null then, which is what the wait below looks for.
    QPointer<PlayListPage> list = shown<PlayListPage>("playListPage");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->embedded());
    EXPECT_EQ(list->device()->name, b.name());
    EXPECT_EQ(list->device()->ip, b.display->host());
    click(list->findChild<TapArea*>("backArrow"));
    turn();
    ASSERT_NE(shown("unionMainView"), nullptr) << "the play list's back arrow leads to the main view";
    ASSERT_TRUE(waitUntil([&] { return list.isNull(); })) << "the page that was left has gone";

    ASSERT_NO_FATAL_FAILURE(tapCircle({1, 1}, true));
    auto* params = shown<ParamsConfigPage>("paramsConfigPage");
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(params->embedded());
    EXPECT_EQ(params->device()->name, a.name());
    click(params->findChild<TapArea*>("backArrow"));
    turn();
    EXPECT_NE(shown("unionMainView"), nullptr) << "and the parameters' back arrow too";
}

// Runs the same 2 x 2 layout with both values of heightFlag. With true the circle at (1, 1) is in
// front, with false the one at (1, 2), and both the picture and the tap have to agree on it.
TEST_F(UnionPageTest, TheFrontLayerIsDrawnOverTheBackAndTakesTheTapWhereTheyMeet) {
    showPage();
    for (const bool heightFlag : {false, true}) {
        SCOPED_TRACE(heightFlag);
        UnionDataModel layout;
        layout.rows = layout.columns = 2;
        layout.heightFlag = heightFlag;
        const QStringList names{"Orvanta_KE51_f11", "Orvanta_KE51_f12", "Orvanta_KE51_f21", "Orvanta_KE51_f22"};
        // Fills the cells row by row: i = 0 gives (1, 1), i = 1 gives (1, 2), i = 2 gives (2, 1)
        // and i = 3 gives (2, 2) with the address 127.0.0.83.
        for (int i = 0; i < 4; ++i) layout.setCell({i / 2 + 1, i % 2 + 1}, display(names[i], QStringLiteral("127.0.0.%1").arg(80 + i)));
        layout.host = layout.cells[1].device;
        // No fake display runs under these names, so the layout and its host are put straight into
        // the view model instead of going through openLayout().
        vm->currentUnionDataModel = layout;
        vm->masterDevice = layout.host;
        vm->setUnionPageType(UnionPageType::main);
        turn();
        UnionPageGrid* g = grid();
        ASSERT_NE(g, nullptr);
        const QImage image = g->grab().toImage();
        const double u = ScreenUtil::scale();
        const QColor front = Theme::Color::unionFront;
        const QColor back = Theme::Color::unionBack;
        // Takes design units counted from a point 50 units in from the grid's left and top, and
        // scales them to pixels: (85, 45) reads the pixel at (135, 95) times the scale.
        auto colourAt = [&](double x, double y) { return image.pixelColor(QPointF((50 + x) * u, (50 + y) * u).toPoint()); };
        // Left parts of the top circles, away from their texts, then where (1, 1) and (1, 2) overlap.
        EXPECT_EQ(colourAt(10, 45), heightFlag ? front : back) << "(1, 1)";
        // x = 10 lies in the left circle alone, 90 in the right one alone and 85 in both. The
        // first two swap colours with heightFlag, while the third shows the front colour either
        // way.
        EXPECT_EQ(colourAt(90, 45), heightFlag ? back : front) << "(1, 2)";
        EXPECT_EQ(colourAt(85, 45), front) << "the front circle covers the overlap";
        // The host's flag is red; the other circles have none.
        const QColor red = Theme::Color::danger;
        // Looks for a pixel of exactly the danger colour in the square around the circle.
        // Neighbouring squares overlap, so the host's flag has to lie outside the part shared with
        // (1, 1) for the checks below to hold.
        auto hasRed = [&](const UnionPosition& p) {
            const QRect box = g->gridGeometry().circle(p).toRect();
            for (int y = box.top(); y < box.bottom(); ++y)
                for (int x = box.left(); x < box.right(); ++x)
                    if (image.pixelColor(x, y) == red) return true;
            return false;
        };
        EXPECT_TRUE(hasRed({1, 2}));
        EXPECT_FALSE(hasRed({1, 1}));
        EXPECT_FALSE(hasRed({2, 2}));

        // The same point as the overlap sample above, so the tap is tested exactly where the front
        // colour was seen.
        QTest::mouseClick(g, Qt::LeftButton, {}, QPointF((50 + 85) * u, (50 + 45) * u).toPoint());
        turn();
        ASSERT_NE(vm->cellDevice, nullptr);
        EXPECT_EQ(vm->cellDevice->name, names[heightFlag ? 0 : 1]) << "the tap goes to the circle on top";
        EXPECT_EQ(vm->unionPageType.value(), UnionPageType::playList);
        // Back to the main view, so that the next round finds a visible grid again.
        vm->setUnionPageType(UnionPageType::main);
        turn();
    }
}

// Everything is measured in the host's coordinates: the menu box is a child of the host, so its
// geometry already is, while the button, the row and the page are mapped there first.
TEST_F(UnionPageTest, EachMenuHangsUnderItsButtonRowInsideThePaneAndOnlyOneIsOpen) {
    LoopDisplay& a = addDisplay("Orvanta_KE51_ma", "127.0.0.75");
    LoopDisplay& b = addDisplay("Orvanta_KE51_mb", "127.0.0.76");
    showPage();
    ASSERT_NO_FATAL_FAILURE(openLayout(rowLayout({&a, &b})));
    // Each menu's button and its entries top to bottom, as the user sees them.
    const struct {
        const char* button;
        QStringList entries;
    } menus[] = {
        {"uploadVideo", {"cutUpload", "uploadVideo"}},
        {"setBg", {"openPureWhite", "closePureWhite"}},
        {"screenCorrect", {"oneKeyReset", "ucp", "dcp"}},
        {"mask", {"maskSetting", "closeMask"}},
    };
    QWidget* buttons = page->findChild<QWidget*>("unionControls");
    ASSERT_NE(buttons, nullptr);
    // Mapping the point at the row's full height gives the first y below the row, so a menu whose
    // top equals rowBottom touches the row without covering it.
    const int rowBottom = buttons->mapTo(host, QPoint(0, buttons->height())).y();
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.button);
        TapArea* button = control(menu.button);
        ASSERT_NE(button, nullptr);
        click(button);
        turn();
        QList<QWidget*> open = openMenus();
        ASSERT_EQ(open.size(), 1);
        EXPECT_EQ(open[0]->objectName(), QStringLiteral("unionMenu_") + menu.button);
        EXPECT_EQ(entriesOf(open[0]).join(", ").toStdString(), menu.entries.join(", ").toStdString());
        const QRect at(host->mapFromGlobal(button->mapToGlobal(QPoint())), button->size());
        const QRect box = open[0]->geometry();
        const QRect pane(page->mapTo(host, QPoint(0, 0)), page->size());
        // Centring is possible only if half the menu's width fits on both sides of the button's
        // middle. With the middle at 450 and a menu 160 wide, the pane has to reach from 370 to
        // 530; otherwise the box is expected flush with one edge of the pane.
        const bool fitsCentred =
            at.center().x() - box.width() / 2 >= pane.left() && at.center().x() + box.width() / 2 <= pane.right();
        // One pixel of tolerance, because QRect centres are whole numbers and halving an odd width
        // rounds.
        if (fitsCentred) EXPECT_NEAR(box.center().x(), at.center().x(), 1) << "centred under its button";
        else EXPECT_TRUE(box.left() == pane.left() || box.right() == pane.right()) << "at the pane's edge";
        EXPECT_TRUE(pane.contains(box)) << "inside the pane";
        // Just under the whole row of buttons: it leaves every button whole and hangs close by.
        EXPECT_GE(box.top(), rowBottom) << "below the whole row";
        EXPECT_LE(box.top(), rowBottom + ScreenUtil::w(10)) << "right under the row";
        EXPECT_GT(box.top(), at.bottom()) << "the menu leaves its button whole";
        // The height follows from the number of entries alone: 60 units for two, 90 for the three
        // of "screenCorrect".
        EXPECT_EQ(box.height(), ScreenUtil::w(30 * menu.entries.size())) << "30 units an entry";
        click(button);
        turn();
        EXPECT_TRUE(openMenus().isEmpty()) << "the same button closes it";
    }

    // Pressing another menu's button while one is open replaces it. The view model's list has to
    // shrink to one entry along with the boxes, since the two describe the same state.
    click(control("setBg"));
    click(control("mask"));
    turn();
    ASSERT_EQ(openMenus().size(), 1);
    EXPECT_EQ(openMenus()[0]->objectName(), "unionMenu_mask");
    EXPECT_EQ(vm->menuEntries.size(), 1);

    // The run switch leaves it open; a tap on a circle closes it.
    auto* runSwitch = shown<RunSwitch>("unionRunSwitch");
    ASSERT_NE(runSwitch, nullptr);
    runSwitch->toggle();
    // The toggle leads to a new switch in the main view, so a different widget under the same name
    // is the sign that the view was rebuilt. Only after that does the check that the menu is still
    // open mean something.
    ASSERT_TRUE(waitUntil([&] {
        auto* now = shown<RunSwitch>("unionRunSwitch");
        return now && now != runSwitch;
    }));
    turn();
    EXPECT_EQ(openMenus().size(), 1);
    // One tap does both: it closes the menu and opens the play list of the circle, so the user
    // does not have to tap twice.
    ASSERT_NO_FATAL_FAILURE(tapCircle({1, 1}, false));
    turn();
    EXPECT_TRUE(openMenus().isEmpty());
    EXPECT_TRUE(vm->menuEntries.isEmpty());
    EXPECT_NE(shown<PlayListPage>("playListPage"), nullptr);
}

TEST_F(UnionPageTest, EveryOtherControlAndLeavingThePaneCloseAnOpenMenu) {
    LoopDisplay& a = addDisplay("Orvanta_KE51_oa", "127.0.0.77");
    showPage();
    // The address update waits for a search that is never answered here.
    vm->model().searcher = [](UnionModel::SearchDone) {};
    const QStringList closing{"edit", "clearVideos", "deleteVideo", "updateIp", "tutorial"};
    // The layout is opened anew in each round because a control may lead away from the main view,
    // as the tutorial does. Dialogs a control has opened are closed before the next round.
    for (const QString& key : closing) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_NO_FATAL_FAILURE(openLayout(rowLayout({&a})));
        click(control("screenCorrect"));
        turn();
        ASSERT_EQ(openMenus().size(), 1);
        click(control(key));
        turn();
        EXPECT_TRUE(openMenus().isEmpty());
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
        turn();
    }
    // The search above dropped its callback, so the update would count as running for good. The
    // flag is reset by hand before the last part.
    vm->_setIsUpdatingIp(false);
    ASSERT_NO_FATAL_FAILURE(openLayout(rowLayout({&a})));
    click(control("mask"));
    turn();
    ASSERT_EQ(openMenus().size(), 1);
    // The menu belongs to the window and would outlive the page by Qt's ownership, so it has to be
    // taken down when the page goes. TearDown then deletes a null pointer, which does nothing.
    delete page.data();  // Home shows another page
    turn();
    EXPECT_TRUE(openMenus().isEmpty());
}

// The display a is host and stands in cells (1, 1) and (1, 4), so sending once per cell would
// reach it twice. One display in the middle is off, and the one after it still has to be served.
TEST_F(UnionPageTest, TheBackgroundEntriesReachEveryDisplayOnceAndSayNothing) {
    LoopDisplay& a = addDisplay("Orvanta_KE51_wa", "127.0.0.78");
    LoopDisplay& off = addDisplay("Orvanta_KE51_wo", "127.0.0.79");
    LoopDisplay& c = addDisplay("Orvanta_KE51_wc", "127.0.0.80");
    off.display->stop();
    showPage();
    ASSERT_NO_FATAL_FAILURE(openLayout(rowLayout({&a, &off, &c, &a})));
    // Waits for the exchange that opening the layout starts, so that it is over before the entries
    // are pressed.
    ASSERT_TRUE(waitUntil([&] { return a.display->framesWithCode(0x0A).size() == 1; })) << "the host's run state";
    // Each entry is paired with the background state it should leave on the displays, 1 for open
    // and 0 for close. The menu is opened again in each round, since choosing an entry closes it.
    for (const auto& [entry, value] : {std::pair{"openPureWhite", 1}, std::pair{"closePureWhite", 0}}) {
        SCOPED_TRACE(entry);
        click(control("setBg"));
        turn();
        ASSERT_EQ(openMenus().size(), 1);
        click(openMenus()[0]->findChild<TapArea*>(QStringLiteral("unionMenuEntry_") + entry));
        turn();
        EXPECT_TRUE(openMenus().isEmpty()) << "an entry closes the menus";
        ASSERT_TRUE(waitUntil([&] { return a.display->state().pureWhiteBg == value && c.display->state().pureWhiteBg == value; }));
    }
    // Two entries make two frames. Sending per cell instead of per display would make four.
    EXPECT_EQ(a.display->framesWithCode(0x23).size(), 2) << "once per entry, though it stands in two cells";
    // The display that is off fails without a word.
    ASSERT_TRUE(waitUntil([&] {
        // The failure takes time, so an empty toast list proves nothing until the stopped display
        // has no command pending and no request waiting.
        auto d = DeviceManager::instance().deviceMap.value(off.name());
        return d && d->pendingCommands().isEmpty() && d->waitingRequests() == 0;
    }, 8000));
    turn();
    EXPECT_TRUE(toastLog.list.isEmpty());
}

TEST_F(UnionPageTest, TheUpdateIpButtonKeepsItsSizeWhileItsRingTurns) {
    LoopDisplay& a = addDisplay("Orvanta_KE51_ua", "127.0.0.81");
    showPage();
    UnionModel::SearchDone answer;
    // Keeps the callback instead of searching, so the test decides when the search ends and can
    // look at the button in between.
    vm->model().searcher = [&answer](UnionModel::SearchDone done) { answer = std::move(done); };
    ASSERT_NO_FATAL_FAILURE(openLayout(rowLayout({&a})));
    const QSize withText = control("updateIp")->size();
    EXPECT_EQ(withText.height(), control("edit")->height()) << "as high as the other buttons";
    click(control("updateIp"));
    turn();
    // Asked for again after the tap, as the button may have been rebuilt with its ring.
    TapArea* busy = control("updateIp");
    ASSERT_NE(busy, nullptr);
    EXPECT_NE(busy->findChild<RingSpinner*>("unionUpdateIpRing"), nullptr);
    // The label is still a child of the busy button and only hidden; the size has to stay as it
    // was with the text showing, so the neighbours do not move.
    EXPECT_FALSE(busy->findChild<QLabel*>("unionMain_updateIpText")->isVisibleTo(busy));
    EXPECT_EQ(busy->size(), withText);
    ASSERT_TRUE(answer);
    // An empty result ends the search too: the ring has to go and the text come back even if no
    // display was found.
    answer({});
    ASSERT_TRUE(waitUntil([&] { return control("updateIp")->findChild<RingSpinner*>() == nullptr; }));
    EXPECT_TRUE(control("updateIp")->findChild<QLabel*>("unionMain_updateIpText")->isVisibleTo(control("updateIp")));
}

TEST_F(UnionPageTest, AfterTheAddressUpdateTheCirclesOpenTheNewAddresses) {
    LoopDisplay& a = addDisplay("Orvanta_KE51_na", "127.0.0.85");
    LoopDisplay& b = addDisplay("Orvanta_KE51_nb", "127.0.0.86");
    // The layout still has b where it was before; the program knows it at its new place.
    UnionDataModel stale = rowLayout({&a, &b}, "moved");
    // Replaces the cell that rowLayout filled with b's real host. The name stays the same, and by
    // that name the update can match the display to its new address.
    stale.setCell({1, 2}, display(b.name(), "127.0.0.99"));
    const UnionLayoutFile::Composed composed = UnionLayoutFile::compose(stale);
    ASSERT_TRUE(composed.ok());
    writeFile("moved.txt", composed.text.toUtf8());
    ASSERT_TRUE(KnownDisplays::save({display(b.name(), b.display->host())}).ok);
    showPage();
    UnionModel::SearchDone answer;
    vm->model().searcher = [&answer](UnionModel::SearchDone done) { answer = std::move(done); };
    ASSERT_NO_FATAL_FAILURE(openLayout(*listed(*vm, "moved")));
    // The address of the scroll area is kept to show later that the update changed the circles
    // without building a new grid area.
    QScrollArea* area = shown<QScrollArea>("unionGridArea");
    ASSERT_NE(area, nullptr);

    click(control("updateIp"));
    ASSERT_TRUE(answer);
    answer({display(a.name(), a.display->host()), display(b.name(), b.display->host())});
    ASSERT_TRUE(waitUntil([&] { return !vm->isUpdatingIp.value(); }));
    ASSERT_TRUE(toasted("updateSuccess", true));
    turn();
    EXPECT_EQ(shown<QScrollArea>("unionGridArea"), area) << "the grid follows in place";

    // The circle and the gear are both tried, because each has to hand the updated device, not the
    // one read from the file, to the view model.
    for (const bool gear : {false, true}) {
        SCOPED_TRACE(gear ? "gear" : "circle");
        ASSERT_NO_FATAL_FAILURE(tapCircle({1, 2}, gear));
        ASSERT_NE(vm->cellDevice, nullptr);
        EXPECT_EQ(vm->cellDevice->name, b.name());
        EXPECT_EQ(vm->cellDevice->ip, b.display->host());
        vm->setUnionPageType(UnionPageType::main);
        turn();
    }
}

namespace {
// The union page with the real media player and the tutorial served as `reply`.
class UnionTutorialTest : public UnionPageTest {
protected:
    // The player factory and the address are in place before the page exists and the tutorial is
    // opened. Callers wrap this in ASSERT_NO_FATAL_FAILURE, since video is null if it stops early.
    void openTutorial(testing_support::HttpTestServer::Reply reply) {
        PlatformRegistry::instance().add<MediaPlayerFactory>("video_output", std::make_shared<MpvMediaPlayerFactory>());
        server.set("/guide.mp4", std::move(reply));
        GlobalConfig::unionGuideVideoUrl = server.url("/guide.mp4");
        LoopDisplay& a = addDisplay("Orvanta_KE51_ta", "127.0.0.82");
        showPage();
        ASSERT_NO_FATAL_FAILURE(openLayout(rowLayout({&a})));
        click(control("tutorial"));
        turn();
        video = shown<VideoPlay>("videoPlay");
        ASSERT_NE(video, nullptr);
    }
    // As a member the server lives until the fixture is destroyed, after TearDown has deleted the
    // page, so a player still loading does not lose it first.
    testing_support::HttpTestServer server;
    // Turns null when the view is deleted, which lets a test see that leaving the tutorial ended
    // it.
    QPointer<VideoPlay> video;
};
}  // namespace

TEST_F(UnionTutorialTest, TheTutorialLoopsAtFullVolumeAndKeepsItsPlayerThroughARebuild) {
    QFile clip(QStringLiteral(ORVANTA_SOURCE_DIR) + "/assets/videos/Orvanta.mp4");
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    ASSERT_NO_FATAL_FAILURE(openTutorial({200, clip.readAll(), "video/mp4", 0}));
    EXPECT_EQ(video->source(), server.url("/guide.mp4"));
    // A real clip is fetched and decoded here, hence the longer limit of 15 seconds.
    ASSERT_TRUE(waitUntil([&] { return video->isCreated(); }, 15000)) << "the tutorial shows a picture";
    EXPECT_EQ(video->player()->playlistMode(), PlaylistMode::single);
    EXPECT_EQ(video->player()->volume(), 100);
    EXPECT_NE(video->controls(), nullptr);

    page->rebuild();
    turn();
    // Compares the widgets themselves: an equal looking new view would start the clip over, and
    // would fail here.
    EXPECT_EQ(shown<VideoPlay>("videoPlay"), video.data()) << "the same player after the rebuild";
    EXPECT_TRUE(video->player()->isPlaying());

    click(shown<TapArea>("backArrow"));
    turn();
    EXPECT_NE(shown("unionMainView"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return video.isNull(); })) << "leaving the tutorial ends its player";
    // At least one and not exactly one, as a player may ask for the same file more than once while
    // reading it.
    EXPECT_GE(server.hits("/guide.mp4"), 1);
}

TEST_F(UnionTutorialTest, ATutorialThatCannotLoadSaysSoInTheView) {
    ASSERT_NO_FATAL_FAILURE(openTutorial({404, "gone", "text/plain", 0}));
    ASSERT_TRUE(waitUntil([&] { return video->hasPlaybackFailure(); }, 15000)) << "the failed load is not reported";
    EXPECT_EQ(video->failureText(), "guideVideoLoadFailed");
    // The text in the middle of the black view, instead of black alone.
    const QImage shot = video->grab().toImage();
    // Counts the pixels lighter than the middle grey in the middle third of the view, over its
    // whole width. Black alone gives 0, while a line of light text gives far more than 20.
    int light = 0;
    for (int y = shot.height() / 3; y < shot.height() * 2 / 3; ++y)
        for (int x = 0; x < shot.width(); ++x) light += QColor(shot.pixel(x, y)).lightness() > 128;
    EXPECT_GT(light, 20) << "no text in the view";

    page->rebuild();
    turn();
    EXPECT_EQ(shown<VideoPlay>("videoPlay"), video.data());
    EXPECT_TRUE(video->hasPlaybackFailure()) << "the rebuild keeps the view and what it says";
}

// The left edge is the button's middle less half the menu's width, then kept in the window. The
// first case gives 400 + 50 - 80 = 370, the second 10 + 30 - 80 = -40, which becomes 0.
TEST(UnionMenuPlacement, CentredUnderItsButtonAndKeptInsideTheWindow) {
    struct Case {
        double buttonX, buttonWidth, menuWidth, windowWidth, left;
    };
    // The third case would start at 1045 and is held at 1200 - 200 = 1000. In the fourth the right
    // limit is 800 - 900 = -100, so the limit at 0 has to win over it, or the menu's start would
    // be cut off.
    const QList<Case> cases{
        {400, 100, 160, 1200, 370},   // centred
        {10, 60, 160, 1200, 0},       // would start left of the window
        {1100, 90, 200, 1200, 1000},  // would end right of it
        {0, 50, 900, 800, 0},         // wider than the window: its start shows
    };
    for (const Case& c : cases) {
        const QPointF at = UnionMenus::placement({UnionMenu::mask, c.buttonX, 100, c.buttonWidth}, c.menuWidth, c.windowWidth);
        EXPECT_DOUBLE_EQ(at.x(), c.left) << c.buttonX;
        // The button's top is at 100 and its height is not passed in, so the distance of 45 units
        // is fixed in placement() and has to change along with the height of the buttons.
        EXPECT_DOUBLE_EQ(at.y(), 100 + ScreenUtil::w(45)) << "just under the 40 units high button";
    }
}

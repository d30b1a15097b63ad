#pragma once
// The union page and its progress dialog as a user sees them: layouts over fake
// displays, the rows of the open progress dialog, and presses on named controls.
#include "common/translation/string_extension.h"
#include "common/view/widget/tap_area.h"
#include "pages/picture_checks.h"
#include "pages/union/device_progress_dialog.h"
#include "pages/union/device_progress_run.h"
#include "pages/union/union_page.h"
#include "union_support.h"
#include "utils/screen_util.h"

#include <QTest>
#include <algorithm>

namespace union_test {

// A layout of one row whose cells hold `cells` from the left, hosted by the first.
inline UnionDataModel rowLayout(const QList<const LoopDisplay*>& cells, const QString& name = "row") {
    UnionDataModel layout;
    layout.name = name;
    layout.rows = 1;
    layout.columns = int(cells.size());
    for (int i = 0; i < cells.size(); ++i)
        layout.setCell({1, i + 1}, display(cells[i]->name(), cells[i]->display->host()));
    if (!cells.isEmpty()) layout.host = layout.cells.first().device;
    return layout;
}

// One row of the progress dialog as drawn.
struct ShownRow {
    QString name;
    int percent = -1;
    bool retryShown = false;
    TapArea* retry = nullptr;
};

// The rows of the dialog box `box`, top to bottom.
inline QList<ShownRow> shownRows(QWidget* box) {
    QList<QWidget*> rows;
    for (QWidget* row : box->findChildren<QWidget*>("deviceProgressRow"))
        if (row->isVisibleTo(box)) rows << row;
    std::sort(rows.begin(), rows.end(),
              [box](QWidget* a, QWidget* b) { return a->mapTo(box, QPoint()).y() < b->mapTo(box, QPoint()).y(); });
    QList<ShownRow> shown;
    for (QWidget* row : rows) {
        ShownRow s;
        s.name = row->property("deviceName").toString();
        if (auto* bar = row->findChild<AnimatedLiquidLinearProgressIndicator*>()) s.percent = bar->percent();
        s.retry = row->findChild<TapArea*>("deviceProgressRetry");
        s.retryShown = s.retry && s.retry->isVisibleTo(row);
        shown << s;
    }
    return shown;
}

// The row of `name` (the first one, when the display has several).
inline std::optional<ShownRow> shownRow(QWidget* box, const QString& name) {
    for (const ShownRow& r : shownRows(box))
        if (r.name == name) return r;
    return std::nullopt;
}

// Waits until the row of `name` shows `percent` and, as asked, the retry icon.
inline bool rowShows(QWidget* box, const QString& name, int percent, bool retry, int timeoutMs = 8000) {
    return testing_support::waitUntil([&] {
        const std::optional<ShownRow> r = shownRow(box, name);
        return r && r->percent == percent && r->retryShown == retry;
    }, timeoutMs);
}

// The picture `shot` shows the open menu `menu` ("unionMenu_mask") under the whole row
// of buttons, with the entries of `keys` top to bottom, each its text light on its
// pill, the box in the raised colour beside them.
inline void expectMenuPicture(const QImage& shot, QWidget* window, const QString& menu, const QStringList& keys,
                              const std::string& where) {
    using namespace testing_support;
    QStringList entries;
    for (const QString& key : keys) {
        entries << "unionMenuEntry_" + key;
        auto* text = shownNamed<QLabel>(window, "unionMenuEntry_" + key + "Text");
        ASSERT_NE(text, nullptr) << where << ": " << key.toStdString();
        EXPECT_EQ(text->text(), StringExtension::tr(key)) << where;
        expectLightText(shot, window, "unionMenuEntry_" + key + "Text", Theme::Color::text, where, Theme::Color::accent);
    }
    expectPlaced(window, entries, Order::down, where);
    expectPlaced(window, {"unionControls", menu}, Order::down, where);
    expectColourAt(shot, window, menu, {4, ScreenUtil::w(15)}, Theme::Color::raised, where);
}

// The open dialog box named `objectName`, or null.
inline QWidget* openDialog(const QString& objectName) {
    QWidget* top = Navigator::instance().topDialog();
    return top && top->objectName() == objectName ? top : nullptr;
}

// A tap on the dimmed window around the dialog box `box`.
inline void tapOutside(QWidget* box) {
    ASSERT_NE(box, nullptr);
    QWidget* barrier = box->parentWidget();
    ASSERT_NE(barrier, nullptr);
    ASSERT_FALSE(box->geometry().contains(QPoint(3, 3)));
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(3, 3));
    testing_support::turn();
}

inline void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    testing_support::turn();
}

// The union page over the whole test window, as Home shows it in its pane.
class UnionPageFixture : public UnionFixture {
protected:
    void TearDown() override {
        delete page.data();
        testing_support::turn();
        UnionFixture::TearDown();
    }
    // A new page (and view model) in place of the one shown.
    void showPage() {
        delete page.data();
        page = new UnionPage(host);
        page->setGeometry(host->rect());
        page->show();
        page->mount();
        testing_support::turn();
        vm = page->viewModelPtr();
    }

    QPointer<UnionPage> page;
    std::shared_ptr<UnionViewModel> vm;
};

}  // namespace union_test

#include "pages/union/union_menu_layer.h"

#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/tap_area.h"
#include "pages/union/union_menus.h"
#include "pages/union/union_view_model.h"
#include "utils/screen_util.h"

#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr Theme::TextStyle kEntryText{11, true, Theme::Color::text};
constexpr double kEntryPill = 24;  // design units

// Builds one menu, still hidden. An entry passes its index to runMenuItem, so the index must refer
// to the same list UnionMenus::items returns.
QWidget* menuBox(const std::shared_ptr<UnionViewModel>& vm, UnionMenu menu, QWidget* host) {
    const QList<UnionMenuItem>& items = UnionMenus::items(menu);
    Panel* box = Theme::panel("unionMenu_" + UnionMenus::buttonKey(menu), Theme::Color::raised, 5);
    box->setBorder(Theme::Color::frame, 1);
    box->setParent(host);
    auto* column = new QVBoxLayout(box);
    const int side = ScreenUtil::w(UnionMenus::sideMargin);
    column->setContentsMargins(side, 0, side, 0);
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        // A stretch before each entry and one after the last spread the spare height evenly. Three
        // entries make a box 90 units high; the pills take 72, leaving 4.5 for each of the four
        // gaps.
        column->addStretch(1);
        column->addWidget(Theme::pillButton("unionMenuEntry_" + items[i].key, StringExtension::tr(items[i].key),
                                            [vm, menu, i] { vm->runMenuItem(menu, i); },
                                            {Theme::PillKind::primary, kEntryPill, 0, kEntryText}),
                          0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    // Measured before it shows, so it is centred under its button from the start.
    box->setFixedHeight(ScreenUtil::w(UnionMenus::entryHeight * items.size()));
    box->setFixedWidth(box->sizeHint().width());
    return box;
}
}  // namespace

UnionMenuLayer::UnionMenuLayer(std::shared_ptr<UnionViewModel> vm, QWidget* page)
    : QObject(page), _vm(std::move(vm)), _page(page) {
    _listener = _vm->addListener(UnionViewModel::menuEntriesId, [this] { sync(); });
    // Draws menus that were already open before the listener was added.
    sync();
}

UnionMenuLayer::~UnionMenuLayer() {
    // The listener captures this object, so it must be gone before the object is.
    _vm->removeListener(_listener);
    removeBoxes();
}

QWidget* UnionMenuLayer::overlayHost(const QWidget* from) {
    // The navigator's host comes first, and the window of `from` serves when there is none. Menu
    // buttons measure their anchor through this same function, so both sides use one coordinate
    // system.
    if (QWidget* host = Navigator::instance().host()) return host;
    return from ? from->window() : nullptr;
}

QList<QWidget*> UnionMenuLayer::boxes() const {
    QList<QWidget*> open;
    // A box destroyed along with its host leaves a null pointer here, which is skipped.
    for (const QPointer<QWidget>& box : _boxes)
        if (box) open << box.data();
    return open;
}

void UnionMenuLayer::removeBoxes() {
    for (const QPointer<QWidget>& box : _boxes) {
        if (!box) continue;
        // Hidden at once, because deleteLater leaves the box alive until the event loop runs
        // again.
        box->hide();
        box->deleteLater();  // it may be the menu whose entry was just pressed
    }
    _boxes.clear();
}

// `at` moved into the page's pane and below the whole block of buttons the menu's
// button belongs to, so the menu covers neither its neighbours nor the side menu.
QPoint UnionMenuLayer::insidePane(QPoint at, QSize box, UnionMenu menu, QWidget* host) const {
    if (!_page) return at;
    const QRect pane(_page->mapTo(host, QPoint(0, 0)), _page->size());
    at.setX(std::clamp(at.x(), pane.left(), std::max(pane.left(), pane.right() + 1 - box.width())));
    auto* button = _page->findChild<QWidget*>("unionMain_" + UnionMenus::buttonKey(menu));
    QWidget* row = button ? button->parentWidget() : nullptr;
    while (row && row != _page && row->objectName() != QLatin1String("unionControls")) row = row->parentWidget();
    if (row && row != _page) at.setY(std::max(at.y(), row->mapTo(host, QPoint(0, row->height())).y() + ScreenUtil::w(4)));
    return at;
}

void UnionMenuLayer::sync() {
    removeBoxes();
    QWidget* host = overlayHost(_page);
    if (!host) return;
    for (const UnionMenuEntry& entry : _vm->menuEntries) {
        QWidget* box = menuBox(_vm, entry.menu, host);
        box->move(insidePane(UnionMenus::placement(entry, box->width(), host->width()).toPoint(), box->size(),
                             entry.menu, host));
        box->show();
        box->raise();
        _boxes << box;
    }
}

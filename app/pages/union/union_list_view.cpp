#include "pages/union/union_list_view.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/tap_area.h"
#include "pages/union/union_view_model.h"
#include "pages/union/union_widgets.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using Vm = std::shared_ptr<UnionViewModel>;
namespace C = Theme::Color;

// Three equal columns.
QHBoxLayout* columns(QWidget* row) {
    // The helper sets only margins and spacing. The columns come out equal because headerRow and
    // layoutRow each add three widgets with stretch 1, so a fourth widget or another stretch in
    // one of them would put titles and cells out of line.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
    layout->setSpacing(ScreenUtil::w(10));
    return layout;
}

QWidget* headerRow() {
    auto* row = new QWidget;
    row->setObjectName("unionListHeader");
    row->setFixedHeight(ScreenUtil::w(Theme::Size::rowHeight));
    QHBoxLayout* layout = columns(row);
    // The keys serve twice: as translation keys for the titles and as the endings of the object
    // names. Their order must match the cells layoutRow adds.
    for (const char* key : {"name", "ranks", "operate"}) {
        QLabel* l = Theme::label(S::tr(key), Theme::Text::tableHeader, QStringLiteral("unionListHeader_") + key);
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l, 1);
    }
    return row;
}

QWidget* layoutRow(const Vm& vm, const UnionDataModel& layout, int index) {
    Panel* row = Theme::listRow("unionListRow", index);
    row->setProperty("layoutName", layout.name);
    QHBoxLayout* cols = columns(row);

    auto* first = new QWidget;
    auto* firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(0, 0, 0, 0);
    firstRow->setSpacing(ScreenUtil::w(8));
    firstRow->addStretch(1);
    firstRow->addWidget(Theme::label(QString::number(index + 1), Theme::Text::hint, "unionListNumber"));
    QLabel* name = Theme::label({}, Theme::Text::cell, "unionListName");
    name->setText(name->fontMetrics().elidedText(layout.name, Qt::ElideRight, ScreenUtil::w(UnionListView::nameWidth)));
    name->setToolTip(layout.name);
    firstRow->addWidget(name);
    firstRow->addStretch(1);
    cols->addWidget(first, 1);

    QLabel* size = Theme::label(QString::number(layout.rows) + QStringLiteral("x") + QString::number(layout.columns),
                                Theme::Text::cell, "unionListSize");
    size->setAlignment(Qt::AlignCenter);
    cols->addWidget(size, 1);

    auto* operate = new QWidget;
    auto* icons = new QHBoxLayout(operate);
    icons->setContentsMargins(0, 0, 0, 0);
    icons->setSpacing(ScreenUtil::w(12));
    icons->addStretch(1);
    const int icon = ScreenUtil::w(Theme::Size::icon);
    icons->addWidget(Theme::iconButton("unionListOpen", "a11yDetails", Icons::info(icon, C::text), [vm, layout] {
        if (vm->setCurrentUnionDataModel(layout)) vm->setUnionPageType(UnionPageType::main);
    }));
    icons->addWidget(Theme::iconButton("unionListDelete", "delete", Icons::trash(icon, C::danger),
                                       [vm, layout] { vm->deleteUnionData(layout); }));
    icons->addStretch(1);
    cols->addWidget(operate, 1);
    return row;
}

QWidget* rows(const Vm& vm) {
    QList<QWidget*> rows;
    const QList<UnionDataModel>& layouts = vm->unionDataList.value();
    for (int i = 0; i < layouts.size(); ++i) rows << layoutRow(vm, layouts[i], i);
    return UnionWidgets::scrollingList(rows, 0, "unionListRows", "unionListArea");
}
}  // namespace

namespace UnionListView {

QWidget* build(const Vm& vm) {
    Panel* view = Theme::surface("unionListView");
    auto* column = new QVBoxLayout(view);
    const int margin = ScreenUtil::w(Theme::Size::pageMargin);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(Theme::pillButton("unionAddButton", S::tr("add"), [vm] { vm->addOrEditUnionData(); }));
    top->addStretch(1);
    column->addLayout(top);
    column->addSpacing(ScreenUtil::w(Theme::Size::gap));
    column->addWidget(Theme::rule());
    column->addWidget(headerRow());
    column->addWidget(Theme::rule());
    // Stretch 1 gives the rows all the height left over, while the button and the header above
    // stay outside the part that is rebuilt.
    column->addWidget(new ListenWidget(vm, UnionViewModel::unionDataListId, [vm] { return rows(vm); }), 1);
    return view;
}

}  // namespace UnionListView

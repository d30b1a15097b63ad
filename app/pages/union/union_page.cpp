#include "pages/union/union_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/tap_area.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

UnionPage::UnionPage(QWidget* parent) : CommonWidget<UnionViewModel>(parent) { setObjectName("unionPage"); }

QWidget* UnionPage::build() {
    Panel* surface = Theme::surface("unionSurface");
    auto* column = new QVBoxLayout(surface);
    const int margin = ScreenUtil::w(Theme::Size::pageMargin);
    column->setContentsMargins(margin, margin, margin, margin);
    // Until the union screen's views come: the editor, for a new layout or the last saved one.
    auto vm = viewModelPtr();
    column->addWidget(new ListenWidget(vm, UnionViewModel::currentUnionDataModelId, [vm] {
        auto* row = new QWidget;
        auto* buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(ScreenUtil::w(Theme::Size::gap));
        buttons->addWidget(Theme::pillButton("unionAddButton", StringExtension::tr("add"),
                                             [vm] { vm->addOrEditUnionData(); }));
        if (vm->currentUnionDataModel.value().host) {
            buttons->addWidget(Theme::pillButton("unionEditButton", StringExtension::tr("edit"),
                                                 [vm] { vm->addOrEditUnionData(true); }));
        }
        buttons->addStretch(1);
        return row;
    }));
    column->addStretch(1);
    return surface;
}

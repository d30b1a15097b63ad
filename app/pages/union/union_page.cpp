#include "pages/union/union_page.h"

#include "common/view/theme/theme.h"

UnionPage::UnionPage(QWidget* parent) : CommonWidget<UnionViewModel>(parent) { setObjectName("unionPage"); }

QWidget* UnionPage::build() {
    return Theme::surface("unionSurface");
}

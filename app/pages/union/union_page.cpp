#include "pages/union/union_page.h"

#include <QWidget>

UnionPage::UnionPage(QWidget* parent) : CommonWidget<UnionViewModel>(parent) { setObjectName("unionPage"); }

QWidget* UnionPage::build() {
    auto* surface = new QWidget;
    surface->setObjectName("unionSurface");
    surface->setAttribute(Qt::WA_StyledBackground);
    surface->setStyleSheet("QWidget#unionSurface{background:#303344;}");
    return surface;
}

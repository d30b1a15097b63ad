#include "pages/paramsConfig/params_config_page.h"

#include <QWidget>

ParamsConfigPage::ParamsConfigPage(std::shared_ptr<HoloDevice> device, bool embedded, QWidget* parent)
    : CommonWidget<ParamsConfigViewModel>(parent), _device(std::move(device)), _embedded(embedded) {
    setObjectName("paramsConfigPage");
}

QWidget* ParamsConfigPage::build() {
    auto* surface = new QWidget;
    surface->setObjectName("paramsConfigSurface");
    surface->setAttribute(Qt::WA_StyledBackground);
    surface->setStyleSheet("QWidget#paramsConfigSurface{background:#303344;}");
    return surface;
}

#include "pages/paramsConfig/params_config_page.h"

#include "common/view/theme/theme.h"

ParamsConfigPage::ParamsConfigPage(std::shared_ptr<HoloDevice> device, bool embedded, QWidget* parent)
    : CommonWidget<ParamsConfigViewModel>(parent), _device(std::move(device)), _embedded(embedded) {
    setObjectName("paramsConfigPage");
}

QWidget* ParamsConfigPage::build() {
    return Theme::surface("paramsConfigSurface");
}

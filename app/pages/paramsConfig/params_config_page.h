#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/paramsConfig/params_config_view_model.h"

#include <memory>

class HoloDevice;

// The parameters screen of one display; `embedded` is true only inside the union
// screen. (Its sections come with the parameters screen itself.)
class ParamsConfigPage : public CommonWidget<ParamsConfigViewModel> {
public:
    ParamsConfigPage(std::shared_ptr<HoloDevice> device, bool embedded, QWidget* parent = nullptr);

    const std::shared_ptr<HoloDevice>& device() const { return _device; }
    bool embedded() const { return _embedded; }

protected:
    QWidget* build() override;

private:
    std::shared_ptr<HoloDevice> _device;
    bool _embedded;
};

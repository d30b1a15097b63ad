#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/setting/setting_view_model.h"

// The settings screen: language, window size and ffmpeg path.
class SettingPage : public CommonWidget<SettingViewModel> {
public:
    explicit SettingPage(QWidget* parent = nullptr);

protected:
    QWidget* build() override;
};

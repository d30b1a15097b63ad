#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/home/home_view_model.h"

class HomePage : public CommonWidget<HomeViewModel> {
public:
    explicit HomePage(QWidget* parent = nullptr);

protected:
    void initState() override;
    QWidget* build() override;
};

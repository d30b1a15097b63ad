#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/union/union_view_model.h"

// The union screens.
class UnionPage : public CommonWidget<UnionViewModel> {
public:
    explicit UnionPage(QWidget* parent = nullptr);

protected:
    QWidget* build() override;
};

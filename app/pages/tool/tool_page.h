#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/tool/tool_view_model.h"

// The tool page of Home's right pane: the "portControl" button in its middle.
class ToolPage : public CommonWidget<ToolViewModel> {
public:
    explicit ToolPage(QWidget* parent = nullptr);

protected:
    void initState() override;
    QWidget* build() override;
};

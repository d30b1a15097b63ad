#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/multiPlayList/multi_play_list_view_model.h"

#include <memory>

class HoloDevice;
class QWidget;

// The named play lists of one display, in Home's pane or in place of the play list
// table inside the union screen (`embedded`), which decides only where "back" leads.
class MultiPlayListPage : public CommonWidget<MultiPlayListViewModel> {
public:
    MultiPlayListPage(std::shared_ptr<HoloDevice> device, bool embedded, QWidget* parent = nullptr);

protected:
    void initState() override;
    QWidget* build() override;

private:
    QWidget* buildRow(int row, bool inUse, int operateWidthPx);

    std::shared_ptr<HoloDevice> _device;
    bool _embedded;
};

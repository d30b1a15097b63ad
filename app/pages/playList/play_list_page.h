#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/playList/play_list_view_model.h"

#include <memory>

class HoloDevice;
class QWidget;

// The play list screen of one display: header with the run switch, the transport
// and action toolbar, and the table of the display's play list. `embedded` is true
// only inside the union screen, where a back arrow leads to the union's main view.
class PlayListPage : public CommonWidget<PlayListViewModel> {
public:
    PlayListPage(std::shared_ptr<HoloDevice> device, bool embedded, QWidget* parent = nullptr);

    const std::shared_ptr<HoloDevice>& device() const { return _device; }
    bool embedded() const { return _embedded; }

protected:
    void initState() override;
    QWidget* build() override;

private:
    QWidget* buildPlayList();
    QWidget* buildHeader();
    QWidget* buildToolbar();
    QWidget* buildTable();
    QWidget* buildRows();
    QWidget* buildRow(int row);

    std::shared_ptr<HoloDevice> _device;
    bool _embedded;
};

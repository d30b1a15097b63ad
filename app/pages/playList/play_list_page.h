#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/playList/play_list_view_model.h"

#include <functional>
#include <memory>

class HoloDevice;
class QWidget;

// The play list screen of one display: header with the run switch, the transport
// and action toolbar, and the table of the display's play list. A screen that embeds
// the page (the union screen) gives `onBack`: the header then has a back arrow that
// calls it, and the named lists open in place of the table.
class PlayListPage : public CommonWidget<PlayListViewModel> {
public:
    PlayListPage(std::shared_ptr<HoloDevice> device, std::function<void()> onBack = {}, QWidget* parent = nullptr);

    const std::shared_ptr<HoloDevice>& device() const { return _device; }
    bool embedded() const { return bool(_onBack); }

protected:
    void initState() override;
    QWidget* build() override;

private:
    QWidget* buildPlayList();
    QWidget* buildHeader();
    QWidget* buildToolbar();
    QWidget* buildTable();
    QWidget* buildRow(int row);

    std::shared_ptr<HoloDevice> _device;
    std::function<void()> _onBack;
};

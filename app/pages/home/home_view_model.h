#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/rx.h"
#include "model/device_info.h"
#include "pages/home/home_model.h"
#include "pages/home/page_jump_type.h"

#include <QList>
#include <memory>

class HoloDevice;
class QWidget;

// Which page Home's right pane shows and the connected display. Other screens
// find it by type to switch the pane or to read the display.
class HomeViewModel : public CommonViewModel<HomeModel> {
public:
    static inline const QString pageJumpTypeId = QStringLiteral("PageJumpType");

    Rx<PageJumpType> pageJumpType = RxT::listen(PageJumpType(RightPageType::none));
    // The last display connected during the run; never cleared.
    std::shared_ptr<HoloDevice> device;

    void setDevice(std::shared_ptr<HoloDevice> connected) { device = std::move(connected); }
    // Stores the jump and redraws the menu and the right pane on the next turn.
    void setPageJumpType(const PageJumpType& jump);
    // The pages of one display: an error toast "plzConnectDevice" and no change
    // while no display is connected.
    void gotoPlayListPage();
    void gotoParamsConfigPage();
    void gotoAudioSyncPage();

    // Start-up step: root context, screen scaling, ffmpeg path, known network displays
    // (an empty or missing file leaves the list as it is).
    void initApp(QWidget* rootContext);
    // The busy overlay's look, in the current screen scaling.
    void initEasyLoading();
    // Design units follow the window's width (when the window is on screen).
    static void applyScreenScaling();

private:
    void gotoDevicePage(RightPageType type);
};

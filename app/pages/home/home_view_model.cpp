#include "pages/home/home_view_model.h"

#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/busy_overlay.h"
#include "config/global_config.h"
#include "mvvm/known_displays.h"
#include "platform/platform_registry.h"
#include "transcode/ffmpeg_program.h"
#include "utils/screen_util.h"
#include "utils/toast_util.h"

#include <QWidget>

void HomeViewModel::setPageJumpType(const PageJumpType& jump) {
    // Stored before the notification, because the listeners read it when they rebuild.
    pageJumpType = jump;
    notifyDataChanged({pageJumpTypeId});
}

void HomeViewModel::gotoDevicePage(RightPageType type) {
    if (!device) {
        ToastUtil::showPcToast(GlobalConfig::rootContext, StringExtension::tr("plzConnectDevice"));
        return;
    }
    // The jump shares ownership of the display, so it keeps this one even after setDevice has put
    // another in its place.
    setPageJumpType(PageJumpType(type, device, false));
}

void HomeViewModel::gotoPlayListPage() { gotoDevicePage(RightPageType::playList); }
void HomeViewModel::gotoParamsConfigPage() { gotoDevicePage(RightPageType::paramsConfig); }
void HomeViewModel::gotoAudioSyncPage() { gotoDevicePage(RightPageType::audioSync); }

void HomeViewModel::applyScreenScaling() {
    WindowManager* windows = Platform::get<WindowManager>();
    QWidget* window = windows ? windows->window() : nullptr;
    // While the window is hidden or has no width, the last scale stays in force.
    if (window && window->isVisible() && window->width() > 0) ScreenUtil::setWindowWidth(window->width());
}

void HomeViewModel::initApp(QWidget* rootContext) {
    GlobalConfig::rootContext = rootContext;
    applyScreenScaling();
    GlobalConfig::ffmpegPath = FfmpegProgram::chosen();
    const QList<DeviceInfo> known = KnownDisplays::read();
    if (!known.isEmpty()) GlobalConfig::netDeviceList = known;
}

void HomeViewModel::initEasyLoading() {
    // Sizes become pixels here, so this has to run again after a change of scale.
    BusyOverlayStyle s;
    s.indicatorSize = ScreenUtil::w(70);
    s.indicatorColor = Theme::Color::accent;
    s.progressColor = Theme::Color::accent;
    s.backgroundColor = Theme::Color::busyBox;
    s.radius = ScreenUtil::w(15);
    s.shadow = true;
    s.textColor = Theme::Color::busyText;
    s.fontPx = ScreenUtil::sp(20);
    s.textBottomGap = ScreenUtil::w(30);
    s.contentPadding = QMargins(ScreenUtil::w(50), ScreenUtil::w(30), ScreenUtil::w(50), ScreenUtil::w(15));
    s.maskColor = Theme::Color::barrier;
    BusyOverlay::setStyle(s);
}

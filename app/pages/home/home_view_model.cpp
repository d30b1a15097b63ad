#include "pages/home/home_view_model.h"

#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/busy_overlay.h"
#include "config/global_config.h"
#include "device/discovery/display_name_rule.h"
#include "platform/platform_registry.h"
#include "transcode/ffmpeg_program.h"
#include "utils/screen_util.h"
#include "utils/toast_util.h"
#include "utils/zyr_file_util.h"

#include <QDebug>
#include <QRegularExpression>
#include <QWidget>

void HomeViewModel::setPageJumpType(const PageJumpType& jump) {
    pageJumpType = jump;
    notifyDataChanged({pageJumpTypeId});
}

void HomeViewModel::gotoDevicePage(RightPageType type) {
    if (!device) {
        ToastUtil::showPcToast(GlobalConfig::rootContext, StringExtension::tr("plzConnectDevice"));
        return;
    }
    setPageJumpType(PageJumpType(type, device, false));
}

void HomeViewModel::gotoPlayListPage() { gotoDevicePage(RightPageType::playList); }
void HomeViewModel::gotoParamsConfigPage() { gotoDevicePage(RightPageType::paramsConfig); }
void HomeViewModel::gotoAudioSyncPage() { gotoDevicePage(RightPageType::audioSync); }

void HomeViewModel::applyScreenScaling() {
    WindowManager* windows = Platform::get<WindowManager>();
    QWidget* window = windows ? windows->window() : nullptr;
    if (window && window->isVisible() && window->width() > 0) ScreenUtil::setWindowWidth(window->width());
}

void HomeViewModel::initApp(QWidget* rootContext) {
    GlobalConfig::rootContext = rootContext;
    applyScreenScaling();
    GlobalConfig::ffmpegPath = FfmpegProgram::chosen();
    const QString text = ZyrFileUtil::readContent(netDeviceListPath());
    if (!text.isEmpty()) GlobalConfig::netDeviceList = parseNetDeviceList(text);
}

void HomeViewModel::initEasyLoading() {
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

QString HomeViewModel::netDeviceListPath() {
    return GlobalConfig::netDevicePath + GlobalConfig::pathSeparator + "NetDeviceList.txt";
}

QList<DeviceInfo> HomeViewModel::parseNetDeviceList(const QString& text) {
    QList<DeviceInfo> list;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnd);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char(','));
        // The writer never makes a line without an address; such a line names no display.
        if (fields.size() < 2 || fields[0].isEmpty()) continue;
        const DisplayNameRule::Problem problem = DisplayNameRule::check(fields[0]);
        if (problem != DisplayNameRule::Problem::none) {
            qWarning().noquote() << "NetDeviceList.txt line" << i + 1 << "left out:" << DisplayNameRule::describe(problem);
            continue;
        }
        DeviceInfo info = DeviceInfo::getDeviceInfoByWifiName(fields[0]);
        info.ip = fields[1];
        list.append(info);
    }
    return list;
}

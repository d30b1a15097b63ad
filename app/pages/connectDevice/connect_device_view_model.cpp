#include "pages/connectDevice/connect_device_view_model.h"

#include "common/mvvm/view_model_registry.h"
#include "common/translation/string_extension.h"
#include "device/holo_device.h"
#include "mvvm/known_displays.h"
#include "pages/home/home_view_model.h"
#include "platform/platform_registry.h"
#include "utils/screen_util.h"
#include "utils/toast_util.h"

#include <QDebug>
#include <QWidget>

// Needs the object to be owned by a shared_ptr. The callbacks capture the result, which keeps the
// view model alive until the model has answered.
std::shared_ptr<ConnectDeviceViewModel> ConnectDeviceViewModel::self() {
    return std::static_pointer_cast<ConnectDeviceViewModel>(shared_from_this());
}

void ConnectDeviceViewModel::setPageType(PageType type) {
    // Stored before the notification, so a listener that reads it while being notified sees the
    // new value; the other setters keep this order.
    pageType = type;
    notifyDataChanged({pageTypeId});
}

void ConnectDeviceViewModel::setConnectingDevice(bool connecting) {
    isConnectingDevice = connecting;
    notifyDataChanged({connectingDeviceId});
}

void ConnectDeviceViewModel::setSearchingNetDevice(bool searching) {
    isSearchingNetDevice = searching;
    notifyDataChanged({searchingNetDeviceId});
}

void ConnectDeviceViewModel::setNetDeviceList(const QList<DeviceInfo>& list) {
    netDeviceList = list;
    notifyDataChanged({netDeviceListId});
}

void ConnectDeviceViewModel::setSearchNetDeviceProgress(int percent) {
    searchNetDeviceProgress = percent;
    notifyDataChanged({searchNetDeviceProgressId});
}

void ConnectDeviceViewModel::setSelectedNetDeviceIndex(int index) {
    selectedNetDeviceIndex = index;
    notifyDataChanged({selectedNetDeviceIndexId});
}

// A negative index means no choice. A new list does not reset the index, so one past the end falls
// back to the first entry: index 4 kept over a new list of 2 shows entry 0.
std::optional<DeviceInfo> ConnectDeviceViewModel::shownNetDevice() const {
    const QList<DeviceInfo>& list = netDeviceList.value();
    const int index = selectedNetDeviceIndex.value();
    if (index < 0 || list.isEmpty()) return std::nullopt;
    return index < list.size() ? list[index] : list.first();
}

QString ConnectDeviceViewModel::entryText(const DeviceInfo& entry) {
    return entry.wifiName + QStringLiteral(" (") + entry.ip + QLatin1Char(')');
}

void ConnectDeviceViewModel::searchNetDevice() {
    setSearchingNetDevice(true);
    auto vm = self();
    model().searchNetDevice(
        [vm](const QList<DeviceInfo>& list) {
            vm->setSearchingNetDevice(false);
            vm->setSearchNetDeviceProgress(0);
            vm->setNetDeviceList(list);
            KnownDisplays::rememberSearch(list);
        },
        [vm](int percent) { vm->setSearchNetDeviceProgress(percent); });
}

void ConnectDeviceViewModel::connectDeviceByWifiSpot() {
    WifiInformation* wifi = Platform::get<WifiInformation>();
    // Without a Wi-Fi service the name is empty, which ends in the same toast as having no Wi-Fi.
    const QString name = wifi ? wifi->wifiName() : QString();
    // The button stays enabled during an attempt, so this check is what drops the extra taps.
    if (isConnectingDevice.value()) return;
    if (name.isEmpty()) {
        ToastUtil::errorToast("plzConnectWifi");
        return;
    }
    setConnectingDevice(true);
    const ConnectRequest request{name, DeviceInfo::getDeviceInfoByWifiName(name).ip, false};
    auto vm = self();
    model().connectDevice(request, [vm](int code, std::shared_ptr<HoloDevice> device) {
        // Both keys are the same: a refused login and a missing connection give one message here,
        // unlike in the network mode.
        vm->onConnectResult(code, device, "connWifiFailTip", "connWifiFailTip");
    });
}

void ConnectDeviceViewModel::connectDeviceByNet() {
    if (isConnectingDevice.value()) return;
    const std::optional<DeviceInfo> entry = shownNetDevice();
    if (!entry) {
        ToastUtil::errorToast("searchDeviceForConnect");
        return;
    }
    // The request holds its own copies of name and address, so a new list or selection during the
    // attempt does not affect it.
    const ConnectRequest request{entry->wifiName, entry->ip, true};
    setConnectingDevice(true);
    auto vm = self();
    model().connectDevice(request, [vm](int code, std::shared_ptr<HoloDevice> device) {
        vm->onConnectResult(code, device, "passwordError", "connectFail");
    });
}

void ConnectDeviceViewModel::onConnectResult(int code, const std::shared_ptr<HoloDevice>& device,
                                             const QString& refusedKey, const QString& failedKey) {
    setConnectingDevice(false);
    if (code == ConnectDeviceModel::connected) {
        ToastUtil::showPcToast(GlobalConfig::rootContext, StringExtension::tr("connSuccess"), true, ScreenUtil::w(100));
    } else {
        const QString& key = code == ConnectDeviceModel::loginRefused ? refusedKey : failedKey;
        ToastUtil::showPcToast(GlobalConfig::rootContext, StringExtension::tr(key), false, ScreenUtil::w(100));
        return;
    }
    // A network display that logged in there: its address is the one to keep.
    if (device && device->isNet) KnownDisplays::rememberLogin(device->name, device->ip);
    auto home = findViewModel<HomeViewModel>();
    if (!home) return;
    if (!device) {
        qWarning() << "connect: connected without a connection object; Home keeps its display";
        return;
    }
    home->setDevice(device);
    home->setPageJumpType(PageJumpType(RightPageType::playList, device, false));
}

#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/rx.h"
#include "config/global_config.h"
#include "model/device_info.h"
#include "pages/connectDevice/connect_device_model.h"

#include <QList>
#include <memory>
#include <optional>

class HoloDevice;

// The connect screen: general (hot-spot) mode, network mode with a search, help.
// Work it starts (a search, a connect attempt) keeps it alive and still reports
// into it, into the known-display list and into Home after the page has gone.
class ConnectDeviceViewModel : public CommonViewModel<ConnectDeviceModel> {
public:
    // The screen's four views.
    enum class PageType { main = 0, normalMode = 1, netMode = 2, help = 3 };

    static inline const QString pageTypeId = QStringLiteral("PageType");
    static inline const QString netDeviceListId = QStringLiteral("NetDeviceList");
    static inline const QString searchingNetDeviceId = QStringLiteral("SearchingNetDevice");
    static inline const QString searchNetDeviceProgressId = QStringLiteral("SearchNetDeviceProgress");
    static inline const QString selectedNetDeviceIndexId = QStringLiteral("SelectedNetDeviceIndex");
    static inline const QString connectingDeviceId = QStringLiteral("ConnectingDevice");

    Rx<PageType> pageType = RxT::listen(PageType::main);
    Rx<QList<DeviceInfo>> netDeviceList = RxT::listen(GlobalConfig::netDeviceList);
    Rx<bool> isSearchingNetDevice = BoolExtension::listen(false);
    Rx<int> searchNetDeviceProgress = IntExtension::listen(0);
    Rx<int> selectedNetDeviceIndex = IntExtension::listen(0);
    Rx<bool> isConnectingDevice = BoolExtension::listen(false);

    void setPageType(PageType type);
    void setConnectingDevice(bool connecting);
    void setSearchingNetDevice(bool searching);
    void setNetDeviceList(const QList<DeviceInfo>& list);
    void setSearchNetDeviceProgress(int percent);
    void setSelectedNetDeviceIndex(int index);

    // Starts a network search; returns at once.
    void searchNetDevice();
    // Connects to the display whose hot spot the computer has joined.
    void connectDeviceByWifiSpot();
    // Connects to the picked network display.
    void connectDeviceByNet();

    // The entry the picker shows: the selected one, the first when the index is past
    // the end; none when the index is negative or the list empty.
    std::optional<DeviceInfo> shownNetDevice() const;
    // How the picker shows an entry: name and address, so a name that answers from an
    // unexpected address is seen before it is chosen.
    static QString entryText(const DeviceInfo& entry);

private:
    void onConnectResult(int code, const std::shared_ptr<HoloDevice>& device, const QString& refusedKey,
                         const QString& failedKey);
    std::shared_ptr<ConnectDeviceViewModel> self();
};

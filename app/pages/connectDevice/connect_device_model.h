#pragma once
#include "model/device_info.h"
#include "mvvm/common_model.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class HoloDevice;

// The display a connect attempt is for.
struct ConnectRequest {
    QString name;     // the display's name (its Wi-Fi name)
    QString address;  // IPv4, dotted
    bool isNet = false;  // true: a network display with password login
};

// The connect screen's access to the displays: connect one, search the network.
// Both go through the device link; tests may put stand-ins in their place.
class ConnectDeviceModel : public CommonModel {
public:
    // Connect codes: 0 connected, 1 login refused, 2 no connection (no reply,
    // password dialog cancelled). `device` is the connection object that was
    // registered for the attempt (null when none could be made).
    using ConnectDone = std::function<void(int code, std::shared_ptr<HoloDevice> device)>;
    using Connector = std::function<void(const ConnectRequest& request, ConnectDone done)>;
    using SearchDone = std::function<void(QList<DeviceInfo> found)>;
    using SearchProgress = std::function<void(int percent)>;
    using Searcher = std::function<void(SearchDone onDone, SearchProgress onProgress)>;

    static constexpr int connected = 0;
    static constexpr int loginRefused = 1;
    static constexpr int noConnection = 2;

    static void setConnector(Connector connector);
    static void setSearcher(Searcher searcher);

    // Answers exactly once, never at once.
    void connectDevice(const ConnectRequest& request, ConnectDone done);
    // onDone exactly once, never at once; onProgress any number of times before it.
    void searchNetDevice(SearchDone onDone, SearchProgress onProgress);
};

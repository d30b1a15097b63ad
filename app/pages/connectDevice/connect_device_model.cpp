/*
 * Wraps connecting and searching so that the caller gets one answer, and gets it after the call
 * has returned. Both methods share two flags with their callbacks: one drops repeated answers, the
 * other tells whether the call is still running.
 */
#include "pages/connectDevice/connect_device_model.h"

#include "device/holo_device.h"

#include <QTimer>

namespace {
// Shared by all instances; while empty, the device link is used.
ConnectDeviceModel::Connector g_connector;
ConnectDeviceModel::Searcher g_searcher;
}  // namespace

void ConnectDeviceModel::setConnector(Connector connector) { g_connector = std::move(connector); }
void ConnectDeviceModel::setSearcher(Searcher searcher) { g_searcher = std::move(searcher); }

void ConnectDeviceModel::connectDevice(const ConnectRequest& request, ConnectDone done) {
    auto answered = std::make_shared<bool>(false);
    auto inCall = std::make_shared<bool>(true);
    ConnectDone once = [answered, inCall, done](int code, std::shared_ptr<HoloDevice> device) {
        if (*answered) return;
        *answered = true;
        // An answer given during the call waits for the event loop, so the caller can finish its
        // own setup first; a later one is passed on directly.
        if (*inCall) QTimer::singleShot(0, [done, code, device] { done(code, device); });
        else done(code, device);
    };
    if (g_connector) {
        g_connector(request, once);
    } else {
        auto device = std::make_shared<HoloDevice>(request.address, request.isNet, request.name);
        // The callback holds device, keeping the connection object alive until the answer.
        CommonModel::connectDevice([device, once](int code) { once(code, device); }, device);
    }
    *inCall = false;
}

void ConnectDeviceModel::searchNetDevice(SearchDone onDone, SearchProgress onProgress) {
    auto answered = std::make_shared<bool>(false);
    auto inCall = std::make_shared<bool>(true);
    SearchDone once = [answered, inCall, onDone](QList<DeviceInfo> found) {
        if (*answered) return;
        *answered = true;
        if (*inCall) QTimer::singleShot(0, [onDone, found] { onDone(found); });
        else onDone(found);
    };
    SearchProgress progress = [answered, onProgress](int percent) {
        // Progress that trails in after the result is dropped.
        if (!*answered && onProgress) onProgress(percent);
    };
    if (g_searcher) {
        g_searcher(once, progress);
    } else {
        CommonModel::searchNetDevice([once](const QList<DeviceInfo>& found) { once(found); }, progress);
    }
    *inCall = false;
}

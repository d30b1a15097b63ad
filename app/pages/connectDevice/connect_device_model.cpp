#include "pages/connectDevice/connect_device_model.h"

#include <QDebug>
#include <QTimer>

namespace {
ConnectDeviceModel::Connector g_connector;
ConnectDeviceModel::Searcher g_searcher;
}  // namespace

void ConnectDeviceModel::setConnector(Connector connector) { g_connector = std::move(connector); }
void ConnectDeviceModel::setSearcher(Searcher searcher) { g_searcher = std::move(searcher); }
bool ConnectDeviceModel::hasConnector() { return bool(g_connector); }
bool ConnectDeviceModel::hasSearcher() { return bool(g_searcher); }

void ConnectDeviceModel::connectDevice(const ConnectRequest& request, ConnectDone done) const {
    auto answered = std::make_shared<bool>(false);
    auto inCall = std::make_shared<bool>(true);
    ConnectDone once = [answered, inCall, done](int code, std::shared_ptr<HoloDevice> device) {
        if (*answered) return;
        *answered = true;
        if (*inCall) QTimer::singleShot(0, [done, code, device] { done(code, device); });
        else done(code, device);
    };
    if (!g_connector) {
        qWarning() << "connect: no device link to connect with";
        once(noConnection, nullptr);
    } else {
        g_connector(request, once);
    }
    *inCall = false;
}

void ConnectDeviceModel::searchNetDevice(SearchDone onDone, SearchProgress onProgress) const {
    auto answered = std::make_shared<bool>(false);
    auto inCall = std::make_shared<bool>(true);
    SearchDone once = [answered, inCall, onDone](QList<DeviceInfo> found) {
        if (*answered) return;
        *answered = true;
        if (*inCall) QTimer::singleShot(0, [onDone, found] { onDone(found); });
        else onDone(found);
    };
    SearchProgress progress = [answered, onProgress](int percent) {
        if (!*answered && onProgress) onProgress(percent);
    };
    if (!g_searcher) {
        qWarning() << "search: no device link to search with";
        once({});
    } else {
        g_searcher(once, progress);
    }
    *inCall = false;
}

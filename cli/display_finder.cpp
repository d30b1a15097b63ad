/*
 * Finds displays by network search or by a remembered address. Each search hands its results to
 * the known displays before the caller, and find() looks there first, searching only for a name
 * that has no address.
 */
#include "display_finder.h"

#include "mvvm/common_model.h"
#include "mvvm/known_displays.h"

#include <QTimer>

namespace DisplayFinder {

void search(std::function<void(const QList<DeviceInfo>& found)> done) {
    auto model = std::make_shared<CommonModel>();
    // The callback captures the model only to keep it alive during the search.
    model->searchNetDevice(
        [model, done](const QList<DeviceInfo>& found) {
            const QList<DeviceInfo> copy = found;  // the next search empties the search's own list
            KnownDisplays::rememberSearch(copy);
            done(copy);
        },
        [](int) {});
}

void find(const QString& name, std::function<void(std::optional<DeviceInfo> display)> done) {
    if (const std::optional<QString> address = KnownDisplays::storedAddress(name, KnownDisplays::read())) {
        DeviceInfo display;
        display.wifiName = name;
        display.ip = *address;
        // Delivered through the event loop, so `done` never runs before find() has returned.
        QTimer::singleShot(0, [done, display] { done(display); });
        return;
    }
    search([name, done](const QList<DeviceInfo>& found) {
        for (const DeviceInfo& display : found) {
            if (display.wifiName == name) {
                done(display);
                return;
            }
        }
        done(std::nullopt);
    });
}

}  // namespace DisplayFinder

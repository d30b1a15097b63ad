/*
 * Derives a display's address and picture format from its name. The second part between
 * underscores, in lower case, is looked up as a model code in a fixed table. A name without that
 * part keeps the first defaults, an unlisted code gets a second set, and two code fragments
 * checked last override either result.
 */
#include "model/device_info.h"

#include <QStringList>

#include <array>

namespace {

struct HotspotRow {
    std::array<const char*, 4> codes;  // unused places are null
    const char* ip;
    const char* resolution;
    const char* bitRate;
    int pixelSize;
};

// Model code -> gateway address of the display's own hot spot and its picture format.
const std::array<HotspotRow, 10> kHotspotTable{{
    {{"ke54", "kb22", "kb20", "ka10"}, "192.168.2.1", "512x512", "1M", 512},
    {{"ke51", "ke50", "ke53"}, "192.168.2.1", "720x720", "1M", 720},
    {{"kh82"}, "192.168.0.1", "768x768", "1M", 768},
    {{"kh81"}, "192.168.0.1", "1024x1024", "1M", 1024},
    {{"kh80"}, "192.168.43.1", "1024x1024", "1M", 1024},
    {{"kc30", "ke52", "kd40", "kb21"}, "192.168.43.1", "720x720", "1M", 720},
    {{"kf60", "kg70"}, "192.168.43.1", "960x960", "1M", 960},
    {{"kw9"}, "192.168.43.1", "800x800", "2M", 800},
    {{"kj4"}, "192.168.43.1", "1300x512", "2M", 512},
    {{"kj1", "kw9cm", "kj2", "kj3"}, "192.168.43.1", "1024x1024", "5M", 1024},
}};

void apply(DeviceInfo& info, const char* ip, const char* resolution, const char* bitRate, int pixelSize) {
    info.ip = QString::fromLatin1(ip);
    info.resolution = QString::fromLatin1(resolution);
    info.bitRate = QString::fromLatin1(bitRate);
    info.pixelSize = pixelSize;
}

}  // namespace

DeviceInfo DeviceInfo::getDeviceInfoByWifiName(const QString& name) {
    DeviceInfo info;
    info.wifiName = name;
    apply(info, "192.168.2.1", "512", "", 720);

    const QStringList parts = name.split('_');
    if (parts.size() < 2) return info;
    // For example "Orvanta_KE54_01" gives "ke54" and with it 512x512.
    const QString model = parts.at(1).toLower();

    bool matched = false;
    for (const HotspotRow& row : kHotspotTable) {
        for (const char* code : row.codes) {
            // The whole code must match: "kw9" gives 800x800, while "kw9cm" has its own place in
            // the 1024x1024 row.
            if (code && model == QLatin1String(code)) {
                apply(info, row.ip, row.resolution, row.bitRate, row.pixelSize);
                matched = true;
                break;
            }
        }
        // The inner break leaves only the row's codes; this one ends the search.
        if (matched) break;
    }
    if (!matched) apply(info, "192.168.21.1", "512x512", "1M", 512);

    // Matches anywhere in the code, so "km7a" counts too. It has to follow the fallback above,
    // which would otherwise overwrite it.
    if (model.contains(QLatin1String("km7"))) {
        apply(info, "192.168.0.1", "768x768", "1M", 768);
    } else if (model.contains(QLatin1String("km8"))) {
        apply(info, "192.168.0.1", "1024x1024", "1M", 1024);
    }
    return info;
}

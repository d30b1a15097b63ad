/*
 * Turns device models into ordered name and value pairs, and those pairs into output. The commands
 * build or fetch a Fields list, then pass it to object() for JSON or lines() for reading, so both
 * forms come from the same data. The functions keep no state, and the names given here are the
 * keys a reader of the JSON sees.
 */
#include "commands/records.h"

#include "mvvm/display_settings.h"

#include <QStringList>

namespace Records {

// Inserting a key that is already there replaces its value, so of two fields with one name the
// later wins. QJsonObject keeps its own key order; the list's order shows only in lines().
QJsonObject object(const Fields& fields) {
    QJsonObject o;
    for (const auto& [key, value] : fields) o.insert(key, value);
    return o;
}

QString lines(const Fields& fields, const QString& indent) {
    QStringList out;
    for (const auto& [key, value] : fields) {
        // With 15 significant digits a number such as 1048576 is written in full; the default of 6
        // would give 1.04858e+06.
        const QString text = value.isString() ? value.toString() : QString::number(value.toDouble(), 'g', 15);
        out << indent + key + QStringLiteral(": ") + text;
    }
    return out.join('\n');
}

Fields found(const DeviceInfo& display) {
    // The kind is the second part of the name between underscores, in capitals: "x_ab_1" gives
    // "AB". A name without an underscore has one part and gets an empty kind.
    const QStringList parts = display.wifiName.split('_');
    const DeviceInfo model = DeviceInfo::getDeviceInfoByWifiName(display.wifiName);
    return {{"name", display.wifiName},
            {"address", display.ip},
            {"kind", parts.size() >= 2 ? parts.at(1).toUpper() : QString()},
            {"resolution", model.resolution}};
}

Fields config(const DeviceConfigModel& c) {
    return {{"runStatus", c.runStatus},     {"light", c.light},
            {"currentPlayIndex", c.currentPlayIndex}, {"timingState", c.timingState},
            {"sdAvailable", double(c.sdAvailable)},   {"openTime", c.openTime},
            {"closeTime", c.closeTime},     {"angle", c.angle},
            {"volume", c.volume},           {"breath", c.breath},
            {"autoPlay", c.autoPlay},       {"baseVersion", c.baseVersion},
            {"coreVersion", c.coreVersion}, {"coreMinorVersion", c.coreMinorVersion},
            {"fpgaVersion", c.fpgaVersion}, {"serverType", c.serverType},
            {"playGap", c.playGap},         {"multiListFlag", c.multiListFlag},
            {"rotateSpeed", c.rotateSpeed}, {"remote", c.remote},
            {"playState", c.playState},     {"deviceRole", c.deviceRole},
            {"hotspotState", c.hotspotState}, {"g4State", c.g4State}};
}

Fields mask(const DeviceMaskConfigModel& m) {
    return {{"moveX", m.moveX},
            {"moveY", m.moveY},
            {"maskMode", m.maskMode},
            {"pureWhiteBg", m.pureWhiteBg},
            {"innerDiameterLength", m.innerDiameterLength},
            {"blurLength", m.blurLength},
            {"rightMaskAngle", m.rightMaskAngle},
            {"rightMaskDistance", m.rightMaskDistance},
            {"topMaskAngle", m.topMaskAngle},
            {"topMaskDistance", m.topMaskDistance},
            {"leftMaskAngle", m.leftMaskAngle},
            {"leftMaskDistance", m.leftMaskDistance},
            {"bottomMaskAngle", m.bottomMaskAngle},
            {"bottomMaskDistance", m.bottomMaskDistance}};
}

// Walks the settings table, so a setting added there appears here without a change.
Fields settings(const DeviceConfigModel& config, const DeviceMaskConfigModel& mask) {
    Fields out;
    for (const DisplaySettings::Setting& setting : DisplaySettings::all()) {
        const QString value = DisplaySettings::text(setting, config, mask);
        if (!value.isEmpty()) out.append({setting.name, value});
    }
    return out;
}

}  // namespace Records

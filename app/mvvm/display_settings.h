#pragma once
#include "model/device_config_model.h"
#include "model/device_mask_config_model.h"
#include "mvvm/common_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The settings of one display as the parameter page offers them, in one table that
// the page's view model and scripts share: each with its name on the command line,
// the kind and range of the value as the page shows it, what goes out for that
// value (the encoding and the CommonModel call) and where the display reports it.
namespace DisplaySettings {

enum class Kind {
    number,    // a whole number in [minimum, maximum]
    onOff,     // "on" or "off" (shown 1 or 0)
    choice,    // one of `choices` (shown as its position)
    timeSpan,  // "HH:MM-HH:MM" for timed start and stop, or "off"
};

// In the order of the table.
enum class Id {
    brightness, volume, angle, x, y, speed, playGap, maskMode, whiteBackground, innerDiameter, blur,
    topMaskAngle, topMaskDistance, bottomMaskAngle, bottomMaskDistance, leftMaskAngle, leftMaskDistance,
    rightMaskAngle, rightMaskDistance, hotspot, mobileData, autoPlay, breath, remote, timing, run, play, audioSync,
    serverType, count
};

// A value as the page shows it. A time span carries its times, "HH:mm:ss,HH:mm:ss"
// (shown 1), or none for off (shown 0).
struct Value {
    int shown = 0;
    QString times;
};

struct Setting {
    Id id;
    QString name;  // on the command line
    Kind kind;
    int minimum = 0;  // the shown range; a choice's positions, an on-off 0..1
    int maximum = 0;
    QStringList choices;  // a choice's names on the command line, by position
    QStringList labels;   // a choice's entries on the page (translation keys or texts), by position
    // What the display is sent and how (nullptr: the shown value itself).
    int (*toDisplay)(int shown) = nullptr;
    void (*send)(CommonModel& model, const Value& value, CommonModel::BoolCallback cb,
                 const CommonModel::Device& device) = nullptr;
    // The shown value from the record that reports it (one of the two, or neither).
    int (*fromConfig)(const DeviceConfigModel& config) = nullptr;
    int (*fromMask)(const DeviceMaskConfigModel& mask) = nullptr;

    bool inRange(int shown) const { return shown >= minimum && shown <= maximum; }
    // The value as the display takes it.
    int encoded(int shown) const { return toDisplay ? toDisplay(shown) : shown; }
    // What a value may be, for messages and help: "0..15", "on|off", "normal|low|high", "HH:MM-HH:MM|off".
    QString accepted() const;
};

const QList<Setting>& all();
const Setting& of(Id id);
// The setting of a command-line name; nullptr for none.
const Setting* find(const QString& name);

// A text as the command line gives it, checked against the setting's kind and range.
struct Parsed {
    std::optional<Value> value;
    QString error;  // why the text is refused, in the user's language; empty with a value
};
Parsed parse(const Setting& setting, const QString& text);

// Sends `value`. A value outside the range answers fail(false, badArgument) and sends
// nothing; every answer comes on a later turn or from CommonModel.
void send(const Setting& setting, const Value& value, CommonModel& model, CommonModel::BoolCallback cb,
          const CommonModel::Device& device);
// The command line's way: finds the setting, parses `text` and sends it. An unknown
// name or a refused text is told through UserMessages (its words as parse gives
// them) and answers fail(false, badArgument) without sending anything.
void set(const QString& name, const QString& text, CommonModel& model, CommonModel::BoolCallback cb,
         const CommonModel::Device& device);

// The shown value a record reports for the setting; nullopt when that record does not
// carry it. It may lie outside the range (a play gap of -1: not reported).
std::optional<int> reported(const Setting& setting, const DeviceConfigModel& config);
std::optional<int> reported(const Setting& setting, const DeviceMaskConfigModel& mask);
// The current value in the form `set` takes ("12", "on", "low", "08:00-21:00", "off");
// empty when the records do not report it.
QString text(const Setting& setting, const DeviceConfigModel& config, const DeviceMaskConfigModel& mask);

}  // namespace DisplaySettings

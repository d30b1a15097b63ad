/*
 * Turns text or a shown value into a CommonModel call for one display setting, and turns a
 * display's records back into text. A table built on first use drives it; its rows hold function
 * pointers for encoding, sending and reading. set() goes through find(), parse() and send(), and
 * send() checks the range, encodes and calls the row's own sender. text() goes the other way: a
 * row's reader gives the shown number, which is then checked and worded. Rows are reached by
 * position, so the table must keep the order of Id.
 */
#include "mvvm/display_settings.h"

#include "common/translation/string_extension.h"
#include "common/utils/guarded_call.h"
#include "common/utils/user_messages.h"
#include "config/cloud_server_config.h"
#include "mvvm/params_encoding.h"

#include <QTime>
#include <QTimer>

namespace DisplaySettings {

namespace {

namespace E = ParamsEncoding;
using Callback = CommonModel::BoolCallback;
using Device = CommonModel::Device;
using Config = DeviceConfigModel;
using Mask = DeviceMaskConfigModel;

using IntOp = void (CommonModel::*)(int, Callback, const Device&);
using BoolOp = void (CommonModel::*)(bool, Callback, const Device&);

// The member function is a template argument, so each instance is a plain function that fits the
// pointer Setting::send. Here v.shown already holds the encoded value, put there by the
// namespace's send().
template <IntOp op>
void number(CommonModel& m, const Value& v, Callback cb, const Device& d) {
    (m.*op)(v.shown, std::move(cb), d);
}

template <BoolOp op>
void flag(CommonModel& m, const Value& v, Callback cb, const Device& d) {
    (m.*op)(v.shown != 0, std::move(cb), d);
}

// A time span needs two different calls: 1 passes on v.times, such as "08:00:00,21:00:00", while 0
// calls closeTime() and ignores the times.
void timing(CommonModel& m, const Value& v, Callback cb, const Device& d) {
    if (v.shown) m.openTime(v.times, std::move(cb), d);
    else m.closeTime(std::move(cb), d);
}

int on(bool b) { return b ? 1 : 0; }

// The side is fixed at compile time because Setting::toDisplay takes a single int. maskAngleFrom()
// is the counterpart for the readers; a row must use the same Side in both, or a sent angle could
// read back as another one.
template <E::MaskSide side>
int maskAngleTo(int shown) {
    return E::maskAngleToDisplay(side, shown);
}

template <E::MaskSide side>
int maskAngleFrom(int reported) {
    return E::maskAngleFromDisplay(side, reported);
}

const QString timeFormat = QStringLiteral("HH:mm:ss");
const QString shortTimeFormat = QStringLiteral("HH:mm");

// Works in two passes: first the rows with name, range and sender, then the readers, set into the
// finished rows by position.
QList<Setting> makeTable() {
    using M = CommonModel;
    const auto numberOf = [](Id id, const char* name, int minimum, int maximum, auto send, int (*toDisplay)(int)) {
        return Setting{.id = id, .name = QString::fromLatin1(name), .kind = Kind::number, .minimum = minimum,
                       .maximum = maximum, .toDisplay = toDisplay, .send = send};
    };
    const auto onOff = [](Id id, const char* name, auto send) {
        return Setting{.id = id, .name = QString::fromLatin1(name), .kind = Kind::onOff, .minimum = 0, .maximum = 1,
                       .send = send};
    };
    // The range follows from the number of choices: four mask modes give 0..3, and an empty list
    // gives a maximum of -1, which no value meets. The position is what goes out, so reordering
    // the names changes what the display is told: "low" is sent as 1.
    const auto choice = [](Id id, const char* name, const QStringList& choices, const QStringList& labels,
                           auto send) {
        return Setting{.id = id, .name = QString::fromLatin1(name), .kind = Kind::choice, .minimum = 0,
                       .maximum = int(choices.size()) - 1, .choices = choices, .labels = labels, .send = send};
    };
    using Side = E::MaskSide;
    // The rows must stand in the order of Id without gaps, as of() and the readers below index by
    // int(id). A misplaced row would get another setting's reader, and the compiler would not
    // notice.
    QList<Setting> t{
        numberOf(Id::brightness, "brightness", 0, 15, number<&M::setDeviceLight>, nullptr),
        numberOf(Id::volume, "volume", 0, 10, number<&M::setVolume>, nullptr),
        numberOf(Id::angle, "angle", 0, 359, number<&M::setAngle>, E::angleToDisplay),
        numberOf(Id::x, "x", -127, 127, number<&M::moveX>, E::screenXToDisplay),
        numberOf(Id::y, "y", -127, 127, number<&M::moveY>, E::screenYToDisplay),
        choice(Id::speed, "speed", {"normal", "low", "high"}, {"normal", "lowSpeed", "highSpeed"},
               number<&M::setRotateSpeed>),
        choice(Id::playGap, "play-gap", {"0.5s", "1s", "1.5s", "2s", "2.5s", "3s", "0s"},
               {"0.5s", "1s", "1.5s", "2s", "2.5s", "3s", "0s"}, number<&M::setPlayGap>),
        choice(Id::maskMode, "mask-mode", {"none", "top", "bottom", "bottom-mixed"},
               {"noMask", "topLevelMask", "bottomLevelMask", "bottomLevelMixedMask"}, number<&M::setMaskMode>),
        onOff(Id::whiteBackground, "white-background", flag<&M::setPureWhiteBg>),
        numberOf(Id::innerDiameter, "inner-diameter", 0, 360, number<&M::setInnerDiameterLength>, nullptr),
        numberOf(Id::blur, "blur", 0, 255, number<&M::setBlurLength>, nullptr),
        numberOf(Id::topMaskAngle, "top-mask-angle", -512, 512, number<&M::setTopMaskAngle>, maskAngleTo<Side::top>),
        numberOf(Id::topMaskDistance, "top-mask-distance", 360, 1023, number<&M::setTopMaskDistance>, nullptr),
        // The bottom side ends one short of its half turn: the display's angles stop at 2047.
        numberOf(Id::bottomMaskAngle, "bottom-mask-angle", -512, 511, number<&M::setBottomMaskAngle>,
                 maskAngleTo<Side::bottom>),
        numberOf(Id::bottomMaskDistance, "bottom-mask-distance", 360, 1023, number<&M::setBottomMaskDistance>, nullptr),
        numberOf(Id::leftMaskAngle, "left-mask-angle", -512, 512, number<&M::setLeftMaskAngle>,
                 maskAngleTo<Side::left>),
        numberOf(Id::leftMaskDistance, "left-mask-distance", 360, 1023, number<&M::setLeftMaskDistance>, nullptr),
        numberOf(Id::rightMaskAngle, "right-mask-angle", -512, 512, number<&M::setRightMaskAngle>,
                 maskAngleTo<Side::right>),
        numberOf(Id::rightMaskDistance, "right-mask-distance", 360, 1023, number<&M::setRightMaskDistance>, nullptr),
        onOff(Id::hotspot, "hotspot", flag<&M::deviceSetHotspot>),
        onOff(Id::mobileData, "4g", flag<&M::deviceSet4G>),
        onOff(Id::autoPlay, "auto-play", flag<&M::deviceAutoPlay>),
        onOff(Id::breath, "breath", flag<&M::deviceBreath>),
        onOff(Id::remote, "remote", flag<&M::deviceRemote>),
        Setting{.id = Id::timing, .name = "timing", .kind = Kind::timeSpan, .minimum = 0, .maximum = 1, .send = timing},
        onOff(Id::run, "run", flag<&M::deviceRun>),
        onOff(Id::play, "play", flag<&M::devicePlay>),
        onOff(Id::audioSync, "audio-sync", flag<&M::deviceAudioSync>),
        choice(Id::serverType, "server-type", CloudServerConfig::hosts(), CloudServerConfig::hosts(),
               number<&M::setServerType>),
    };

    // Where the display reports each one, as the page shows it.
    const auto fromConfig = [&t](Id id, int (*read)(const Config&)) { t[int(id)].fromConfig = read; };
    const auto fromMask = [&t](Id id, int (*read)(const Mask&)) { t[int(id)].fromMask = read; };
    fromConfig(Id::brightness, [](const Config& c) { return c.light; });
    fromConfig(Id::volume, [](const Config& c) { return c.volume; });
    fromConfig(Id::angle, [](const Config& c) { return E::angleFromDisplay(c.angle); });
    fromMask(Id::x, [](const Mask& m) { return E::screenXFromDisplay(m.moveX); });
    fromMask(Id::y, [](const Mask& m) { return E::screenYFromDisplay(m.moveY); });
    fromConfig(Id::speed, [](const Config& c) { return c.rotateSpeed; });
    fromConfig(Id::playGap, [](const Config& c) { return c.playGap; });
    fromMask(Id::maskMode, [](const Mask& m) { return m.maskMode; });
    fromMask(Id::whiteBackground, [](const Mask& m) { return on(m.pureWhiteBg == 1); });
    fromMask(Id::innerDiameter, [](const Mask& m) { return m.innerDiameterLength; });
    fromMask(Id::blur, [](const Mask& m) { return m.blurLength; });
    fromMask(Id::topMaskAngle, [](const Mask& m) { return maskAngleFrom<Side::top>(m.topMaskAngle); });
    fromMask(Id::topMaskDistance, [](const Mask& m) { return m.topMaskDistance; });
    fromMask(Id::bottomMaskAngle, [](const Mask& m) { return maskAngleFrom<Side::bottom>(m.bottomMaskAngle); });
    fromMask(Id::bottomMaskDistance, [](const Mask& m) { return m.bottomMaskDistance; });
    fromMask(Id::leftMaskAngle, [](const Mask& m) { return maskAngleFrom<Side::left>(m.leftMaskAngle); });
    fromMask(Id::leftMaskDistance, [](const Mask& m) { return m.leftMaskDistance; });
    fromMask(Id::rightMaskAngle, [](const Mask& m) { return maskAngleFrom<Side::right>(m.rightMaskAngle); });
    fromMask(Id::rightMaskDistance, [](const Mask& m) { return m.rightMaskDistance; });
    fromConfig(Id::hotspot, [](const Config& c) { return on(c.hotspotState == 1); });
    fromConfig(Id::mobileData, [](const Config& c) { return on(c.g4State == 1); });
    fromConfig(Id::autoPlay, [](const Config& c) { return on(c.autoPlay == 1); });
    // Here 0 reads as on, the reverse of hotspot or auto-play; only the report is reversed, as the
    // sender passes true for on.
    fromConfig(Id::breath, [](const Config& c) { return on(c.breath == 0); });
    // A display without a remote control (or that does not say) reports a negative value.
    fromConfig(Id::remote, [](const Config& c) { return c.remote < 0 ? -1 : on(c.remote == 0); });
    fromConfig(Id::timing, [](const Config& c) { return on(c.timingState == 1); });
    fromConfig(Id::run, [](const Config& c) { return on(c.runStatus == 1); });
    // 3 reads as on and other values from 0 up as off. A negative one becomes -1, outside 0..1, so
    // text() returns nothing instead of a false "off".
    fromConfig(Id::play, [](const Config& c) { return c.playState < 0 ? -1 : on(c.playState == 3); });
    // Audio sync gets no reader, so reported() gives nullopt for both records and text() is empty
    // for it.
    fromConfig(Id::serverType, [](const Config& c) { return c.serverType; });
    return t;
}

// A refused value's answer, on a later turn as CommonModel's answers come.
void refuseLater(Callback cb) {
    // The callback moves into the timer's lambda and so outlives the caller's frame. The timer
    // fires only if the calling thread runs an event loop.
    QTimer::singleShot(0, [cb = std::move(cb)] {
        guardedCall("display setting callback", cb, ResponseModel<bool>::fail(false, FailReason::badArgument));
    });
}

// "08:00:00" as "08:00"; empty when it is no time of day.
QString shortTime(const QString& stored) {
    const QTime t = QTime::fromString(stored, timeFormat);
    return t.isValid() ? t.toString(shortTimeFormat) : QString();
}

// Turns "08:00-21:00" into "08:00:00,21:00:00", the form Value::times holds. The order of the two
// times is not looked at, so "22:00-06:00" passes too.
std::optional<QString> timesOf(const QString& span) {
    const QStringList parts = span.split(QLatin1Char('-'));
    if (parts.size() != 2) return std::nullopt;
    QStringList out;
    for (const QString& part : parts) {
        // Two digits each, as the text is read back.
        const QTime t = QTime::fromString(part, shortTimeFormat);
        // Comparing the reformatted time with the input refuses a single-digit hour or a space
        // beside the dash, even where the read itself would accept it.
        if (!t.isValid() || t.toString(shortTimeFormat) != part) return std::nullopt;
        out.append(t.toString(timeFormat));
    }
    return out.join(QLatin1Char(','));
}

}  // namespace

QString Setting::accepted() const {
    switch (kind) {
    case Kind::number: return QStringLiteral("%1..%2").arg(minimum).arg(maximum);
    case Kind::onOff: return QStringLiteral("on|off");
    case Kind::choice: return choices.join(QLatin1Char('|'));
    case Kind::timeSpan: return QStringLiteral("HH:MM-HH:MM|off");
    }
    return {};
}

// Built once, on the first call, and kept until the program ends, so pointers from find() stay
// valid. The names for server-type are therefore those that CloudServerConfig::hosts() gave at
// that moment.
const QList<Setting>& all() {
    static const QList<Setting> table = makeTable();
    return table;
}

// Id::count has no row and must not be passed here.
const Setting& of(Id id) { return all().at(int(id)); }

const Setting* find(const QString& name) {
    for (const Setting& s : all()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

Parsed parse(const Setting& setting, const QString& text) {
    const QString t = text.trimmed();
    // Whole sentences of the table; the setting's name and the values stay as typed.
    // One arg() call: a "%" in the text is never read as a place holder.
    const auto refused = [&](const char* key, const auto&... values) {
        // The setting's name fills the first place holder and the untrimmed text the last, with
        // the kind's values between them. For a number the order is name, minimum, maximum, text,
        // and the translations must number them so.
        return Parsed{std::nullopt, StringExtension::tr(QString::fromLatin1(key)).arg(setting.name, values..., text)};
    };
    switch (setting.kind) {
    case Kind::number: {
        bool ok = false;
        // ok is false for empty text, for letters after the digits and for a number too large for
        // int, so none of these passes as 0. Brightness takes "15" and refuses "16".
        const int v = t.toInt(&ok, 10);
        if (!ok || !setting.inRange(v))
            return refused("settingTakesNumber", QString::number(setting.minimum), QString::number(setting.maximum));
        return {Value{v}, {}};
    }
    case Kind::onOff:
        if (t.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0) return {Value{1}, {}};
        if (t.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) return {Value{0}, {}};
        return refused("settingTakesOnOff");
    case Kind::choice:
        for (int i = 0; i < setting.choices.size(); ++i) {
            if (t.compare(setting.choices.at(i), Qt::CaseInsensitive) == 0) return {Value{i}, {}};
        }
        return refused("settingTakesChoice", setting.choices.join(QStringLiteral(", ")));
    case Kind::timeSpan:
        if (t.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) return {Value{0}, {}};
        if (const std::optional<QString> times = timesOf(t)) return {Value{1, *times}, {}};
        return refused("settingTakesTimes");
    }
    return refused("settingTakesValue", setting.accepted());
}

void send(const Setting& setting, const Value& value, CommonModel& model, CommonModel::BoolCallback cb,
          const CommonModel::Device& device) {
    // The check comes before encoding because minimum and maximum are in shown units. It covers
    // only shown: for a time span that is on, the caller must have filled in times.
    if (!setting.inRange(value.shown)) {
        refuseLater(std::move(cb));
        return;
    }
    // This calls the row's function pointer, not this function again.
    setting.send(model, Value{setting.encoded(value.shown), value.times}, std::move(cb), device);
}

// An unknown name and a refused text share the way out at the end. cb is moved either into send()
// or into refuseLater(), so one call hands it on just once.
void set(const QString& name, const QString& text, CommonModel& model, CommonModel::BoolCallback cb,
         const CommonModel::Device& device) {
    QString error;
    if (const Setting* s = find(name)) {
        const Parsed parsed = parse(*s, text);
        if (parsed.value) {
            send(*s, *parsed.value, model, std::move(cb), device);
            return;
        }
        error = parsed.error;
    } else {
        error = StringExtension::tr(QStringLiteral("settingNoSuch")).arg(name);
    }
    UserMessages::text(error);
    refuseLater(std::move(cb));
}

// The reader's answer is passed on unchecked, so a caller that uses it as a position must test
// inRange() first.
std::optional<int> reported(const Setting& setting, const DeviceConfigModel& config) {
    if (!setting.fromConfig) return std::nullopt;
    return setting.fromConfig(config);
}

std::optional<int> reported(const Setting& setting, const DeviceMaskConfigModel& mask) {
    if (!setting.fromMask) return std::nullopt;
    return setting.fromMask(mask);
}

// The mask record is asked only when the row has no config reader. The result can go through
// parse() again: play gap position 1 gives "1s", which parses back to 1.
QString text(const Setting& setting, const DeviceConfigModel& config, const DeviceMaskConfigModel& mask) {
    std::optional<int> shown = reported(setting, config);
    if (!shown) shown = reported(setting, mask);
    // This also keeps a reported -1, or a position past the last choice, away from choices.at()
    // below.
    if (!shown || !setting.inRange(*shown)) return {};
    switch (setting.kind) {
    case Kind::number: return QString::number(*shown);
    case Kind::onOff: return *shown ? QStringLiteral("on") : QStringLiteral("off");
    case Kind::choice: return setting.choices.at(*shown);
    case Kind::timeSpan: {
        if (!*shown) return QStringLiteral("off");
        const QString start = shortTime(config.openTime);
        const QString stop = shortTime(config.closeTime);
        return start.isEmpty() || stop.isEmpty() ? QString() : start + QLatin1Char('-') + stop;
    }
    }
    return {};
}

}  // namespace DisplaySettings

// The parameter page's first sections: device information, brightness, volume,
// device switches and timed start and stop.
#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "config/cloud_server_config.h"
#include "mvvm/display_settings.h"
#include "pages/paramsConfig/params_config_page.h"
#include "pages/paramsConfig/params_section_parts.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using VM = ParamsConfigViewModel;
namespace P = ParamsParts;
namespace DS = DisplaySettings;

// Mebibyte: 1024 * 1024 bytes, held as qint64 so the card size is divided in 64 bits.
constexpr qint64 kMegabyte = 1048576;

// The server a display reports: its host name for 0 to 2, else the number itself.
QString serverText(int serverType) {
    const QStringList& hosts = CloudServerConfig::hosts();
    return serverType >= 0 && serverType < hosts.size() ? hosts.at(serverType) : QString::number(serverType);
}
}  // namespace

// The panel is built inside a callback tied to deviceConfigId, the id _setDeviceConfig notifies
// after storing a report. Everything shown is therefore read from deviceConfig inside the
// callback, not captured when the page is built.
QWidget* ParamsConfigPage::_buildDeviceInfo() {
    auto vm = viewModelPtr();
    return new ListenWidget(vm, VM::deviceConfigId, [vm]() -> QWidget* {
        const DeviceConfigModel& c = vm->deviceConfig.value();
        const QString server = serverText(c.serverType);
        // The values are worked out once per build. Only role 1 reads as the first text, any other
        // number as the second. Free card space below zero counts as 0, and the division drops the
        // rest: 1572864 bytes show as "1M".
        const struct {
            const char* key;
            QString value;
        } rows[] = {
            {"currentState", S::tr(c.deviceRole == 1 ? "materDevice" : "followDevice")},
            {"coreVersion", c.coreVersion},
            {"baseVersion", c.baseVersion},
            {"fpgaVersion", c.fpgaVersion},
            {"sdAvailable", QString::number(qMax<qint64>(0, c.sdAvailable) / kMegabyte) + QStringLiteral("M")},
            {"connectServer", server},
        };
        // P::panel returns the frame and hands back its inner layout through the pointer. Rows go
        // into that layout, so column is only usable after the call.
        QVBoxLayout* column = nullptr;
        Panel* panel = P::panel("deviceInfoPanel", &column);
        // One key serves three purposes: translation key, row name and value name. "coreVersion"
        // gives the widgets info_coreVersion and infoValue_coreVersion, so renaming a key also
        // renames the widgets.
        for (const auto& r : rows) {
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("info_") + r.key);
            QHBoxLayout* layout = P::rowLayout(line, ScreenUtil::w(6));
            layout->addWidget(Theme::label(S::tr(r.key), Theme::Text::body));
            layout->addWidget(Theme::label(r.value, Theme::Text::body, QStringLiteral("infoValue_") + r.key), 1);
            column->addWidget(line);
        }
        return panel;
    });
}

// Shared body of the brightness and volume sections. The setting supplies the range, the id says
// which notification moves the slider, and the two member pointers choose the field and its
// setter. The key also names the widgets: "briControl" gives briControlPanel and briControlSlider.
QWidget* ParamsConfigPage::_sendingSlider(const QString& key, const QString& id, DS::Id setting, Rx<int> VM::*value,
                                          void (VM::*setter)(int, bool)) {
    auto vm = viewModelPtr();
    QVBoxLayout* column = nullptr;
    Panel* panel = P::panel(key + QStringLiteral("Panel"), &column);
    column->addWidget(Theme::sectionLabel(S::tr(key)));
    // The lambdas copy the shared view model and the member pointers, because they run long after
    // this method has returned and its parameters are gone.
    ValueSlider* slider = P::slider(
        vm, key + QStringLiteral("Slider"), Qt::Horizontal, DS::of(setting).minimum, DS::of(setting).maximum, true, id,
        [vm, value] { return ((*vm).*value).value(); },
        // Every value the slider reports goes out; releasing it adds nothing.
        [vm, setter](int v) { ((*vm).*setter)(v, true); });
    Accessible::setNameKey(slider, key);
    column->addWidget(slider);
    return panel;
}

QWidget* ParamsConfigPage::_buildLight() {
    return _sendingSlider("briControl", VM::lightId, DS::Id::brightness, &VM::light, &VM::setLight);
}

QWidget* ParamsConfigPage::_buildVolume() {
    return _sendingSlider("volumeControl", VM::volumeId, DS::Id::volume, &VM::volume, &VM::setVolume);
}

// None of these switches stores its own state. A click goes through _sendThenRefresh, which sends
// the command and, after success, reads the configuration again; that report then moves the
// switch. After a refusal deviceConfig is unchanged, so the reported state still stands.
QWidget* ParamsConfigPage::_buildControl() {
    auto vm = viewModelPtr();
    QVBoxLayout* column = nullptr;
    Panel* panel = P::panel("deviceControlPanel", &column);
    // They show what the display reports: a click asks, and the new report moves them.
    column->addWidget(P::switchRow(vm, "startSwitch", Theme::label(S::tr("startSwitch"), Theme::Text::body),
                                   {VM::deviceConfigId}, [vm] { return vm->deviceConfig.value().autoPlay == 1; },
                                   [vm](bool on) { vm->setAutoPlay(on); }));
    // Breathing is reported the other way round from auto play: 0 means on. Only the reading is
    // turned here; the setter gets the plain on or off.
    column->addWidget(P::switchRow(vm, "breathingSwitch", Theme::label(S::tr("breathingSwitch"), Theme::Text::body),
                                   {VM::deviceConfigId}, [vm] { return vm->deviceConfig.value().breath == 0; },
                                   [vm](bool on) { vm->setBreath(on); }));
    // The remote field carries three cases: 0 is on, a positive number is off, and a negative one
    // means there is nothing to switch. In the last case the switch would read as off, but
    // showWhile hides the whole row.
    QWidget* remote = P::switchRow(vm, "remoteSwitch", Theme::label(S::tr("remoteSwitch"), Theme::Text::body),
                                   {VM::deviceConfigId}, [vm] { return vm->deviceConfig.value().remote == 0; },
                                   [vm](bool on) { vm->setRemote(on); });
    // Only displays that report a remote control have the row.
    P::showWhile(vm, {VM::deviceConfigId}, remote, [vm] { return vm->deviceConfig.value().remote >= 0; });
    column->addWidget(remote);
    return panel;
}

// The switch and both time rows depend on the same report, so they change together: timingState 1
// turns the switch on and makes the rows active.
QWidget* ParamsConfigPage::_buildTimingOpenOff() {
    auto vm = viewModelPtr();
    QVBoxLayout* column = nullptr;
    Panel* panel = P::panel("timingPanel", &column);
    column->addWidget(P::switchRow(vm, "timingSetting", Theme::label(S::tr("timingSetting"), Theme::Text::body),
                                   {VM::deviceConfigId}, [vm] { return vm->deviceConfig.value().timingState == 1; },
                                   [vm](bool on) { vm->setTimeOpenOrOffTime(on); }));

    // The time rows: white with an arrow, and open the picker, only while timing is on.
    const auto timeRow = [vm](const QString& name, const char* key, bool start) -> QWidget* {
        // name, key and start are captured by value because this callback outlives both timeRow
        // and the method. key stays a bare pointer, so callers must pass a string literal or other
        // text that lives as long.
        return new ListenWidget(vm, VM::deviceConfigId, [vm, name, key, start]() -> QWidget* {
            const bool on = vm->deviceConfig.value().timingState == 1;
            // These two strings have no notification of their own. _setDeviceConfig fills them
            // before it notifies deviceConfigId, so the rebuild finds the new times here.
            const QString stored = start ? vm->timeOpenTime : vm->timeOffTime;
            // The tap handler is set even while timing is off; pickTime checks timingState itself
            // and returns without opening anything.
            TapArea* line = new TapArea([vm, start] { vm->pickTime(start); });
            line->setObjectName(name);
            line->setProperty("active", on);
            line->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
            line->setFixedHeight(ScreenUtil::w(Theme::Size::controlHeight));
            QHBoxLayout* layout = P::rowLayout(line, ScreenUtil::w(10));
            Theme::TextStyle look = Theme::Text::body;
            // look is a copy of the body style, so greying it here does not touch other labels.
            if (!on) look.color = Theme::Color::inactiveText;
            layout->addWidget(Theme::label(S::tr(key), look), 1);
            layout->addWidget(Theme::label(stored, look, name + QStringLiteral("Time")));
            // The row is built anew for each state, so the arrow is simply left out while timing
            // is off rather than hidden.
            if (on) {
                auto* arrow = new QLabel;
                arrow->setObjectName(name + QStringLiteral("Arrow"));
                arrow->setPixmap(Icons::chevronRight(ScreenUtil::w(Theme::Size::icon), Theme::Color::text));
                layout->addWidget(arrow);
            }
            return line;
        });
    };
    column->addWidget(timeRow("timedStartupRow", "timedStartup", true));
    column->addWidget(timeRow("timedShutdownRow", "timedShutdown", false));
    return panel;
}

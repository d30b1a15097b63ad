// The network, hot-spot and mobile-data, rotation and play-gap, and Bluetooth sections.
#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "device/holo_device.h"
#include "pages/paramsConfig/params_config_page.h"
#include "pages/paramsConfig/params_section_parts.h"
#include "pages/paramsConfig/rotation_preview.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using VM = ParamsConfigViewModel;
namespace P = ParamsParts;

constexpr double kPreview = 120;  // design units across

// The translation is looked up when the label is made, so a label already on screen keeps its text
// until its section is built again.
QLabel* text(const char* key) { return Theme::label(S::tr(key), Theme::Text::body); }
}  // namespace

QWidget* ParamsConfigPage::_buildNetSetting() {
    auto vm = viewModelPtr();
    QVBoxLayout* column = nullptr;
    Panel* panel = P::panel("netPanel", &column);

    // Newer firmware takes a cloud server with the Wi-Fi set-up; only then is it offered.
    QWidget* cloud = P::row("cloudServerRow", text("cloudServerUrl"),
                            P::picker(vm, VM::selectedCloudServerUrlIndexId, "cloudServerPicker",
                                      [vm] { return vm->cloudServerUrlList; },
                                      [vm] { return vm->selectedCloudServerUrlIndex.value(); },
                                      [vm](int index) { vm->setCloudServerUrlIndex(index); }));
    // Tied to the device configuration so that the row can appear or vanish when a report comes in
    // after the section was built.
    P::showWhile(vm, {VM::deviceConfigId}, cloud, [vm] { return vm->showsCloudServerChoice(); });
    column->addWidget(cloud);

    column->addWidget(Theme::sectionLabel(S::tr("configWifi")));
    // Name and password side by side, one above the other where their hints would not fit.
    auto* wifi = new QWidget;
    wifi->setObjectName("wifiRow");
    QHBoxLayout* wifiRow = P::rowLayout(wifi, ScreenUtil::w(10));
    auto* fields = new QWidget;
    auto* wrap = new P::WrapLayout(0, ScreenUtil::w(10), fields);
    // The text controllers belong to the view model, not to the fields. That is why configWifi
    // below is called without arguments, and why a new field has to be given the same controller.
    wrap->addWidget(P::field("wifiNameField", vm->wifiNameController, S::tr("plzInputWifi"), false));
    wrap->addWidget(P::field("wifiPasswordField", vm->wifiPasswordController, S::tr("plzInputPassword"), true));
    // The fields take all spare width and the button keeps its own, centred beside them even when
    // the fields stand one above the other.
    wifiRow->addWidget(fields, 1);
    wifiRow->addWidget(Theme::pillButton("setWifiButton", S::tr("setWifi"), [vm] { vm->configWifi(); }), 0,
                       Qt::AlignVCenter);
    column->addWidget(wifi);

    // Only the pill's kind is named in the options; the others keep their defaults.
    column->addWidget(P::row("generalModeRow", text("backToGeneralMode"),
                             Theme::pillButton("generalModeButton", S::tr("generalMode"), [vm] { vm->backToNormalMode(); },
                                               {.kind = Theme::PillKind::danger})));
    return panel;
}

QWidget* ParamsConfigPage::_build4GSpot() {
    auto vm = viewModelPtr();
    QVBoxLayout* column = nullptr;
    Panel* panel = P::panel("hotSpotPanel", &column);
    column->addWidget(P::switchRow(vm, "hotSpot", text("deviceHotspot"), {VM::hotSpotId},
                                   [vm] { return vm->hotSpot.value(); },
                                   [vm](bool on) { vm->setHotSpot(on, true); }));
    // This switch shows g4State but listens to hotSpotId. A change of g4State has to be notified
    // under that id, or the switch keeps its old position.
    column->addWidget(P::switchRow(vm, "mobileData", Theme::label(QStringLiteral("4G"), Theme::Text::body),
                                   {VM::hotSpotId}, [vm] { return vm->g4State.value(); },
                                   [vm](bool on) { vm->set4gState(on, true); }));

    auto* name = new QWidget;
    name->setObjectName("hotspotNameRow");
    QHBoxLayout* nameRow = P::rowLayout(name, 0);
    nameRow->addWidget(text("hotspotName"));
    Theme::TextStyle highlight = Theme::Text::body;
    highlight.color = Theme::Color::accent;
    // The name is read once while building, so a later rename shows after a rebuild. Without a
    // device the label is empty.
    nameRow->addWidget(Theme::label(_device ? _device->name : QString(), highlight, "hotspotNameText"), 1);
    column->addWidget(name);

    column->addWidget(Theme::sectionLabel(S::tr("hotspotPassword")));
    auto* password = new QWidget;
    password->setObjectName("hotspotPasswordRow");
    QHBoxLayout* passwordRow = P::rowLayout(password, ScreenUtil::w(10));
    // The length is the view model's constant, so field and view model work with one number. Like
    // the Wi-Fi fields, this one edits a controller of the view model, and the button passes no
    // text.
    passwordRow->addWidget(P::field("hotspotPasswordField", vm->hotspotPasswordController,
                                    S::tr("plzInputHotspotPassword"), true, VM::hotspotPasswordLength),
                           1);
    passwordRow->addWidget(Theme::pillButton("hotspotPasswordButton", S::tr("sure"), [vm] { vm->modify4gSpotPassword(); }));
    column->addWidget(password);
    return panel;
}

QWidget* ParamsConfigPage::_buildRotateSpeedAndPlayGap() {
    auto vm = viewModelPtr();
    QVBoxLayout* column = nullptr;
    Panel* panel = P::panel("rotatePanel", &column);
    // Stands outside the group below, so the play gap stays on offer for displays that report no
    // rotation speed.
    column->addWidget(P::row("playGapRow", text("videoPlayGap"),
                             P::picker(vm, VM::playGapIndexId, "playGapPicker", [vm] { return vm->playGapList; },
                                       [vm] { return vm->selectedPlayGapIndex.value(); },
                                       [vm](int index) { vm->setPlayGapIndex(index, true); })));

    // Picker and preview share one parent so that a single condition can hide both.
    auto* speed = new QWidget;
    speed->setObjectName("rotateSpeedRows");
    QVBoxLayout* speedRows = P::columnLayout(speed, ScreenUtil::w(10));
    speedRows->addWidget(P::row("rotateSpeedRow", text("rotateSpeed"),
                                P::picker(vm, VM::rotateSpeedId, "rotateSpeedPicker", [vm] { return vm->rotateSpeedList; },
                                          [vm] { return vm->rotateSpeed.value(); },
                                          [vm](int index) { vm->setRotateSpeed(index, true); })));
    // Turns at the chosen speed: the view model sets the animation's period.
    auto* cross = new RotationCross(vm->rotateAnimController.get(), ScreenUtil::w(kPreview));
    // The preview was given the pointer held by the view model's unique_ptr. initState creates
    // that controller, so it must have run before this section is built; otherwise the pointer
    // would be null.
    speedRows->addWidget(cross, 0, Qt::AlignHCenter);
    // This tests the speed in the device's report, not the picker's own rotateSpeed index. A
    // report of 0 shows the group, -1 hides it.
    P::showWhile(vm, {VM::deviceConfigId}, speed, [vm] { return vm->deviceConfig.value().rotateSpeed >= 0; });
    column->addWidget(speed);
    return panel;
}

QWidget* ParamsConfigPage::_buildBluetooth() {
    auto vm = viewModelPtr();
    QVBoxLayout* column = nullptr;
    Panel* panel = P::panel("bluetoothPanel", &column);
    // The picker itself listens to the selected index only. The outer listener builds the row anew
    // when the device list changes, so that the new names are picked up.
    column->addWidget(new ListenWidget(vm, VM::bluetoothDeviceListId, [vm] {
        const auto names = [vm] {
            QStringList out;
            // The names keep the order and length of the device list, because the picker hands
            // back a position. Leaving out a duplicate or empty name would shift the later entries
            // and select the wrong device.
            for (const BluetoothDeviceModel& d : vm->bluetoothDeviceList.value()) out.append(d.name);
            return out;
        };
        return P::row("bluetoothListRow", text("bluetoothList"),
                      P::picker(vm, VM::btDeviceIndexId, "bluetoothPicker", names,
                                [vm] { return vm->selectedBtDeviceIndex.value(); },
                                [vm](int index) { vm->setBtDeviceIndex(index); }));
    }));
    // The buttons stay outside the listener, so a list that arrives after a rescan does not
    // replace them.
    auto* buttons = new QWidget;
    QHBoxLayout* buttonRow = P::rowLayout(buttons, ScreenUtil::w(Theme::Size::gap));
    buttonRow->addWidget(Theme::pillButton("rescanButton", S::tr("rescan"), [vm] { vm->reScanBluetooth(); }));
    buttonRow->addWidget(Theme::pillButton("btConnectButton", S::tr("btConnect"), [vm] { vm->connectBluetooth(); }));
    // Keeps both buttons at the left at their own width.
    buttonRow->addStretch(1);
    column->addWidget(buttons);
    return panel;
}

#include "pages/paramsConfig/params_config_view_model.h"

#include "common/translation/string_extension.h"
#include "common/view/widget/time_of_day_picker.h"
#include "config/cloud_server_config.h"
#include "config/global_config.h"
#include "device/holo_device.h"
#include "pages/paramsConfig/params_encoding.h"
#include "utils/dialog_util.h"
#include "utils/pc_sp_util.h"
#include "utils/screen_util.h"
#include "utils/toast_util.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {
using S = StringExtension;
using VM = ParamsConfigViewModel;
using Setting = VM::Setting;
using Callback = CommonModel::BoolCallback;
using Device = CommonModel::Device;
namespace E = ParamsEncoding;

void errorToast(const QString& key) { ToastUtil::showPcToast(GlobalConfig::rootContext, S::tr(key)); }
void successToast(const QString& key) { ToastUtil::showPcToast(GlobalConfig::rootContext, S::tr(key), true); }

const char* settingFailed(int) { return "settingFailed"; }

// How one optimistic setting is shown again and sent.
struct SettingSpec {
    void (*store)(VM& vm, int shown);  // the setter without sending
    void (*send)(CommonModel& m, int shown, Callback cb, const Device& d);
    const char* (*refusedKey)(int shown);
};

const SettingSpec& specOf(Setting s) {
    using Side = E::MaskSide;
    static const std::array<SettingSpec, size_t(Setting::count)> table{{
        {[](VM& vm, int v) { vm.setLight(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setDeviceLight(v, std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setVolume(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setVolume(v, std::move(cb), d); }, settingFailed},
        {[](VM& vm, int v) { vm.setAngle(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setAngle(E::angleToDisplay(v), std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setScreenXY(v, true); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.moveX(E::screenXToDisplay(v), std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setScreenXY(v, false); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.moveY(E::screenYToDisplay(v), std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setRotateSpeed(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setRotateSpeed(v, std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setPlayGapIndex(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setPlayGap(v, std::move(cb), d); }, settingFailed},
        {[](VM& vm, int v) { vm.setMaskModeIndex(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setMaskMode(v, std::move(cb), d); }, settingFailed},
        {[](VM& vm, int v) { vm.setPureWhiteBg(v != 0); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setPureWhiteBg(v != 0, std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setInnerDiameterLength(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setInnerDiameterLength(v, std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setBlurLength(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setBlurLength(v, std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setTopMaskAngle(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) {
             m.setTopMaskAngle(E::maskAngleToDisplay(Side::top, v), std::move(cb), d);
         },
         settingFailed},
        {[](VM& vm, int v) { vm.setTopMaskDistance(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setTopMaskDistance(v, std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setBottomMaskAngle(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) {
             m.setBottomMaskAngle(E::maskAngleToDisplay(Side::bottom, v), std::move(cb), d);
         },
         settingFailed},
        {[](VM& vm, int v) { vm.setBottomMaskDistance(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setBottomMaskDistance(v, std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setLeftMaskAngle(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) {
             m.setLeftMaskAngle(E::maskAngleToDisplay(Side::left, v), std::move(cb), d);
         },
         settingFailed},
        {[](VM& vm, int v) { vm.setLeftMaskDistance(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setLeftMaskDistance(v, std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setRightMaskAngle(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) {
             m.setRightMaskAngle(E::maskAngleToDisplay(Side::right, v), std::move(cb), d);
         },
         settingFailed},
        {[](VM& vm, int v) { vm.setRightMaskDistance(v); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.setRightMaskDistance(v, std::move(cb), d); },
         settingFailed},
        {[](VM& vm, int v) { vm.setHotSpot(v != 0); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.deviceSetHotspot(v != 0, std::move(cb), d); },
         [](int v) { return v ? "openHotspotFail" : "closeHotspotFail"; }},
        {[](VM& vm, int v) { vm.set4gState(v != 0); },
         [](CommonModel& m, int v, Callback cb, const Device& d) { m.deviceSet4G(v != 0, std::move(cb), d); },
         [](int v) { return v ? "open4gFail" : "close4gFail"; }},
    }};
    return table[size_t(s)];
}

bool inRange(int index, qsizetype size) { return index >= 0 && index < size; }

QStringList translated(const QStringList& keys) {
    QStringList out;
    for (const QString& k : keys) out.append(S::tr(k));
    return out;
}

// Characters as a person counts them (a surrogate pair is one).
qsizetype characterCount(const QString& text) { return text.toUcs4().size(); }

}  // namespace

ParamsConfigViewModel::ParamsConfigViewModel()
    : maskModeList(translated({"noMask", "topLevelMask", "bottomLevelMask", "bottomLevelMixedMask"})),
      cloudServerUrlList(CloudServerConfig::choices()),
      playGapList({"0.5s", "1s", "1.5s", "2s", "2.5s", "3s", "0s"}),
      rotateSpeedList(translated({"normal", "lowSpeed", "highSpeed"})),
      _today([] { return QDate::currentDate(); }) {
    // Until a report arrives, the start values are what the display is taken to hold.
    _queues[size_t(Setting::rotateSpeed)] = CoalescedSend(rotateSpeed);
    for (Setting s : {Setting::topMaskDistance, Setting::bottomMaskDistance, Setting::leftMaskDistance,
                      Setting::rightMaskDistance})
        _queues[size_t(s)] = CoalescedSend(360);

    wifiNameController.setText(PcSpUtil::getString(wifiNameKey, QString()));
    std::weak_ptr<int> alive = _alive;
    PcSpUtil::getSecret(PcSpUtil::wifiPasswordKey(), [this, alive](const QString& password) {
        if (alive.expired()) return;
        // What the user typed meanwhile wins.
        if (wifiPasswordController.text().isEmpty()) wifiPasswordController.setText(password);
    });
}

ParamsConfigViewModel::~ParamsConfigViewModel() = default;

std::shared_ptr<ParamsConfigViewModel> ParamsConfigViewModel::self() {
    return std::static_pointer_cast<ParamsConfigViewModel>(shared_from_this());
}

void ParamsConfigViewModel::setDevice(std::shared_ptr<HoloDevice> device) {
    _device = std::move(device);
    isSupport4G = _device && _device->isSupport4G();
    isAndroidDevice = _device && _device->isAndroidDevice();
    refreshData();
}

void ParamsConfigViewModel::destroy() { rotateAnimController.reset(); }

// ---- refresh ----

void ParamsConfigViewModel::refreshData() {
    if (isRefreshingDevice.value() || !_device) return;
    setIsRefreshingDevice(true);
    _readConfig();
    _readMaskConfig();
    _readBluetoothList();
}

void ParamsConfigViewModel::setIsRefreshingDevice(bool value) {
    isRefreshingDevice = value;
    notifyDataChanged({isRefreshingDeviceId});
}

void ParamsConfigViewModel::_readConfig() {
    auto vm = self();
    model().readConfig(
        [vm](const ResponseModel<DeviceConfigModel>& r) {
            if (r.isSuccess() && r.data) vm->_setDeviceConfig(*r.data);
            else errorToast("configReadFail");
        },
        _device);
}

void ParamsConfigViewModel::_readMaskConfig() {
    auto vm = self();
    model().readMaskConfig(
        [vm](const ResponseModel<DeviceMaskConfigModel>& r) {
            // The mask answer comes last of the two reads: it ends the refresh.
            vm->setIsRefreshingDevice(false);
            if (r.isSuccess() && r.data) vm->_setDeviceMaskConfig(*r.data);
            else errorToast("maskConfigReadFail");
        },
        _device);
}

void ParamsConfigViewModel::_readBluetoothList() {
    // Only Android-based displays have a Bluetooth list; others are not asked at all.
    if (!_device || !isAndroidDevice) return;
    auto vm = self();
    model().readBluetoothList(
        [vm](const ResponseModel<QList<BluetoothDeviceModel>>& r) {
            if (r.isSuccess()) vm->_setBluetoothDeviceList(r.data.value_or(QList<BluetoothDeviceModel>{}));
            else errorToast("bluetoothListReadFailed");
        },
        _device);
}

void ParamsConfigViewModel::_setBluetoothDeviceList(const QList<BluetoothDeviceModel>& list) {
    bluetoothDeviceList = list;
    notifyDataChanged({bluetoothDeviceListId});
}

void ParamsConfigViewModel::_setTimeOpenOffTime(const QString& open, const QString& close) {
    timeOpenTime = open;
    timeOffTime = close;
}

void ParamsConfigViewModel::_setDeviceConfig(const DeviceConfigModel& config) {
    deviceConfig = config;
    if (!config.openTime.isEmpty() && !config.closeTime.isEmpty())
        _setTimeOpenOffTime(config.openTime, config.closeTime);
    _reported(Setting::rotateSpeed, config.rotateSpeed);
    _reported(Setting::light, config.light);
    _reported(Setting::angle, E::angleFromDisplay(config.angle));
    _reported(Setting::playGap, config.playGap);
    _reported(Setting::g4State, config.g4State == 1 ? 1 : 0);
    _reported(Setting::hotSpot, config.hotspotState == 1 ? 1 : 0);
    _reported(Setting::volume, config.volume);
    notifyDataChanged({deviceConfigId});
}

void ParamsConfigViewModel::_setDeviceMaskConfig(const DeviceMaskConfigModel& mask) {
    using Side = E::MaskSide;
    deviceMaskConfig = mask;
    _reported(Setting::screenX, E::screenXFromDisplay(mask.moveX));
    _reported(Setting::screenY, E::screenYFromDisplay(mask.moveY));
    _reported(Setting::maskMode, mask.maskMode);
    _reported(Setting::pureWhiteBg, mask.pureWhiteBg == 1 ? 1 : 0);
    _reported(Setting::innerDiameterLength, mask.innerDiameterLength);
    _reported(Setting::blurLength, mask.blurLength);
    _reported(Setting::topMaskAngle, E::maskAngleFromDisplay(Side::top, mask.topMaskAngle));
    _reported(Setting::topMaskDistance, mask.topMaskDistance);
    _reported(Setting::bottomMaskAngle, E::maskAngleFromDisplay(Side::bottom, mask.bottomMaskAngle));
    _reported(Setting::bottomMaskDistance, mask.bottomMaskDistance);
    _reported(Setting::leftMaskAngle, E::maskAngleFromDisplay(Side::left, mask.leftMaskAngle));
    _reported(Setting::leftMaskDistance, mask.leftMaskDistance);
    _reported(Setting::rightMaskAngle, E::maskAngleFromDisplay(Side::right, mask.rightMaskAngle));
    _reported(Setting::rightMaskDistance, mask.rightMaskDistance);
    notifyDataChanged({deviceMaskConfigId});
}

int ParamsConfigViewModel::firmwareLevel() const {
    const QString minor = deviceConfig.value().coreMinorVersion;
    bool ok = false;
    const int level = minor.toInt(&ok, 10);
    return ok ? level : unreportedFirmwareLevel;
}

// ---- optimistic setters ----

void ParamsConfigViewModel::_changed(Setting s, int shown, bool shouldSend, const QString& id) {
    if (shouldSend) _send(s, shown);
    notifyDataChanged({id});
}

void ParamsConfigViewModel::_reported(Setting s, int shown) {
    CoalescedSend& queue = _queues[size_t(s)];
    queue.reported(shown);
    if (!queue.busy()) specOf(s).store(*this, shown);
}

void ParamsConfigViewModel::_send(Setting s, int shown) {
    if (!_device) {
        specOf(s).store(*this, _queues[size_t(s)].confirmed());
        errorToast(specOf(s).refusedKey(shown));
        return;
    }
    if (_queues[size_t(s)].offer(shown)) _transmit(s, shown);
}

void ParamsConfigViewModel::_transmit(Setting s, int shown) {
    auto vm = self();
    specOf(s).send(
        model(), shown, [vm, s](const ResponseModel<bool>& r) { vm->_answered(s, r.isSuccess()); }, _device);
}

void ParamsConfigViewModel::_answered(Setting s, bool ok) {
    CoalescedSend& queue = _queues[size_t(s)];
    const int sent = queue.inFlight().value_or(0);
    const CoalescedSend::Outcome outcome = queue.answered(ok);
    if (outcome.next) {
        _transmit(s, *outcome.next);
        return;
    }
    if (outcome.restore) {
        specOf(s).store(*this, *outcome.restore);
        errorToast(specOf(s).refusedKey(sent));
    }
}

void ParamsConfigViewModel::setLight(int value, bool shouldSend) {
    light = value;
    _changed(Setting::light, value, shouldSend, lightId);
}

void ParamsConfigViewModel::setVolume(int value, bool shouldSend) {
    volume = value;
    _changed(Setting::volume, value, shouldSend, volumeId);
}

void ParamsConfigViewModel::setAngle(int value, bool shouldSend) {
    angle = E::normalAngle(value);
    _changed(Setting::angle, angle, shouldSend, angleId);
}

void ParamsConfigViewModel::setScreenXY(int value, bool isX, bool shouldSend) {
    (isX ? screenX : screenY) = value;
    _changed(isX ? Setting::screenX : Setting::screenY, value, shouldSend, screenXYId);
}

void ParamsConfigViewModel::setRotateSpeed(int value, bool shouldSend) {
    if (shouldSend && !inRange(value, rotateSpeedList.size())) return;
    rotateSpeed = value;
    if (rotateAnimController) {
        if (const int period = E::previewPeriodMs(value); period > 0) rotateAnimController->setPeriod(period);
    }
    _changed(Setting::rotateSpeed, value, shouldSend, rotateSpeedId);
}

void ParamsConfigViewModel::setPlayGapIndex(int index, bool shouldSend) {
    if (shouldSend && !inRange(index, playGapList.size())) return;
    selectedPlayGapIndex = index;
    _changed(Setting::playGap, index, shouldSend, playGapIndexId);
}

void ParamsConfigViewModel::setMaskModeIndex(int index, bool shouldSend) {
    if (shouldSend && !inRange(index, maskModeList.size())) return;
    maskModeIndex = index;
    _changed(Setting::maskMode, index, shouldSend, maskModeIndexId);
}

void ParamsConfigViewModel::setPureWhiteBg(bool on, bool shouldSend) {
    pureWhiteBg = on;
    _changed(Setting::pureWhiteBg, on ? 1 : 0, shouldSend, pureWhiteBgId);
}

void ParamsConfigViewModel::setInnerDiameterLength(int value, bool shouldSend) {
    innerDiameterLength = value;
    _changed(Setting::innerDiameterLength, value, shouldSend, innerDiameterLengthId);
}

void ParamsConfigViewModel::setBlurLength(int value, bool shouldSend) {
    blurLength = value;
    _changed(Setting::blurLength, value, shouldSend, blurLengthId);
}

void ParamsConfigViewModel::setTopMaskAngle(int value, bool shouldSend) {
    topMaskAngle = value;
    _changed(Setting::topMaskAngle, value, shouldSend, topMaskAngleId);
}

void ParamsConfigViewModel::setTopMaskDistance(int value, bool shouldSend) {
    topMaskDistance = value;
    _changed(Setting::topMaskDistance, value, shouldSend, topMaskDistanceId);
}

void ParamsConfigViewModel::setBottomMaskAngle(int value, bool shouldSend) {
    bottomMaskAngle = value;
    _changed(Setting::bottomMaskAngle, value, shouldSend, bottomMaskAngleId);
}

void ParamsConfigViewModel::setBottomMaskDistance(int value, bool shouldSend) {
    bottomMaskDistance = value;
    _changed(Setting::bottomMaskDistance, value, shouldSend, bottomMaskDistanceId);
}

void ParamsConfigViewModel::setLeftMaskAngle(int value, bool shouldSend) {
    leftMaskAngle = value;
    _changed(Setting::leftMaskAngle, value, shouldSend, leftMaskAngleId);
}

void ParamsConfigViewModel::setLeftMaskDistance(int value, bool shouldSend) {
    leftMaskDistance = value;
    _changed(Setting::leftMaskDistance, value, shouldSend, leftMaskDistanceId);
}

void ParamsConfigViewModel::setRightMaskAngle(int value, bool shouldSend) {
    rightMaskAngle = value;
    _changed(Setting::rightMaskAngle, value, shouldSend, rightMaskAngleId);
}

void ParamsConfigViewModel::setRightMaskDistance(int value, bool shouldSend) {
    rightMaskDistance = value;
    _changed(Setting::rightMaskDistance, value, shouldSend, rightMaskDistanceId);
}

void ParamsConfigViewModel::_confirmThenSend(Setting s, int shown, const QString& messageKey, double height,
                                             std::function<void()> putBack) {
    auto vm = self();
    DialogUtil::showDialog(
        S::tr(messageKey), height,
        [vm, s, shown] {
            vm->back();
            vm->_send(s, shown);
        },
        S::tr("tip"), *this, tipDialogWidth, putBack, true, putBack);
}

void ParamsConfigViewModel::setHotSpot(bool on, bool shouldSend) {
    const bool old = hotSpot.value();
    hotSpot = on;
    if (shouldSend) {
        auto vm = self();
        auto putBack = [vm, old] { vm->setHotSpot(old); };
        if (!on) _confirmThenSend(Setting::hotSpot, 0, "closeHotspotTip", 200, putBack);
        else if (deviceConfig.value().hotspotState == 2) _confirmThenSend(Setting::hotSpot, 1, "openHotspotTip", 190, putBack);
        else _send(Setting::hotSpot, 1);
    }
    notifyDataChanged({hotSpotId});
}

void ParamsConfigViewModel::set4gState(bool on, bool shouldSend) {
    const bool old = g4State.value();
    g4State = on;
    if (shouldSend) {
        auto vm = self();
        auto putBack = [vm, old] { vm->set4gState(old); };
        if (on) {
            _send(Setting::g4State, 1);
        } else if (deviceConfig.value().hotspotState == 2) {
            _confirmThenSend(Setting::g4State, 0, "close4gTip", 170, putBack);
        } else {
            // Mobile data cannot be switched off in this state: say so and put the switch back.
            DialogUtil::showDialog(
                S::tr("notCanClose4G"), 170,
                [vm, putBack] {
                    vm->back();
                    putBack();
                },
                S::tr("tip"), *this, tipDialogWidth, {}, false, putBack);
        }
    }
    notifyDataChanged({hotSpotId});
}

// ---- store only ----

void ParamsConfigViewModel::setCloudServerUrlIndex(int index) {
    if (!inRange(index, cloudServerUrlList.size())) return;
    selectedCloudServerUrlIndex = index;
    notifyDataChanged({selectedCloudServerUrlIndexId});
}

void ParamsConfigViewModel::setBtDeviceIndex(int index) {
    if (!inRange(index, bluetoothDeviceList.value().size())) return;
    selectedBtDeviceIndex = index;
    notifyDataChanged({btDeviceIndexId});
}

// ---- send and refresh ----

void ParamsConfigViewModel::_sendThenRefresh(const std::function<void(CommonModel&, CommonModel::BoolCallback)>& send) {
    if (!_device) {
        errorToast("settingFailed");
        return;
    }
    auto vm = self();
    send(model(), [vm](const ResponseModel<bool>& r) {
        if (r.isSuccess()) vm->refreshData();
        else errorToast("settingFailed");
    });
}

void ParamsConfigViewModel::setAutoPlay(bool on) {
    _sendThenRefresh([on, d = _device](CommonModel& m, Callback cb) { m.deviceAutoPlay(on, std::move(cb), d); });
}

void ParamsConfigViewModel::setBreath(bool on) {
    _sendThenRefresh([on, d = _device](CommonModel& m, Callback cb) { m.deviceBreath(on, std::move(cb), d); });
}

void ParamsConfigViewModel::setRemote(bool on) {
    _sendThenRefresh([on, d = _device](CommonModel& m, Callback cb) { m.deviceRemote(on, std::move(cb), d); });
}

void ParamsConfigViewModel::setTimeOpenOrOffTime(bool on) {
    if (!on) {
        _sendThenRefresh([d = _device](CommonModel& m, Callback cb) { m.closeTime(std::move(cb), d); });
        return;
    }
    const QString times = timeOpenTime + "," + timeOffTime;
    _sendThenRefresh([times, d = _device](CommonModel& m, Callback cb) { m.openTime(times, std::move(cb), d); });
}

void ParamsConfigViewModel::setTimeOpenTime(const QDateTime& picked) {
    const QString times = picked.time().toString(QStringLiteral("HH:mm:ss")) + "," + timeOffTime;
    _sendThenRefresh([times, d = _device](CommonModel& m, Callback cb) { m.openTime(times, std::move(cb), d); });
}

void ParamsConfigViewModel::setTimeOffTime(const QDateTime& picked) {
    const QString times = timeOpenTime + "," + picked.time().toString(QStringLiteral("HH:mm:ss"));
    _sendThenRefresh([times, d = _device](CommonModel& m, Callback cb) { m.openTime(times, std::move(cb), d); });
}

void ParamsConfigViewModel::showTimePickerDialog(const QTime& initial, std::function<void(QDateTime)> onPicked) {
    auto* content = new QWidget;
    content->setObjectName("timePickerDialog");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenUtil::w(24), ScreenUtil::w(24), ScreenUtil::w(24), ScreenUtil::w(20));
    column->setSpacing(ScreenUtil::w(16));

    auto* picker = new TimeOfDayPicker(initial);
    column->addWidget(picker, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(ScreenUtil::w(20));
    auto* cancel = DialogUtil::pillButton(S::tr("cancel"), "#2e3a3d", "cancelButton");
    auto* sure = DialogUtil::pillButton(S::tr("sure"), "#e53935", "sureButton");
    row->addWidget(cancel, 1);
    row->addWidget(sure, 1);
    column->addLayout(row);

    auto vm = self();
    QObject::connect(cancel, &QPushButton::clicked, cancel, [vm] { vm->back(); });
    QObject::connect(sure, &QPushButton::clicked, sure, [vm, picker, onPicked] {
        const QTime chosen = picker->time();
        const QDateTime at(vm->_today(), QTime(chosen.hour(), chosen.minute(), 0));
        if (onPicked) onPicked(at);
        vm->back();
    });
    DialogUtil::showCustomDialog(content, timePickerHeight, *this, timePickerWidth, true);
}

// ---- actions ----

void ParamsConfigViewModel::configWifi() {
    const QString name = wifiNameController.text();
    const QString password = wifiPasswordController.text();
    if (name.isEmpty()) {
        errorToast("wifiNameNotEmpty");
        return;
    }
    if (password.isEmpty()) {
        errorToast("passwordNotEmpty");
        return;
    }
    if (name.contains(QLatin1Char(' ')) || password.contains(QLatin1Char(' '))) {
        errorToast("wifiOrPasswordNotBlank");
        return;
    }
    // The set-up carries "name:password": a ':' in either could not be told apart.
    if (name.contains(QLatin1Char(':')) || password.contains(QLatin1Char(':'))) {
        errorToast("illegalParm");
        return;
    }
    PcSpUtil::saveString(wifiNameKey, name);
    PcSpUtil::saveSecret(PcSpUtil::wifiPasswordKey(), password);
    if (!_device) {
        errorToast("settingFailed");
        return;
    }
    if (!showsCloudServerChoice()) {
        _sendWifi(name, password);
        return;
    }
    auto vm = self();
    model().setServerType(
        selectedCloudServerUrlIndex,
        [vm, name, password](const ResponseModel<bool>& r) {
            if (r.isSuccess()) vm->_sendWifi(name, password);
            else errorToast("settingFailed");
        },
        _device);
}

void ParamsConfigViewModel::_sendWifi(const QString& name, const QString& password) {
    model().configWifi(
        name + ":" + password,
        [](const ResponseModel<bool>& r) {
            if (r.isSuccess()) successToast("settingSuccess");
            else errorToast("settingFailed");
        },
        _device);
}

void ParamsConfigViewModel::backToNormalMode() {
    if (!_device) {
        errorToast("settingFailed");
        return;
    }
    model().setAp(
        [](const ResponseModel<bool>& r) {
            if (r.isSuccess()) successToast("settingSuccess");
            else errorToast("settingFailed");
        },
        _device);
}

void ParamsConfigViewModel::modify4gSpotPassword() {
    const QString password = hotspotPasswordController.text();
    if (password.isEmpty()) {
        errorToast("passwordNotEmpty");
        return;
    }
    if (characterCount(password) != hotspotPasswordLength) {
        errorToast("plzInput8Password");
        return;
    }
    auto vm = self();
    const auto close = [vm] { vm->back(); };
    DialogUtil::showDialog(S::tr("modifyHotspotPasswordTip"), 230, close, S::tr("modifyHotspotPassword"), *this,
                           tipDialogWidth);
}

void ParamsConfigViewModel::reScanBluetooth() { _readBluetoothList(); }

void ParamsConfigViewModel::connectBluetooth() {
    const QList<BluetoothDeviceModel>& list = bluetoothDeviceList.value();
    const int index = selectedBtDeviceIndex;
    // A choice left over from a longer list points at no device.
    if (!inRange(index, list.size())) {
        errorToast("selectDeviceConnect");
        return;
    }
    if (!_device) {
        errorToast("settingFailed");
        return;
    }
    model().connectBluetooth(
        list.at(index).address,
        [](const ResponseModel<bool>& r) {
            if (r.isSuccess()) successToast("settingSuccess");
            else errorToast("settingFailed");
        },
        _device);
}

void ParamsConfigViewModel::reboot() {
    auto vm = self();
    DialogUtil::showDialog(
        S::tr("rebootDeviceSure"), 160,
        [vm] {
            if (vm->_device) {
                vm->model().rebootDevice(
                    [](const ResponseModel<bool>& r) {
                        if (r.isSuccess()) successToast("rebootSuccess");
                        else errorToast("rebootFail");
                    },
                    vm->_device);
            } else {
                errorToast("rebootFail");
            }
            vm->back();
        },
        S::tr("rebootDevice"), *this, 300);
}

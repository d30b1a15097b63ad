/*
 * Keeps the state behind the parameter page and carries changes to the display. Most setters store
 * a value, show it at once and, if asked, hand it to _send, where a queue per Setting decides
 * between sending now and waiting; _answered then sends what waits or restores a value after a
 * refusal. Reports fetched by refreshData pass through the same queues and do not overwrite a
 * value still under way. Auto play, breathing, remote and timing take another path: send first,
 * then read everything again. Callbacks hold the object through self(), so a shared_ptr must own
 * it before requests start.
 */
#include "pages/paramsConfig/params_config_view_model.h"

#include "common/translation/string_extension.h"
#include "common/utils/secret_text.h"
#include "config/global_config.h"
#include "device/holo_device.h"
#include "mvvm/display_settings.h"
#include "mvvm/params_encoding.h"
#include "pages/paramsConfig/params_time_picker_dialog.h"
#include "utils/dialog_util.h"
#include "utils/pc_sp_util.h"
#include "utils/toast_util.h"

namespace {
using S = StringExtension;
using VM = ParamsConfigViewModel;
using Setting = VM::Setting;
namespace DS = DisplaySettings;
using Id = DS::Id;

// Ignores the value; it has the parameter only to fit refusedKey as its default.
const char* settingFailed(int) { return "settingFailed"; }

// How one optimistic setting is shown again; the table of DisplaySettings says what goes out.
struct SettingSpec {
    // Selects the entry of DisplaySettings that knows the range and how to send and read the
    // value.
    Id id;
    void (*store)(VM& vm, int shown);  // the setter without sending
    // Receives the value that was tried, so a switch can name the failed direction.
    const char* (*refusedKey)(int shown) = settingFailed;
};

// The setter is a template argument, so each instance is an ordinary function that fits the store
// pointer. Passing false matters: reports and restored values come through here, and sending them
// would answer each report with a new command.
template <void (VM::*set)(int, bool)>
void storeNumber(VM& vm, int v) {
    (vm.*set)(v, false);
}

// Queues hold integers, so a flag travels as 0 or 1; any other non-zero number also reads as on.
template <void (VM::*set)(bool, bool)>
void storeFlag(VM& vm, int v) {
    (vm.*set)(v != 0, false);
}

// Both axes share one setter, so the axis is fixed at compile time and each offset still gets its
// own table entry and queue.
template <bool isX>
void storeOffset(VM& vm, int v) {
    vm.setScreenXY(v, isX);
}

// In the order of Setting.
const SettingSpec& specOf(Setting s) {
    // Looked up by the enum's number, so entries must stand in exactly the order of Setting.
    // Swapping two still compiles but stores and sends under the wrong setting, and a missing last
    // entry would leave a null store pointer.
    static const std::array<SettingSpec, size_t(Setting::count)> table{{
        {Id::brightness, storeNumber<&VM::setLight>},
        {Id::volume, storeNumber<&VM::setVolume>},
        {Id::angle, storeNumber<&VM::setAngle>},
        {Id::x, storeOffset<true>},
        {Id::y, storeOffset<false>},
        {Id::speed, storeNumber<&VM::setRotateSpeed>},
        {Id::playGap, storeNumber<&VM::setPlayGapIndex>},
        {Id::maskMode, storeNumber<&VM::setMaskModeIndex>},
        {Id::whiteBackground, storeFlag<&VM::setPureWhiteBg>},
        {Id::innerDiameter, storeNumber<&VM::setInnerDiameterLength>},
        {Id::blur, storeNumber<&VM::setBlurLength>},
        {Id::topMaskAngle, storeNumber<&VM::setTopMaskAngle>},
        {Id::topMaskDistance, storeNumber<&VM::setTopMaskDistance>},
        {Id::bottomMaskAngle, storeNumber<&VM::setBottomMaskAngle>},
        {Id::bottomMaskDistance, storeNumber<&VM::setBottomMaskDistance>},
        {Id::leftMaskAngle, storeNumber<&VM::setLeftMaskAngle>},
        {Id::leftMaskDistance, storeNumber<&VM::setLeftMaskDistance>},
        {Id::rightMaskAngle, storeNumber<&VM::setRightMaskAngle>},
        {Id::rightMaskDistance, storeNumber<&VM::setRightMaskDistance>},
        {Id::hotspot, storeFlag<&VM::setHotSpot>, [](int v) { return v ? "openHotspotFail" : "closeHotspotFail"; }},
        {Id::mobileData, storeFlag<&VM::set4gState>, [](int v) { return v ? "open4gFail" : "close4gFail"; }},
    }};
    // No bounds check: Setting::count itself is not a valid argument.
    return table[size_t(s)];
}

const DS::Setting& settingOf(Setting s) { return DS::of(specOf(s).id); }

// With an empty list no index passes, not even 0.
bool inRange(int index, qsizetype size) { return index >= 0 && index < size; }

// The texts are fixed in the language active at the call. The constructor uses this for the mode
// and speed lists, so they keep that language for the life of the view model.
QStringList translated(const QStringList& keys) {
    QStringList out;
    for (const QString& k : keys) out.append(S::tr(k));
    return out;
}

// Characters as a person counts them (a surrogate pair is one).
qsizetype characterCount(const QString& text) { return text.toUcs4().size(); }

}  // namespace

ParamsConfigViewModel::ParamsConfigViewModel()
    : maskModeList(translated(DS::of(Id::maskMode).labels)),
      cloudServerUrlList(DS::of(Id::serverType).labels),
      playGapList(DS::of(Id::playGap).labels),
      rotateSpeedList(translated(DS::of(Id::speed).labels)),
      _today([] { return QDate::currentDate(); }) {
    // Until a report arrives, the start values are what the display is taken to hold.
    _queues[size_t(Setting::rotateSpeed)] = CoalescedSend(rotateSpeed);
    // A refused send falls back to the queue's confirmed value. If the first change of a mask
    // distance fails before any report, the slider therefore returns to 360.
    for (Setting s : {Setting::topMaskDistance, Setting::bottomMaskDistance, Setting::leftMaskDistance,
                      Setting::rightMaskDistance})
        _queues[size_t(s)] = CoalescedSend(360);

    wifiNameController.setText(PcSpUtil::getString(wifiNameKey, QString()));
    // The password arrives through a callback that may run after this object is gone.
    // shared_from_this cannot be used inside a constructor, so a weak reference to _alive serves
    // as the sign of life, and it is tested before this is touched.
    std::weak_ptr<int> alive = _alive;
    PcSpUtil::getSecret(PcSpUtil::wifiPasswordKey(), [this, alive](const QString& password) {
        if (alive.expired()) return;
        // What the user typed meanwhile wins.
        if (wifiPasswordController.text().isEmpty()) wifiPasswordController.setText(password);
    });
}

ParamsConfigViewModel::~ParamsConfigViewModel() = default;

// Captured by callbacks to keep the view model alive until the answer comes. It throws if no
// shared_ptr owns the object yet, so it must not be called from the constructor.
std::shared_ptr<ParamsConfigViewModel> ParamsConfigViewModel::self() {
    return std::static_pointer_cast<ParamsConfigViewModel>(shared_from_this());
}

// The two flags are set before the refresh because _readBluetoothList depends on isAndroidDevice.
// With a null device both become false, nothing is read, and the values last shown remain.
void ParamsConfigViewModel::setDevice(std::shared_ptr<HoloDevice> device) {
    _device = std::move(device);
    isSupport4G = _device && _device->isSupport4G();
    isAndroidDevice = _device && _device->isAndroidDevice();
    refreshData();
}

// Drops the animation controller while the object may still be held by pending callbacks;
// setRotateSpeed therefore checks the pointer before using it.
void ParamsConfigViewModel::destroy() { rotateAnimController.reset(); }

// ---- refresh ----

void ParamsConfigViewModel::refreshData() {
    // A call during a running refresh is dropped, not queued. The flag goes up before the first
    // read, so even an answer delivered at once finds it set and can clear it.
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

// A failed read shows a message and leaves the previous configuration in place.
void ParamsConfigViewModel::_readConfig() {
    auto vm = self();
    model().readConfig(
        [vm](const ResponseModel<DeviceConfigModel>& r) {
            if (r.isSuccess() && r.data) vm->_setDeviceConfig(*r.data);
            else ToastUtil::errorToast("configReadFail");
        },
        _device);
}

// Clears the refreshing flag before looking at the result, so a failed read does not block later
// refreshes.
void ParamsConfigViewModel::_readMaskConfig() {
    auto vm = self();
    model().readMaskConfig(
        [vm](const ResponseModel<DeviceMaskConfigModel>& r) {
            // The mask answer comes last of the two reads: it ends the refresh.
            vm->setIsRefreshingDevice(false);
            if (r.isSuccess() && r.data) vm->_setDeviceMaskConfig(*r.data);
            else ToastUtil::errorToast("maskConfigReadFail");
        },
        _device);
}

void ParamsConfigViewModel::_readBluetoothList() {
    // Only Android-based displays have a Bluetooth list; others are not asked at all.
    if (!_device || !isAndroidDevice) return;
    auto vm = self();
    model().readBluetoothList(
        [vm](const ResponseModel<QList<BluetoothDeviceModel>>& r) {
            // Success without data counts as an empty list, so old entries disappear.
            if (r.isSuccess()) vm->_setBluetoothDeviceList(r.data.value_or(QList<BluetoothDeviceModel>{}));
            else ToastUtil::errorToast("bluetoothListReadFailed");
        },
        _device);
}

// The selected index is left alone even if the new list is shorter; connectBluetooth checks it
// before use.
void ParamsConfigViewModel::_setBluetoothDeviceList(const QList<BluetoothDeviceModel>& list) {
    bluetoothDeviceList = list;
    notifyDataChanged({bluetoothDeviceListId});
}

// Does not notify; the caller does so through deviceConfigId once the rest of the report is
// stored.
void ParamsConfigViewModel::_setTimeOpenOffTime(const QString& open, const QString& close) {
    timeOpenTime = open;
    timeOffTime = close;
}

void ParamsConfigViewModel::_setDeviceConfig(const DeviceConfigModel& config) {
    deviceConfig = config;
    // The times are accepted only as a pair, because they are also sent as a pair. If one is
    // empty, both earlier strings stay.
    if (!config.openTime.isEmpty() && !config.closeTime.isEmpty())
        _setTimeOpenOffTime(config.openTime, config.closeTime);
    // Walks through all settings and takes those this kind of report carries; for the others
    // reported() gives nothing. The mask report is handled by the same loop, so neither method
    // needs its own list of fields.
    for (size_t i = 0; i < size_t(Setting::count); ++i) {
        if (const std::optional<int> shown = DS::reported(settingOf(Setting(i)), config)) _reported(Setting(i), *shown);
    }
    // Until the user picks a server, the choice is the one the display is on, so a
    // Wi-Fi set-up does not move it to another server.
    if (!_cloudServerPicked && DS::of(Id::serverType).inRange(config.serverType)) {
        selectedCloudServerUrlIndex = config.serverType;
        notifyDataChanged({selectedCloudServerUrlIndexId});
    }
    // Notified last, so listeners of deviceConfigId already find the times and single settings
    // updated.
    notifyDataChanged({deviceConfigId});
}

void ParamsConfigViewModel::_setDeviceMaskConfig(const DeviceMaskConfigModel& mask) {
    deviceMaskConfig = mask;
    for (size_t i = 0; i < size_t(Setting::count); ++i) {
        if (const std::optional<int> shown = DS::reported(settingOf(Setting(i)), mask)) _reported(Setting(i), *shown);
    }
    notifyDataChanged({deviceMaskConfigId});
}

// Only a whole decimal number counts: "12" gives 12, while an empty text or "1a" gives
// unreportedFirmwareLevel.
int ParamsConfigViewModel::firmwareLevel() const {
    const QString minor = deviceConfig.value().coreMinorVersion;
    bool ok = false;
    const int level = minor.toInt(&ok, 10);
    return ok ? level : unreportedFirmwareLevel;
}

// ---- optimistic setters ----

void ParamsConfigViewModel::_changed(Setting s, int shown, bool shouldSend, const QString& id) {
    // Sending comes before the notification. Without a device _send puts the confirmed value back
    // at once, and listeners then read that value instead of the refused one.
    if (shouldSend) _send(s, shown);
    notifyDataChanged({id});
}

// Common path of the setters that store their argument unchanged. The cast makes a flag 1 or 0 for
// the queue.
template <class T>
void ParamsConfigViewModel::_set(Rx<T>& field, T value, Setting s, bool shouldSend, const QString& id) {
    field = value;
    _changed(s, int(value), shouldSend, id);
}

// The queue learns each report, but the screen follows only when nothing is under way. Otherwise a
// report read before the user's last change took effect would make the slider jump back.
void ParamsConfigViewModel::_reported(Setting s, int shown) {
    CoalescedSend& queue = _queues[size_t(s)];
    queue.reported(shown);
    if (!queue.busy()) specOf(s).store(*this, shown);
}

// Without a device the value never enters the queue: the confirmed one is shown again and the
// message names what was tried. store does not send, so this cannot loop.
void ParamsConfigViewModel::_send(Setting s, int shown) {
    if (!_device) {
        specOf(s).store(*this, _queues[size_t(s)].confirmed());
        ToastUtil::errorToast(specOf(s).refusedKey(shown));
        return;
    }
    // offer() says whether the value may go now. If not, it waits in the queue and _answered picks
    // up what is to follow.
    if (_queues[size_t(s)].offer(shown)) _transmit(s, shown);
}

// Sends without asking the queue, so it may only be called for a value the queue has just released
// through offer() or an outcome.
void ParamsConfigViewModel::_transmit(Setting s, int shown) {
    auto vm = self();
    DS::send(
        settingOf(s), {shown}, model(), [vm, s](const ResponseModel<bool>& r) { vm->_answered(s, r.isSuccess()); },
        _device);
}

// The value in flight is read before answered(), which moves the queue on; it is needed later for
// the refusal message.
void ParamsConfigViewModel::_answered(Setting s, bool ok) {
    CoalescedSend& queue = _queues[size_t(s)];
    const int sent = queue.inFlight().value_or(0);
    const CoalescedSend::Outcome outcome = queue.answered(ok);
    // If another value follows, a failure of the previous one is neither shown nor undone, because
    // the newer value is about to replace it.
    if (outcome.next) {
        _transmit(s, *outcome.next);
        return;
    }
    // Reached only when nothing more is to be sent. The restored value is stored without sending,
    // and the message depends on the value that failed: 1 for the hot spot gives openHotspotFail.
    if (outcome.restore) {
        specOf(s).store(*this, *outcome.restore);
        ToastUtil::errorToast(specOf(s).refusedKey(sent));
    }
}

// No range check here or in the other one-line number setters; the page's sliders take their
// limits from the same settings table.
void ParamsConfigViewModel::setLight(int value, bool shouldSend) { _set(light, value, Setting::light, shouldSend, lightId); }

void ParamsConfigViewModel::setVolume(int value, bool shouldSend) { _set(volume, value, Setting::volume, shouldSend, volumeId); }

// Does not use _set, because the stored and sent number is the normalised angle, not the argument.
void ParamsConfigViewModel::setAngle(int value, bool shouldSend) {
    angle = ParamsEncoding::normalAngle(value);
    _changed(Setting::angle, angle, shouldSend, angleId);
}

// Steps by one degree and wraps within 0 to 359: up from 359 gives 0, down from 0 gives 359. Each
// call sends.
void ParamsConfigViewModel::stepAngle(bool up) {
    const int a = angle.value();
    if (up) setAngle(a == 359 ? 0 : a + 1, true);
    else setAngle(a == 0 ? 359 : a - 1, true);
}

// X and Y notify the same id but use separate queues, so a refused X leaves a Y still under way
// untouched.
void ParamsConfigViewModel::setScreenXY(int value, bool isX, bool shouldSend) {
    (isX ? screenX : screenY) = value;
    _changed(isX ? Setting::screenX : Setting::screenY, value, shouldSend, screenXYId);
}

void ParamsConfigViewModel::setRotateSpeed(int value, bool shouldSend) {
    // The range is checked only for values to be sent. A reported number outside the table is
    // still stored, so readers of the field cannot take it as a valid index.
    if (shouldSend && !DS::of(Id::speed).inRange(value)) return;
    rotateSpeed = value;
    // The preview turns at the chosen speed. The controller is gone after destroy(), and a period
    // of 0 or less leaves the current one running.
    if (rotateAnimController) {
        if (const int period = ParamsEncoding::previewPeriodMs(value); period > 0) rotateAnimController->setPeriod(period);
    }
    _changed(Setting::rotateSpeed, value, shouldSend, rotateSpeedId);
}

void ParamsConfigViewModel::setPlayGapIndex(int index, bool shouldSend) {
    if (shouldSend && !DS::of(Id::playGap).inRange(index)) return;
    selectedPlayGapIndex = index;
    _changed(Setting::playGap, index, shouldSend, playGapIndexId);
}

void ParamsConfigViewModel::setMaskModeIndex(int index, bool shouldSend) {
    if (shouldSend && !DS::of(Id::maskMode).inRange(index)) return;
    maskModeIndex = index;
    _changed(Setting::maskMode, index, shouldSend, maskModeIndexId);
}

void ParamsConfigViewModel::setPureWhiteBg(bool on, bool shouldSend) { _set(pureWhiteBg, on, Setting::pureWhiteBg, shouldSend, pureWhiteBgId); }

void ParamsConfigViewModel::setInnerDiameterLength(int value, bool shouldSend) { _set(innerDiameterLength, value, Setting::innerDiameterLength, shouldSend, innerDiameterLengthId); }

void ParamsConfigViewModel::setBlurLength(int value, bool shouldSend) { _set(blurLength, value, Setting::blurLength, shouldSend, blurLengthId); }

void ParamsConfigViewModel::setTopMaskAngle(int value, bool shouldSend) { _set(topMaskAngle, value, Setting::topMaskAngle, shouldSend, topMaskAngleId); }

void ParamsConfigViewModel::setTopMaskDistance(int value, bool shouldSend) { _set(topMaskDistance, value, Setting::topMaskDistance, shouldSend, topMaskDistanceId); }

void ParamsConfigViewModel::setBottomMaskAngle(int value, bool shouldSend) { _set(bottomMaskAngle, value, Setting::bottomMaskAngle, shouldSend, bottomMaskAngleId); }

void ParamsConfigViewModel::setBottomMaskDistance(int value, bool shouldSend) { _set(bottomMaskDistance, value, Setting::bottomMaskDistance, shouldSend, bottomMaskDistanceId); }

void ParamsConfigViewModel::setLeftMaskAngle(int value, bool shouldSend) { _set(leftMaskAngle, value, Setting::leftMaskAngle, shouldSend, leftMaskAngleId); }

void ParamsConfigViewModel::setLeftMaskDistance(int value, bool shouldSend) { _set(leftMaskDistance, value, Setting::leftMaskDistance, shouldSend, leftMaskDistanceId); }

void ParamsConfigViewModel::setRightMaskAngle(int value, bool shouldSend) { _set(rightMaskAngle, value, Setting::rightMaskAngle, shouldSend, rightMaskAngleId); }

void ParamsConfigViewModel::setRightMaskDistance(int value, bool shouldSend) { _set(rightMaskDistance, value, Setting::rightMaskDistance, shouldSend, rightMaskDistanceId); }

// Asks before sending. The caller has already shown the new switch position, so the box also gets
// putBack for being left without confirmation; nothing reaches the queue until the user confirms.
void ParamsConfigViewModel::_confirmThenSend(Setting s, int shown, const QString& messageKey, double height,
                                             std::function<void()> putBack) {
    auto vm = self();
    DialogUtil::showDialog(
        S::tr(messageKey), height,
        [vm, s, shown] {
            vm->back();
            // A report may have moved the switch while the box was open: show what goes out.
            specOf(s).store(*vm, shown);
            vm->_send(s, shown);
        },
        S::tr("tip"), *this, tipDialogWidth, putBack, true, putBack);
}

// Shared by the two switches that may need a question first. The new position is shown before send
// decides what happens. putBack calls the public setter with false, so it restores the old
// position and notifies without asking or sending again.
void ParamsConfigViewModel::_setSwitch(Rx<bool>& field, bool on, bool shouldSend, void (VM::*setter)(bool, bool),
                                       const std::function<void(const std::function<void()>& putBack)>& send) {
    const bool old = field.value();
    field = on;
    if (shouldSend) {
        auto vm = self();
        send([vm, old, setter] { ((*vm).*setter)(old, false); });
    }
    // Both switches report under hotSpotId, so a listener for mobile data must use that id as
    // well.
    notifyDataChanged({hotSpotId});
}

// Switching off is always confirmed, switching on only while hotspotState is 2; otherwise it goes
// out directly. The inner lambda may capture this because _setSwitch calls it before returning.
void ParamsConfigViewModel::setHotSpot(bool on, bool shouldSend) {
    _setSwitch(hotSpot, on, shouldSend, &VM::setHotSpot, [this, on](const std::function<void()>& putBack) {
        if (!on) _confirmThenSend(Setting::hotSpot, 0, "closeHotspotTip", 200, putBack);
        else if (deviceConfig.value().hotspotState == 2) _confirmThenSend(Setting::hotSpot, 1, "openHotspotTip", 190, putBack);
        else _send(Setting::hotSpot, 1);
    });
}

// On goes out at once. Off depends on hotspotState: 2 leads to a question, any other value to a
// notice that sends nothing and returns the switch to its old position.
void ParamsConfigViewModel::set4gState(bool on, bool shouldSend) {
    _setSwitch(g4State, on, shouldSend, &VM::set4gState, [this, on](const std::function<void()>& putBack) {
        if (on) {
            _send(Setting::g4State, 1);
        } else if (deviceConfig.value().hotspotState == 2) {
            _confirmThenSend(Setting::g4State, 0, "close4gTip", 170, putBack);
        } else {
            // Mobile data cannot be switched off in this state: say so and put the switch back.
            auto vm = self();
            DialogUtil::showDialog(
                S::tr("notCanClose4G"), 170,
                [vm, putBack] {
                    vm->back();
                    putBack();
                },
                S::tr("tip"), *this, tipDialogWidth, {}, false, putBack);
        }
    });
}

// ---- store only ----

void ParamsConfigViewModel::setCloudServerUrlIndex(int index) {
    // Only stores the choice; configWifi sends it later. Setting _cloudServerPicked stops later
    // reports from replacing the choice, and a rejected index leaves that flag as it was.
    if (!DS::of(Id::serverType).inRange(index)) return;
    _cloudServerPicked = true;
    selectedCloudServerUrlIndex = index;
    notifyDataChanged({selectedCloudServerUrlIndexId});
}

void ParamsConfigViewModel::setBtDeviceIndex(int index) {
    if (!inRange(index, bluetoothDeviceList.value().size())) return;
    selectedBtDeviceIndex = index;
    notifyDataChanged({btDeviceIndexId});
}

// ---- send and refresh ----

void ParamsConfigViewModel::_sendThenRefresh(DisplaySettings::Id id, const DisplaySettings::Value& value) {
    // Nothing is stored before the answer, so a failure needs no undoing. Success starts a full
    // refresh, and the new report is what changes the page.
    if (!_device) {
        ToastUtil::errorToast("settingFailed");
        return;
    }
    auto vm = self();
    DS::send(DS::of(id), value, model(), [vm](const ResponseModel<bool>& r) {
        if (r.isSuccess()) vm->refreshData();
        else ToastUtil::errorToast("settingFailed");
    }, _device);
}

void ParamsConfigViewModel::setAutoPlay(bool on) {
    _sendThenRefresh(Id::autoPlay, {on});
}

void ParamsConfigViewModel::setBreath(bool on) {
    _sendThenRefresh(Id::breath, {on});
}

void ParamsConfigViewModel::setRemote(bool on) {
    _sendThenRefresh(Id::remote, {on});
}

// Off sends the 0 alone. On sends 1 with both stored times in one text, for example
// "08:00:00,22:00:00".
void ParamsConfigViewModel::setTimeOpenOrOffTime(bool on) {
    if (!on) {
        _sendThenRefresh(Id::timing, {0});
        return;
    }
    const QString times = timeOpenTime + "," + timeOffTime;
    _sendThenRefresh(Id::timing, {1, times});
}

// Only the time of day is used, not the date. The closing time is repeated from the last report
// because both are sent together; timeOpenTime itself changes when the refresh brings the new
// report.
void ParamsConfigViewModel::setTimeOpenTime(const QDateTime& picked) {
    const QString times = picked.time().toString(QStringLiteral("HH:mm:ss")) + "," + timeOffTime;
    _sendThenRefresh(Id::timing, {1, times});
}

void ParamsConfigViewModel::setTimeOffTime(const QDateTime& picked) {
    const QString times = timeOpenTime + "," + picked.time().toString(QStringLiteral("HH:mm:ss"));
    _sendThenRefresh(Id::timing, {1, times});
}

// Does nothing unless timing is on and the stored text is a valid HH:mm:ss time; an empty string
// opens no picker.
void ParamsConfigViewModel::pickTime(bool start) {
    if (deviceConfig.value().timingState != 1) return;
    const QTime at = QTime::fromString(start ? timeOpenTime : timeOffTime, QStringLiteral("HH:mm:ss"));
    if (!at.isValid()) return;
    auto vm = self();
    // The picker starts at the full minute: a stored 08:30:45 opens as 08:30:00.
    showTimePickerDialog(QTime(at.hour(), at.minute(), 0), [vm, start](const QDateTime& picked) {
        if (start) vm->setTimeOpenTime(picked);
        else vm->setTimeOffTime(picked);
    });
}

void ParamsConfigViewModel::showTimePickerDialog(const QTime& initial, std::function<void(QDateTime)> onPicked) {
    ParamsTimePickerDialog::show(*this, initial, _today, std::move(onPicked));
}

// ---- actions ----

void ParamsConfigViewModel::configWifi() {
    // Input is checked step by step, and the first failure ends the call with its own message.
    // Nothing is saved or sent until all checks have passed.
    const QString name = wifiNameController.text();
    const QString password = wifiPasswordController.text();
    if (name.isEmpty()) {
        ToastUtil::errorToast("wifiNameNotEmpty");
        return;
    }
    if (password.isEmpty()) {
        ToastUtil::errorToast("passwordNotEmpty");
        return;
    }
    if (name.contains(QLatin1Char(' ')) || password.contains(QLatin1Char(' '))) {
        ToastUtil::errorToast("wifiOrPasswordNotBlank");
        return;
    }
    // The set-up carries "name:password": a ':' in either could not be told apart.
    if (name.contains(QLatin1Char(':')) || password.contains(QLatin1Char(':'))) {
        ToastUtil::errorToast("illegalParm");
        return;
    }
    // Saved before the device check, so the input is kept for the next page even when there is no
    // display to send it to.
    PcSpUtil::saveString(wifiNameKey, name);
    PcSpUtil::saveSecret(PcSpUtil::wifiPasswordKey(), password);
    if (!_device) {
        ToastUtil::errorToast("settingFailed");
        return;
    }
    if (!showsCloudServerChoice()) {
        _sendWifi(name, password);
        return;
    }
    auto vm = self();
    // The server goes first and the Wi-Fi data follows only after success, so a refused server
    // leaves the network settings alone. Name and password are copied into the callback because
    // the text fields may change meanwhile.
    model().setServerType(
        selectedCloudServerUrlIndex,
        [vm, name, password](const ResponseModel<bool>& r) {
            if (r.isSuccess()) vm->_sendWifi(name, password);
            else ToastUtil::errorToast("settingFailed");
        },
        _device);
}

// Expects the checks of configWifi to have passed. Since neither part contains a colon, the joined
// text has exactly one, as in "home:pass1234".
void ParamsConfigViewModel::_sendWifi(const QString& name, const QString& password) {
    QString joined = name + ":" + password;
    model().configWifi(
        joined,
        [](const ResponseModel<bool>& r) {
            if (r.isSuccess()) ToastUtil::successToast("settingSuccess");
            else ToastUtil::errorToast("settingFailed");
        },
        _device);
    // The frame is built: this copy of the password is not needed any more.
    wipeSecret(joined);
}

void ParamsConfigViewModel::backToNormalMode() {
    if (!_device) {
        ToastUtil::errorToast("settingFailed");
        return;
    }
    model().setAp(
        [](const ResponseModel<bool>& r) {
            if (r.isSuccess()) ToastUtil::successToast("settingSuccess");
            else ToastUtil::errorToast("settingFailed");
        },
        _device);
}

void ParamsConfigViewModel::modify4gSpotPassword() {
    const QString password = hotspotPasswordController.text();
    if (password.isEmpty()) {
        ToastUtil::errorToast("passwordNotEmpty");
        return;
    }
    // The length must match exactly and counts characters, not UTF-16 units: an emoji counts as
    // one here, although QString::size() would give 2.
    if (characterCount(password) != hotspotPasswordLength) {
        ToastUtil::errorToast("plzInput8Password");
        return;
    }
    // No command carries a hot-spot password: the box says it was checked and not sent.
    auto vm = self();
    const auto close = [vm] { vm->back(); };
    DialogUtil::showDialog(S::tr("hotspotPasswordNotSent"), 230, close, S::tr("modifyHotspotPassword"), *this,
                           tipDialogWidth);
}

// Reads only the list, outside the refreshing flag, so it also works during a full refresh. On a
// display that is not Android-based it does nothing.
void ParamsConfigViewModel::reScanBluetooth() { _readBluetoothList(); }

// The choice is checked before the device, so an empty list leads to the request to select
// something. The address is sent, not the position in the list.
void ParamsConfigViewModel::connectBluetooth() {
    const QList<BluetoothDeviceModel>& list = bluetoothDeviceList.value();
    const int index = selectedBtDeviceIndex;
    // A choice left over from a longer list points at no device.
    if (!inRange(index, list.size())) {
        ToastUtil::errorToast("selectDeviceConnect");
        return;
    }
    if (!_device) {
        ToastUtil::errorToast("settingFailed");
        return;
    }
    model().connectBluetooth(
        list.at(index).address,
        [](const ResponseModel<bool>& r) {
            if (r.isSuccess()) ToastUtil::successToast("settingSuccess");
            else ToastUtil::errorToast("settingFailed");
        },
        _device);
}

void ParamsConfigViewModel::reboot() {
    auto vm = self();
    DialogUtil::showDialog(
        S::tr("rebootDeviceSure"), 160,
        [vm] {
            // The device is looked up when the user confirms, not when the box opens, so a change
            // in between is respected.
            if (vm->_device) {
                vm->model().rebootDevice(
                    [](const ResponseModel<bool>& r) {
                        if (r.isSuccess()) ToastUtil::successToast("rebootSuccess");
                        else ToastUtil::errorToast("rebootFail");
                    },
                    vm->_device);
            } else {
                ToastUtil::errorToast("rebootFail");
            }
            // Closes the box without waiting for the answer; the result appears as a separate
            // message.
            vm->back();
        },
        S::tr("rebootDevice"), *this, 300);
}

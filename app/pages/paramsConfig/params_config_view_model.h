#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/rx.h"
#include "common/view/widget/text_editing_controller.h"
#include "model/bluetooth_device_model.h"
#include "model/device_config_model.h"
#include "model/device_mask_config_model.h"
#include "mvvm/display_settings.h"
#include "pages/paramsConfig/coalesced_send.h"
#include "pages/paramsConfig/params_config_model.h"
#include "pages/paramsConfig/rotate_anim_controller.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>
#include <memory>

class HoloDevice;

// Every parameter of one display: its reports turned into the values the page
// shows, optimistic setters that send a change and put back the display's own value
// when it refuses, and the network, hot-spot, Bluetooth and reboot actions.
//
// Sends of one setting are coalesced: one is in flight at a time and a newer value
// replaces the one waiting, so a slider never floods the display's request queue.
// A refusal puts back the value the display is known to hold (its last report or
// the last value it accepted), i.e. the value before the user's gesture, and only
// when no newer value of that setting is on its way.
class ParamsConfigViewModel : public CommonViewModel<ParamsConfigModel> {
public:
    // State ids.
    static inline const QString deviceConfigId = QStringLiteral("DeviceConfig");
    static inline const QString deviceMaskConfigId = QStringLiteral("DeviceMaskConfig");
    static inline const QString lightId = QStringLiteral("Light");
    static inline const QString volumeId = QStringLiteral("Volume");
    static inline const QString angleId = QStringLiteral("Angle");
    static inline const QString screenXYId = QStringLiteral("ScreenXY");
    static inline const QString selectedCloudServerUrlIndexId = QStringLiteral("SelectedCloudServerUrlIndex");
    static inline const QString playGapIndexId = QStringLiteral("PlayGapIndex");
    static inline const QString btDeviceIndexId = QStringLiteral("BtDeviceIndex");
    static inline const QString maskModeIndexId = QStringLiteral("MaskModeIndex");
    static inline const QString rotateSpeedId = QStringLiteral("RotateSpeed");
    static inline const QString bluetoothDeviceListId = QStringLiteral("BluetoothDeviceList");
    static inline const QString hotSpotId = QStringLiteral("HotSpot");
    static inline const QString pureWhiteBgId = QStringLiteral("PureWhiteBg");
    static inline const QString innerDiameterLengthId = QStringLiteral("InnerDiameterLength");
    static inline const QString blurLengthId = QStringLiteral("BlurLength");
    static inline const QString topMaskAngleId = QStringLiteral("TopMaskAngle");
    static inline const QString topMaskDistanceId = QStringLiteral("TopMaskDistance");
    static inline const QString bottomMaskAngleId = QStringLiteral("BottomMaskAngle");
    static inline const QString bottomMaskDistanceId = QStringLiteral("BottomMaskDistance");
    static inline const QString leftMaskAngleId = QStringLiteral("LeftMaskAngle");
    static inline const QString leftMaskDistanceId = QStringLiteral("LeftMaskDistance");
    static inline const QString rightMaskAngleId = QStringLiteral("RightMaskAngle");
    static inline const QString rightMaskDistanceId = QStringLiteral("RightMaskDistance");
    static inline const QString isRefreshingDeviceId = QStringLiteral("IsRefreshingDevice");

    // Preference of the last Wi-Fi name sent (its password lives in the secret store).
    static inline const QString wifiNameKey = QStringLiteral("wifiName");
    // Firmware minor version from which the Wi-Fi set-up carries a cloud server.
    static constexpr int cloudServerMinVersion = 15;
    // Firmware level assumed while the display reports no versions.
    static constexpr int unreportedFirmwareLevel = 30;
    static constexpr int hotspotPasswordLength = 8;

    // Dialog sizes in design units.
    static constexpr double tipDialogWidth = 320;

    ParamsConfigViewModel();
    ~ParamsConfigViewModel() override;

    // Fixed from the bound display's name by setDevice.
    bool isAndroidDevice = false;
    bool isSupport4G = false;

    Rx<DeviceConfigModel> deviceConfig;
    Rx<DeviceMaskConfigModel> deviceMaskConfig;
    Rx<int> light = IntExtension::listen(0);   // 0..15
    Rx<int> volume = IntExtension::listen(0);  // 0..10
    Rx<int> angle = IntExtension::listen(0);   // degrees as shown, 0..359
    Rx<int> screenX = IntExtension::listen(0);  // -127..127
    Rx<int> screenY = IntExtension::listen(0);
    QString timeOpenTime = QStringLiteral("08:00:00");
    QString timeOffTime = QStringLiteral("21:00:00");
    Rx<int> selectedCloudServerUrlIndex = IntExtension::listen(0);
    Rx<int> selectedPlayGapIndex = IntExtension::listen(0);  // position in playGapList, sent as is
    Rx<int> selectedBtDeviceIndex = IntExtension::listen(0);
    Rx<int> maskModeIndex = IntExtension::listen(0);
    Rx<int> rotateSpeed = IntExtension::listen(1);  // 0 normal, 1 low, 2 high
    Rx<QList<BluetoothDeviceModel>> bluetoothDeviceList;
    Rx<bool> g4State = BoolExtension::listen(false);
    Rx<bool> hotSpot = BoolExtension::listen(false);
    Rx<bool> pureWhiteBg = BoolExtension::listen(false);
    Rx<int> innerDiameterLength = IntExtension::listen(0);  // 0..360
    Rx<int> blurLength = IntExtension::listen(0);           // 0..255
    Rx<int> topMaskAngle = IntExtension::listen(0);         // -512..512
    Rx<int> topMaskDistance = IntExtension::listen(360);    // 360..1023
    Rx<int> bottomMaskAngle = IntExtension::listen(0);
    Rx<int> bottomMaskDistance = IntExtension::listen(360);
    Rx<int> leftMaskAngle = IntExtension::listen(0);
    Rx<int> leftMaskDistance = IntExtension::listen(360);
    Rx<int> rightMaskAngle = IntExtension::listen(0);
    Rx<int> rightMaskDistance = IntExtension::listen(360);
    Rx<bool> isRefreshingDevice = BoolExtension::listen(false);

    TextEditingController wifiNameController;
    TextEditingController wifiPasswordController;  // filled from the secret store, later
    TextEditingController hotspotPasswordController;

    const QStringList maskModeList;
    const QStringList cloudServerUrlList;
    const QStringList playGapList;
    const QStringList rotateSpeedList;

    // The spinning preview; the page creates and starts it.
    std::unique_ptr<RotateAnimController> rotateAnimController;

    const std::shared_ptr<HoloDevice>& device() const { return _device; }

    // Binds the display, fixes the model flags and starts the first refresh.
    void setDevice(std::shared_ptr<HoloDevice> device);
    // Reads the configuration, the masks and (Android-based displays) the Bluetooth
    // list; ignored while a refresh runs.
    void refreshData();
    void setIsRefreshingDevice(bool value);
    void destroy() override;

    // The firmware's minor version, or unreportedFirmwareLevel while none is reported.
    int firmwareLevel() const;
    // The Wi-Fi set-up offers and sends a cloud server choice.
    bool showsCloudServerChoice() const { return firmwareLevel() >= cloudServerMinVersion; }

    // ---- optimistic setters: store, notify, and with shouldSend ask the display ----
    void setLight(int value, bool shouldSend = false);
    void setVolume(int value, bool shouldSend = false);
    // 360 or more is stored as 0.
    void setAngle(int value, bool shouldSend = false);
    // One degree up or down, round the circle, sent at once.
    void stepAngle(bool up);
    void setScreenXY(int value, bool isX, bool shouldSend = false);
    // Also sets the preview's period. Sending ignores a speed outside the list.
    void setRotateSpeed(int value, bool shouldSend = false);
    // Sending ignores a position outside the list.
    void setPlayGapIndex(int index, bool shouldSend = false);
    void setMaskModeIndex(int index, bool shouldSend = false);
    void setPureWhiteBg(bool on, bool shouldSend = false);
    void setInnerDiameterLength(int value, bool shouldSend = false);
    void setBlurLength(int value, bool shouldSend = false);
    void setTopMaskAngle(int value, bool shouldSend = false);
    void setTopMaskDistance(int value, bool shouldSend = false);
    void setBottomMaskAngle(int value, bool shouldSend = false);
    void setBottomMaskDistance(int value, bool shouldSend = false);
    void setLeftMaskAngle(int value, bool shouldSend = false);
    void setLeftMaskDistance(int value, bool shouldSend = false);
    void setRightMaskAngle(int value, bool shouldSend = false);
    void setRightMaskDistance(int value, bool shouldSend = false);
    // Switching may ask first; "cancel" or a click outside puts the switch back.
    void setHotSpot(bool on, bool shouldSend = false);
    void set4gState(bool on, bool shouldSend = false);

    // ---- store only (sent later by configWifi and connectBluetooth) ----
    // Positions outside the list are ignored. The cloud server choice follows the
    // server the display reports (0 to 2) until the user picks one here.
    void setCloudServerUrlIndex(int index);
    void setBtDeviceIndex(int index);

    // ---- send, and on success read the configuration again ----
    void setAutoPlay(bool on);
    void setBreath(bool on);
    void setRemote(bool on);
    // On: both stored times; off: timed start and stop off.
    void setTimeOpenOrOffTime(bool on);
    // The picked time of day with the other stored time; switches timing on.
    void setTimeOpenTime(const QDateTime& picked);
    void setTimeOffTime(const QDateTime& picked);
    // A 24-hour hour and minute picker starting at `initial`; confirming hands
    // today's date with the picked hour and minute (second 0) to `onPicked`.
    void showTimePickerDialog(const QTime& initial, std::function<void(QDateTime)> onPicked);
    // Today's date as the time picker sees it.
    void setToday(std::function<QDate()> today) { _today = std::move(today); }
    // While timing is on, the picker at the stored start (or stop) time's hour and
    // minute; the picked time is sent with setTimeOpenTime (or setTimeOffTime).
    void pickTime(bool start);

    // ---- actions ----
    void configWifi();
    void backToNormalMode();
    // Checks the hot-spot password field and confirms it (nothing carries it to the display).
    void modify4gSpotPassword();
    void reScanBluetooth();
    void connectBluetooth();
    void reboot();

    // The settings the optimistic setters send, one send queue each (each one of DisplaySettings).
    enum class Setting {
        light, volume, angle, screenX, screenY, rotateSpeed, playGap, maskMode, pureWhiteBg,
        innerDiameterLength, blurLength, topMaskAngle, topMaskDistance, bottomMaskAngle, bottomMaskDistance,
        leftMaskAngle, leftMaskDistance, rightMaskAngle, rightMaskDistance, hotSpot, g4State, count
    };

private:
    std::shared_ptr<ParamsConfigViewModel> self();
    void _readConfig();
    void _readMaskConfig();
    void _readBluetoothList();
    // The display's reports, taken over without sending anything back.
    void _setDeviceConfig(const DeviceConfigModel& config);
    void _setDeviceMaskConfig(const DeviceMaskConfigModel& mask);
    void _setBluetoothDeviceList(const QList<BluetoothDeviceModel>& list);
    void _setTimeOpenOffTime(const QString& open, const QString& close);

    void _changed(Setting s, int shown, bool shouldSend, const QString& id);
    template <class T>
    void _set(Rx<T>& field, T value, Setting s, bool shouldSend, const QString& id);
    void _send(Setting s, int shown);
    void _transmit(Setting s, int shown);
    void _answered(Setting s, bool ok);
    // A value the display reported: known from now on, and shown unless a newer one is on its way.
    void _reported(Setting s, int shown);
    // A switch of "HotSpot": stores `on`; with shouldSend, `send` gets what puts the old position back.
    void _setSwitch(Rx<bool>& field, bool on, bool shouldSend, void (ParamsConfigViewModel::*setter)(bool, bool),
                    const std::function<void(const std::function<void()>& putBack)>& send);
    // Asks with `messageKey`; "sure" sends, "cancel" or a click outside runs putBack.
    void _confirmThenSend(Setting s, int shown, const QString& messageKey, double height,
                          std::function<void()> putBack);
    void _sendThenRefresh(DisplaySettings::Id id, const DisplaySettings::Value& value);
    void _sendWifi(const QString& name, const QString& password);

    std::shared_ptr<HoloDevice> _device;
    bool _cloudServerPicked = false;  // the user chose a server: reports no longer move the choice
    std::array<CoalescedSend, size_t(Setting::count)> _queues;
    std::function<QDate()> _today;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);  // guards late secret-store answers
};

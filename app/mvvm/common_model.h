#pragma once
#include "common/mvvm/base_model.h"
#include "common/utils/cancellation.h"
#include "model/bluetooth_device_model.h"
#include "model/device_info.h"
#include "model/device_config_model.h"
#include "model/device_mask_config_model.h"
#include "model/file_model.h"
#include "model/play_list_item.h"
#include "mvvm/response_model.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class HoloDevice;

// The one way screens reach displays. Every operation maps the given display to
// the registered connection of the same name, connects first when needed, and
// answers its callback exactly once (readBluetoothList on a display that is not
// Android-based answers never). Order: argument, callback, display.
class CommonModel : public BaseModel {
public:
    using Device = std::shared_ptr<HoloDevice>;
    using BoolCallback = std::function<void(const ResponseModel<bool>&)>;
    template <class T>
    using Callback = std::function<void(const ResponseModel<T>&)>;

    // Confirming operations: (success, true) when the display answers, else (fail, false).
    void playIndex(int index, BoolCallback cb, const Device& device);
    void deleteVideo(int index, BoolCallback cb, const Device& device);
    void deleteDeviceVideo(int index, BoolCallback cb, const Device& device);
    void setDeviceLight(int value, BoolCallback cb, const Device& device);
    void setVolume(int value, BoolCallback cb, const Device& device);
    void setAngle(int value, BoolCallback cb, const Device& device);
    void setPlayGap(int value, BoolCallback cb, const Device& device);
    void setRotateSpeed(int value, BoolCallback cb, const Device& device);
    void setServerType(int value, BoolCallback cb, const Device& device);
    void deletePlayList(int index, BoolCallback cb, const Device& device);
    void setUsingPlayList(int index, BoolCallback cb, const Device& device);
    void setMaskMode(int value, BoolCallback cb, const Device& device);
    void setInnerDiameterLength(int value, BoolCallback cb, const Device& device);
    void setBlurLength(int value, BoolCallback cb, const Device& device);
    void setRightMaskAngle(int value, BoolCallback cb, const Device& device);
    void setRightMaskDistance(int value, BoolCallback cb, const Device& device);
    void setTopMaskAngle(int value, BoolCallback cb, const Device& device);
    void setTopMaskDistance(int value, BoolCallback cb, const Device& device);
    void setLeftMaskAngle(int value, BoolCallback cb, const Device& device);
    void setLeftMaskDistance(int value, BoolCallback cb, const Device& device);
    void setBottomMaskAngle(int value, BoolCallback cb, const Device& device);
    void setBottomMaskDistance(int value, BoolCallback cb, const Device& device);
    void moveX(int value, BoolCallback cb, const Device& device);
    void moveY(int value, BoolCallback cb, const Device& device);

    void deviceRun(bool run, BoolCallback cb, const Device& device);
    void devicePlay(bool play, BoolCallback cb, const Device& device);
    void setPureWhiteBg(bool on, BoolCallback cb, const Device& device);
    void deviceBreath(bool on, BoolCallback cb, const Device& device);
    void deviceRemote(bool on, BoolCallback cb, const Device& device);
    void deviceAutoPlay(bool on, BoolCallback cb, const Device& device);
    void deviceAudioSync(bool on, BoolCallback cb, const Device& device);
    void deviceSetHotspot(bool on, BoolCallback cb, const Device& device);
    void deviceSet4G(bool on, BoolCallback cb, const Device& device);

    // "HH:mm:ss,HH:mm:ss"; "ssid:password"; a Bluetooth address.
    void openTime(const QString& startAndStop, BoolCallback cb, const Device& device);
    void configWifi(const QString& ssidAndPassword, BoolCallback cb, const Device& device);
    void connectBluetooth(const QString& address, BoolCallback cb, const Device& device);

    void clearVideo(BoolCallback cb, const Device& device);
    void clearAllVideo(BoolCallback cb, const Device& device);
    void closeTime(BoolCallback cb, const Device& device);
    void rebootDevice(BoolCallback cb, const Device& device);
    void setAp(BoolCallback cb, const Device& device);

    // Reading operations: success with the parsed value; fail with no value,
    // -1 (readCurrentPlayListIndex) or "" (readCurrentPlayListName).
    void readConfig(Callback<DeviceConfigModel> cb, const Device& device);
    void readMaskConfig(Callback<DeviceMaskConfigModel> cb, const Device& device);
    void readDevicePlayList(Callback<QList<PlayListItem>> cb, const Device& device);
    void readDevicePlayListByIndex(int index, Callback<QList<PlayListItem>> cb, const Device& device);
    void readMultiPlayList(Callback<QList<MultiPlayListItem>> cb, const Device& device);
    void readVideoList(Callback<QList<PlayListItem>> cb, const Device& device);
    void readCurrentPlayListIndex(Callback<int> cb, const Device& device);
    void readCurrentPlayListName(Callback<QString> cb, const Device& device);
    void readBluetoothList(Callback<QList<BluetoothDeviceModel>> cb, const Device& device);

    // Registers `device` in place of a registered one of the same name and connects
    // it: 0 connected, 1 login refused, 2 no connection, no reply or cancelled.
    void connectDevice(std::function<void(int code)> cb, const Device& device);
    // Whether a password is kept for the display's name at its address (the one a
    // connect would send without asking); false for none.
    void hasStoredPassword(std::function<void(bool stored)> cb, const Device& device);
    // Whether operations on `device` log in with a password: they go through the
    // registered connection of its name when there is one, else through `device`; a
    // hot-spot connection sends none.
    bool needsPassword(const Device& device) const;
    // The network search: where one name answers from several addresses, the one the
    // program trusts for it is kept (KnownDisplays::trustedAddress).
    void searchNetDevice(std::function<void(const QList<DeviceInfo>& found)> onDone,
                         std::function<void(int percent)> onProgress);

    // Programs a union display's masks: for the front layer (`isTop`) mask mode 1, the
    // inner diameter and the blur; for the back layer mode 2, inner diameter, blur, the
    // top and bottom masks, a pause, then the left and right masks, the four side masks
    // from the offsets of the display and of its neighbours. Only the codes in
    // `commands` are sent (empty: all of the layer). See MaskSequence for the answers;
    // the result's data is the list of codes that failed.
    using MaskResult = std::function<void(const ResponseModel<QList<int>>&)>;
    using MaskProgress = std::function<void(int percent)>;
    // Once `cancel` is cancelled the commands after the pause are not sent; they count
    // as failed (reason cancelled).
    void setMask(const Device& device, MaskResult onResult, MaskProgress onProgress, const QList<int>& commands = {},
                 const Cancellation& cancel = {});
    // The same run with every side mask at its own centre and fully open.
    void setFullMask(const Device& device, MaskResult onResult, MaskProgress onProgress,
                     const QList<int>& commands = {}, const Cancellation& cancel = {});

    // Upload tags, handed back to the callbacks and never sent.
    static constexpr int playListFile = 240;
    static constexpr int mediaFile = 241;
    static constexpr int updateFile = 242;

    // onProgress hears each percent once: a piece that leaves it unchanged says nothing.
    // Cancelling `cancel` closes the upload's link; it answers false (see HoloDevice::sendFile).
    void sendFile(const FileModel& file, int tag, const Device& device,
                  std::function<void(int percent, int tag)> onProgress,
                  std::function<void(bool ok, int tag)> onResult, const Cancellation& cancel = {});
    // `onProgress` called only when the percent differs from the one before.
    static std::function<void(int percent, int tag)> onlyNewPercents(std::function<void(int percent, int tag)> onProgress);
    // Downloads play-list items into the audio-sync folder; onFinish(-1, false) when
    // the link cannot be opened.
    void downloadFile(const QList<int>& indexes, const Device& device,
                      std::function<void(int index, bool ok)> onFinish,
                      std::function<void(int index, int percent)> onProgress);
};

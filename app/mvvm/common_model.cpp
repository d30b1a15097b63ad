/*
 * Runs the screens' display operations on the connection DeviceManager gives for a display and
 * turns its raw answers into ResponseModel values. Confirming methods pass a HoloDevice member
 * pointer to confirm(); reading methods pass a start lambda and a ReplyReader function to read().
 * Both helpers look the connection up, fail with noLink when there is none, and wrap the screen's
 * callback so that it hears one answer. Connecting, upload and download bypass these helpers and
 * hand their callbacks to the connection, using answerLater() when there is none to use. What must
 * last between replies or progress steps lives in shared pointers captured by the callbacks, not
 * in CommonModel.
 */
#include "mvvm/common_model.h"

#include "common/utils/guarded_call.h"
#include "config/global_config.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "device/reply_readers.h"
#include "mvvm/known_displays.h"
#include "utils/pc_sp_util.h"

#include <QTimer>

namespace {

using Device = CommonModel::Device;

// The screen's callback, called at most once; what it throws stays here.
template <class T>
std::function<void(ResponseModel<T>)> answerOnce(CommonModel::Callback<T> cb) {
    // The flag sits behind a shared_ptr because the returned std::function is copied, for instance
    // into a reply handler. With a plain bool each copy would count for itself, and two copies
    // could both answer.
    auto answered = std::make_shared<bool>(false);
    return [cb = std::move(cb), answered](ResponseModel<T> response) {
        // The flag is set before the callback runs, so an answer that arrives while the callback
        // is still executing is dropped as well.
        if (*answered) return;
        *answered = true;
        guardedCall("device operation callback", cb, response);
    };
}

// Calls `cb` with `args` on a later turn: an answer never comes inside the call.
template <class Fn, class... Args>
void answerLater(Fn cb, Args... args) {
    // A zero timer fires from the event loop of the calling thread, after the current code has
    // returned to it. The callback and its arguments are held by value, so they may outlive the
    // caller's variables; an empty callback is skipped.
    QTimer::singleShot(0, [cb = std::move(cb), args...] {
        if (cb) cb(args...);
    });
}

// The registered connection of the display's name.
std::shared_ptr<HoloDevice> live(const Device& device) { return DeviceManager::instance().getDevice(device); }

using Confirming = std::function<void(HoloDevice&, HoloDevice::ResponseCallback)>;

// Core of the confirming operations; the overloads below only build `start` for it. `start` is run
// at most once and before this function returns, which the overloads rely on when they capture by
// reference. The local shared_ptr keeps the connection alive for that call.
void confirm(const Device& device, CommonModel::BoolCallback cb, const Confirming& start) {
    auto answer = answerOnce<bool>(std::move(cb));
    const std::shared_ptr<HoloDevice> d = live(device);
    if (!d) {
        // This failure is handed over directly, not through answerLater(), so a caller must be
        // ready to hear it before its own call has returned.
        answer(ResponseModel<bool>::fail(false, FailReason::noLink));
        return;
    }
    // Only `ok` decides the result: the bytes of a confirming answer are not looked at. A failure
    // carries false together with the connection's own reason, so a time-out arrives as (false,
    // timeout).
    start(*d, [answer](const DeviceResponse& r) {
        answer(r.ok ? ResponseModel<bool>::success(true) : ResponseModel<bool>::fail(false, r.reason));
    });
}

using Reading = std::function<void(HoloDevice&, HoloDevice::ReplyHandler)>;

// One command operation of the registered connection, with its argument.
template <class A>
void confirm(const Device& device, CommonModel::BoolCallback cb,
             void (HoloDevice::*op)(A, HoloDevice::ResponseCallback), std::type_identity_t<A> value) {
    // Capturing `value` by reference holds because the core confirm() calls this lambda before it
    // returns; storing the lambda for later would leave the reference dangling. type_identity_t in
    // the signature lets A be deduced from the member pointer alone, so an operation taking `const
    // QString&` does not clash with a type deduced from the argument.
    confirm(device, std::move(cb), [op, &value](HoloDevice& d, HoloDevice::ResponseCallback done) {
        (d.*op)(value, std::move(done));
    });
}

// For operations without an argument. A std::function could also be built from such a member
// pointer, but the exact parameter type here makes this overload win over the one taking
// Confirming.
void confirm(const Device& device, CommonModel::BoolCallback cb, void (HoloDevice::*op)(HoloDevice::ResponseCallback)) {
    confirm(device, std::move(cb), [op](HoloDevice& d, HoloDevice::ResponseCallback done) { (d.*op)(std::move(done)); });
}

// How read() judges one kind of reply. It is filled by position in places, so the order of the
// fields matters, and a flag left out there keeps its default.
template <class T>
struct ReadSpec {
    // A plain function pointer: the reader can hold no state, and it runs again from the start on
    // each call of the handler.
    ReadResult<T> (*reader)(const QByteArray&);
    // When empty, a failure is built from its reason alone; when set, this value goes along as the
    // response's data, such as -1 for a play-list index.
    std::optional<T> failValue;  // the data of a failure
    bool widenOnShort = true;    // a reply too short for the reader widens the gap
    bool unreadableFailsAtOnce = false;  // a malformed reply fails now, not at the time-out
};

// Core of the reading operations. The handler given to `start` returns true when the request is
// settled and false to go on waiting, so it may run several times for one request. If the first
// call sees a text cut in the middle, the reader says unreadable and the handler returns false; if
// the next sees it whole, the value is answered and true ends the wait.
template <class T>
void read(const Device& device, CommonModel::Callback<T> cb, const Reading& start, ReadSpec<T> spec) {
    auto answer = answerOnce<T>(std::move(cb));
    // The fail value is copied into the closure, since the reply handler uses it after read() has
    // returned.
    const auto failure = [failValue = spec.failValue](FailReason why) {
        return failValue ? ResponseModel<T>::fail(*failValue, why) : ResponseModel<T>::fail(why);
    };
    const std::shared_ptr<HoloDevice> d = live(device);
    if (!d) {
        answer(failure(FailReason::noLink));
        return;
    }
    // The handler is given to the connection, so it holds only a weak reference. A shared_ptr in
    // it could make the connection own itself and never be freed.
    std::weak_ptr<HoloDevice> weak = d;
    start(*d, [answer, failure, weak, spec](const DeviceResponse& r) -> bool {
        // A failure reported by the connection, such as a time-out, ends the request with its
        // reason; the reader is not run on its bytes.
        if (!r.ok) {
            answer(failure(r.reason));
            return true;
        }
        ReadResult<T> result = spec.reader(r.bytes);
        switch (result.status) {
        case ReadStatus::ok:
            answer(ResponseModel<T>::success(std::move(result.value)));
            return true;
        case ReadStatus::tooShort:
            // The next reply of this display gets more time to arrive whole.
            if (spec.widenOnShort) {
                // The lock is empty when the connection has gone; the failure below is answered
                // all the same.
                if (const auto device = weak.lock()) device->addResponseDataReceiveTimeout();
            }
            answer(failure(FailReason::unreadable));
            return true;
        case ReadStatus::unreadable:
            // With the default false nothing is answered here: the break leads to `return false`
            // and the request stays open.
            if (spec.unreadableFailsAtOnce) {
                answer(failure(FailReason::unreadable));
                return true;
            }
            break;
        }
        // Cut short or malformed: more bytes may still complete it, else its time-out
        // gives the one failure.
        return false;
    });
}

template <class T>
ReadSpec<T> readWith(ReadResult<T> (*reader)(const QByteArray&)) {
    // The usual spec: a failure has no data, a short reply widens the gap, and unreadable text
    // waits for more bytes. T follows from the reader's return type, so a reader that does not fit
    // the callback fails to compile.
    return {reader, std::nullopt, true};
}

}  // namespace

// ---- confirming operations ----

void CommonModel::playIndex(int index, BoolCallback cb, const Device& device) {
    // As in the other confirming operations, the argument is passed on as given; no range is
    // checked in this class.
    confirm(device, std::move(cb), &HoloDevice::playIndex, index);
}
void CommonModel::deleteVideo(int index, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::deleteVideo, index);
}
void CommonModel::deleteDeviceVideo(int index, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::deleteDeviceVideo, index);
}
void CommonModel::setDeviceLight(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setDeviceLight, value);
}
void CommonModel::setVolume(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setVolume, value);
}
void CommonModel::setAngle(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setAngle, value);
}
void CommonModel::setPlayGap(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setPlayGap, value);
}
void CommonModel::setRotateSpeed(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setRotateSpeed, value);
}
void CommonModel::setServerType(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setServerType, value);
}
void CommonModel::deletePlayList(int index, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::deletePlayList, index);
}
void CommonModel::setUsingPlayList(int index, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setUsingPlayList, index);
}
void CommonModel::setMaskMode(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setMaskMode, value);
}
void CommonModel::setInnerDiameterLength(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setInnerDiameterLength, value);
}
void CommonModel::setBlurLength(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setBlurLength, value);
}
void CommonModel::setRightMaskAngle(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setRightMaskAngle, value);
}
void CommonModel::setRightMaskDistance(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setRightMaskDistance, value);
}
void CommonModel::setTopMaskAngle(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setTopMaskAngle, value);
}
void CommonModel::setTopMaskDistance(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setTopMaskDistance, value);
}
void CommonModel::setLeftMaskAngle(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setLeftMaskAngle, value);
}
void CommonModel::setLeftMaskDistance(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setLeftMaskDistance, value);
}
void CommonModel::setBottomMaskAngle(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setBottomMaskAngle, value);
}
void CommonModel::setBottomMaskDistance(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setBottomMaskDistance, value);
}
void CommonModel::moveX(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setMoveX, value);
}
void CommonModel::moveY(int value, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setMoveY, value);
}
void CommonModel::deviceRun(bool run, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::deviceRun, run);
}
void CommonModel::devicePlay(bool play, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::devicePlay, play);
}
void CommonModel::setPureWhiteBg(bool on, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::setPureWhiteBg, on);
}
void CommonModel::deviceBreath(bool on, BoolCallback cb, const Device& device) {
    // DeviceConfigModel reports the breathing light, like the remote control, as 0 for on. A value
    // read from there has to be compared with 0 before it is passed on as `on`; a plain cast to
    // bool would invert it.
    confirm(device, std::move(cb), &HoloDevice::deviceBreath, on);
}
void CommonModel::deviceRemote(bool on, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::deviceRemote, on);
}
void CommonModel::deviceAutoPlay(bool on, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::deviceAutoPlay, on);
}
void CommonModel::deviceAudioSync(bool on, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::deviceAudioSync, on);
}
void CommonModel::deviceSetHotspot(bool on, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::deviceSetHotspot, on);
}
void CommonModel::deviceSet4G(bool on, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::deviceSet4G, on);
}
void CommonModel::openTime(const QString& startAndStop, BoolCallback cb, const Device& device) {
    // Both times travel in one string, for example "08:00:00,18:30:00", which is neither split nor
    // checked here.
    confirm(device, std::move(cb), &HoloDevice::openTime, startAndStop);
}
void CommonModel::configWifi(const QString& ssidAndPassword, BoolCallback cb, const Device& device) {
    // The pair is passed on unsplit, so the caller joins name and password with ":" itself.
    confirm(device, std::move(cb), &HoloDevice::configWifi, ssidAndPassword);
}
void CommonModel::connectBluetooth(const QString& address, BoolCallback cb, const Device& device) {
    confirm(device, std::move(cb), &HoloDevice::connectBluetooth, address);
}
void CommonModel::clearVideo(BoolCallback cb, const Device& device) { confirm(device, std::move(cb), &HoloDevice::clearVideo); }
void CommonModel::clearAllVideo(BoolCallback cb, const Device& device) { confirm(device, std::move(cb), &HoloDevice::clearAllVideo); }
void CommonModel::closeTime(BoolCallback cb, const Device& device) { confirm(device, std::move(cb), &HoloDevice::closeTime); }
void CommonModel::rebootDevice(BoolCallback cb, const Device& device) { confirm(device, std::move(cb), &HoloDevice::rebootDevice); }
void CommonModel::setAp(BoolCallback cb, const Device& device) { confirm(device, std::move(cb), &HoloDevice::setAP); }


// ---- reading operations ----

void CommonModel::readConfig(Callback<DeviceConfigModel> cb, const Device& device) {
    read<DeviceConfigModel>(device, std::move(cb), [](HoloDevice& d, auto h) { d.readDeviceConfig(std::move(h)); },
                            readWith(ReplyReader::deviceConfig));
}

void CommonModel::readMaskConfig(Callback<DeviceMaskConfigModel> cb, const Device& device) {
    read<DeviceMaskConfigModel>(device, std::move(cb),
                                [](HoloDevice& d, auto h) { d.readDeviceMaskConfig(std::move(h)); },
                                readWith(ReplyReader::maskConfig));
}

void CommonModel::readDevicePlayList(Callback<QList<PlayListItem>> cb, const Device& device) {
    // The current play list alone fails at once on text it cannot read, without widening the gap.
    ReadSpec<QList<PlayListItem>> reading = readWith(ReplyReader::playList);
    // This changes the unreadable status only. A reply judged too short still widens the gap
    // before it fails, because widenOnShort stays true from readWith().
    reading.unreadableFailsAtOnce = true;
    read<QList<PlayListItem>>(device, std::move(cb), [](HoloDevice& d, auto h) { d.readDevicePlayList(std::move(h)); },
                              reading);
}

void CommonModel::readDevicePlayListByIndex(int index, Callback<QList<PlayListItem>> cb, const Device& device) {
    // The index is captured by value and goes into the request only; the reply is parsed by the
    // same reader as the current play list.
    read<QList<PlayListItem>>(
        device, std::move(cb), [index](HoloDevice& d, auto h) { d.readDevicePlayListByIndex(index, std::move(h)); },
        readWith(ReplyReader::playList));
}

void CommonModel::readMultiPlayList(Callback<QList<MultiPlayListItem>> cb, const Device& device) {
    read<QList<MultiPlayListItem>>(device, std::move(cb),
                                   [](HoloDevice& d, auto h) { d.readMultiPlayList(std::move(h)); },
                                   readWith(ReplyReader::multiPlayList));
}

void CommonModel::readVideoList(Callback<QList<PlayListItem>> cb, const Device& device) {
    read<QList<PlayListItem>>(device, std::move(cb), [](HoloDevice& d, auto h) { d.readVideoList(std::move(h)); },
                              readWith(ReplyReader::videoList));
}

void CommonModel::readCurrentPlayListIndex(Callback<int> cb, const Device& device) {
    // A failure carries -1 as its data. The false means a short reply fails at once without
    // lengthening the connection's receive time, while an unreadable one keeps waiting, as
    // unreadableFailsAtOnce keeps its default.
    read<int>(device, std::move(cb), [](HoloDevice& d, auto h) { d.readCurrentPlayListIndex(std::move(h)); },
              {ReplyReader::currentPlayListIndex, -1, false});
}

void CommonModel::readCurrentPlayListName(Callback<QString> cb, const Device& device) {
    // The fail value is a set optional holding an empty QString, not an empty optional, so a
    // failure has data too. Short replies do not widen the gap here either.
    read<QString>(device, std::move(cb), [](HoloDevice& d, auto h) { d.readCurrentPlayListName(std::move(h)); },
                  {ReplyReader::currentPlayListName, QString(), false});
}

void CommonModel::readBluetoothList(Callback<QList<BluetoothDeviceModel>> cb, const Device& device) {
    read<QList<BluetoothDeviceModel>>(device, std::move(cb),
                                      [](HoloDevice& d, auto h) { d.readBluetoothList(std::move(h)); },
                                      readWith(ReplyReader::bluetoothList));
}

// ---- connect, upload, download ----

void CommonModel::connectDevice(std::function<void(int code)> cb, const Device& device) {
    if (!device) {
        // The cast turns the enumerator into the plain int the callback takes. Without a display
        // the answer comes on a later event-loop turn, so the caller can finish its own set-up
        // first.
        answerLater(std::move(cb), int(HoloDevice::noConnection));
        return;
    }
    // The second argument asks for `device` itself to be registered under its name before it
    // connects, so later operations on that name reach this connection. The other operations leave
    // it out and only look up.
    DeviceManager::instance().getDevice(device, true)->connectDevice(std::move(cb));
}

void CommonModel::hasStoredPassword(std::function<void(bool stored)> cb, const Device& device) {
    if (!device) {
        answerLater(std::move(cb), false);
        return;
    }
    PcSpUtil::hasDevicePassword(device->name, device->ip, [cb](bool stored) { guardedCall("password check", cb, stored); });
}

bool CommonModel::needsPassword(const Device& device) const {
    if (!device) return false;
    // Reads the map directly, so that asking registers nothing: value() returns a null pointer for
    // an unknown name. A registered connection outweighs the argument: if it is a hot-spot one
    // (isNet false), the result is false even when `device` itself has isNet true.
    const std::shared_ptr<HoloDevice> registered = DeviceManager::instance().deviceMap.value(device->name);
    return registered ? registered->isNet : device->isNet;
}

void CommonModel::searchNetDevice(std::function<void(const QList<DeviceInfo>& found)> onDone,
                                  std::function<void(int percent)> onProgress) {
    // The trust function is set before the search starts, so it is in place when the first
    // addresses come in. Setting the same function again on each search changes nothing.
    DeviceManager::instance().setAddressTrust(&KnownDisplays::trustedAddress);
    DeviceManager::instance().searchNetDevice(std::move(onDone), std::move(onProgress));
}

std::function<void(int percent, int tag)> CommonModel::onlyNewPercents(std::function<void(int percent, int tag)> onProgress) {
    // An empty callback is returned as it is. Wrapped in the lambda it would no longer test as
    // empty, and calling it would throw.
    if (!onProgress) return onProgress;
    // Starting at -1 lets a first 0 through. The steps 0, 0, 1, 1, 2 are passed on as 0, 1, 2,
    // while 5, 4, 5 passes whole, since only the step before is compared. The shared_ptr lets
    // copies of the callback share one memory; the tag plays no part, so each upload needs a
    // wrapper of its own.
    return [last = std::make_shared<int>(-1), onProgress = std::move(onProgress)](int percent, int tag) {
        if (percent == *last) return;
        *last = percent;
        onProgress(percent, tag);
    };
}

void CommonModel::sendFile(const FileModel& file, int tag, const Device& device,
                           std::function<void(int percent, int tag)> onProgress,
                           std::function<void(bool ok, int tag)> onResult, const Cancellation& cancel) {
    const std::shared_ptr<HoloDevice> d = live(device);
    if (!d) {
        // The tag goes back with the failure too, so the caller can tell which upload it belongs
        // to.
        answerLater(std::move(onResult), false, tag);
        return;
    }
    // The progress filter is created anew for each upload, so a second file starts again from its
    // first percent.
    d->sendFile(file, tag, onlyNewPercents(std::move(onProgress)), std::move(onResult), cancel);
}

void CommonModel::downloadFile(const QList<int>& indexes, const Device& device,
                               std::function<void(int index, bool ok)> onFinish,
                               std::function<void(int index, int percent)> onProgress) {
    const std::shared_ptr<HoloDevice> d = live(device);
    if (!d) {
        // One answer stands for the whole request: index -1 names no item, and the indexes asked
        // for are not reported one by one.
        answerLater(std::move(onFinish), -1, false);
        return;
    }
    // Progress is passed on unfiltered here, unlike in sendFile(), so a percent may repeat if the
    // connection repeats it.
    d->downloadFile(indexes, std::move(onFinish), std::move(onProgress), GlobalConfig::audioSyncPath);
}

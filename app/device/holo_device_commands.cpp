// The command set of HoloDevice and its two file links.
#include "common/utils/secret_text.h"
#include "device/command_frames.h"
#include "device/holo_device.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>


using namespace CommandFrames;
namespace C = CommandCode;

// ---- helpers ----

void HoloDevice::_command(quint8 code, std::optional<qint64> data, ResponseCallback callback) {
    // The request is built before `data` is checked, with 0 in place of a missing value, because
    // the callback must already sit inside it when _refuse answers. That 0 is not sent: a refusal
    // returns before request().
    DeviceRequest r = DeviceRequest::command(code, data.value_or(0), std::move(callback));
    if (!data) {
        _refuse(r, "its index does not fit the frame");
        return;
    }
    request(std::move(r));
}

void HoloDevice::_textCommand(quint8 code, std::optional<QByteArray> frame, ResponseCallback callback,
                              bool carriesSecret) {
    DeviceRequest r = DeviceRequest::command(code, 0, std::move(callback));
    if (!frame) {
        _refuse(r, "its text does not fit the frame");
        return;
    }
    if (carriesSecret) {
        // Held once, overwritten with the request; each send gets a copy the engine wipes.
        auto held = std::make_shared<const SecretBytes>(std::move(*frame));
        r.frame = [held] { return std::optional<QByteArray>(held->copy()); };
    } else {
        r.frame = [bytes = *frame] { return std::optional<QByteArray>(bytes); };
    }
    r.carriesSecret = carriesSecret;
    request(std::move(r));
}

void HoloDevice::_read(quint8 code, std::optional<qint64> data, ReplyHandler handler) {
    // No ResponseCallback is given because a read needs the bool its handler returns: false keeps
    // the request waiting for more bytes. The handler is set before `data` is checked, so a
    // refusal reaches it too.
    DeviceRequest r = DeviceRequest::command(code, data.value_or(0), {});
    r.onReply = std::move(handler);
    if (!data) {
        _refuse(r, "its index does not fit the frame");
        return;
    }
    request(std::move(r));
}

// ---- confirming commands ----

void HoloDevice::deviceRun(bool run, ResponseCallback cb) { _command(run ? C::run : C::stop, 0, std::move(cb)); }
void HoloDevice::devicePlay(bool play, ResponseCallback cb) { _command(play ? C::play : C::pause, 0, std::move(cb)); }
// A plain value always fills the optional, so _command does not refuse it; no range is applied
// here, and the same holds for the other setters that pass `value` straight on.
void HoloDevice::setDeviceLight(int value, ResponseCallback cb) { _command(C::light, value, std::move(cb)); }
// The index shares the data with a selector and has only 0..255 to itself: 255 goes out, 256 is
// refused instead of running into the selector.
void HoloDevice::deleteVideo(int index, ResponseCallback cb) {
    _command(C::deleteVideo, selectorAndIndex(currentPlayList, index), std::move(cb));
}
void HoloDevice::deleteDeviceVideo(int index, ResponseCallback cb) {
    _command(C::deleteVideo, selectorAndIndex(library, index), std::move(cb));
}
// The selector is shifted past the low byte, which stays 0 as no index goes with it. clearAllVideo
// uses the same command code, so the selector alone decides whether the play list or the library
// is emptied.
void HoloDevice::clearVideo(ResponseCallback cb) { _command(C::clearVideo, currentPlayList << 8, std::move(cb)); }
void HoloDevice::clearAllVideo(ResponseCallback cb) { _command(C::clearVideo, library << 8, std::move(cb)); }
// No selector here, so the index may use the whole data: 300 is accepted, while deleteVideo would
// refuse it, and -1 means no item.
void HoloDevice::playIndex(int index, ResponseCallback cb) { _command(C::playIndex, wholeIndex(index), std::move(cb)); }
void HoloDevice::closeTime(ResponseCallback cb) { _command(C::closeTime, 0, std::move(cb)); }
void HoloDevice::setAngle(int value, ResponseCallback cb) { _command(C::angle, value, std::move(cb)); }
void HoloDevice::setVolume(int value, ResponseCallback cb) { _command(C::volume, value, std::move(cb)); }
// This switch and deviceRemote pass true as the second argument of flag; the other switches leave
// it out, so the lines are not interchangeable.
void HoloDevice::deviceBreath(bool on, ResponseCallback cb) { _command(C::breath, flag(on, true), std::move(cb)); }
void HoloDevice::deviceAutoPlay(bool on, ResponseCallback cb) { _command(C::autoPlay, flag(on), std::move(cb)); }
void HoloDevice::setAP(ResponseCallback cb) { _command(C::accessPoint, 0, std::move(cb)); }
void HoloDevice::setMoveX(int value, ResponseCallback cb) { _command(C::moveX, value, std::move(cb)); }
void HoloDevice::setMoveY(int value, ResponseCallback cb) { _command(C::moveY, value, std::move(cb)); }
void HoloDevice::setMaskMode(int value, ResponseCallback cb) { _command(C::maskMode, value, std::move(cb)); }
void HoloDevice::setPureWhiteBg(bool on, ResponseCallback cb) { _command(C::pureWhiteBg, flag(on), std::move(cb)); }
void HoloDevice::setInnerDiameterLength(int value, ResponseCallback cb) {
    _command(C::innerDiameter, value, std::move(cb));
}
void HoloDevice::setBlurLength(int value, ResponseCallback cb) { _command(C::blur, value, std::move(cb)); }
void HoloDevice::setRightMaskAngle(int value, ResponseCallback cb) { _command(C::rightMaskAngle, value, std::move(cb)); }
void HoloDevice::setRightMaskDistance(int value, ResponseCallback cb) {
    _command(C::rightMaskDistance, value, std::move(cb));
}
void HoloDevice::setTopMaskAngle(int value, ResponseCallback cb) { _command(C::topMaskAngle, value, std::move(cb)); }
void HoloDevice::setTopMaskDistance(int value, ResponseCallback cb) {
    _command(C::topMaskDistance, value, std::move(cb));
}
void HoloDevice::setLeftMaskAngle(int value, ResponseCallback cb) { _command(C::leftMaskAngle, value, std::move(cb)); }
void HoloDevice::setLeftMaskDistance(int value, ResponseCallback cb) {
    _command(C::leftMaskDistance, value, std::move(cb));
}
void HoloDevice::setBottomMaskAngle(int value, ResponseCallback cb) {
    _command(C::bottomMaskAngle, value, std::move(cb));
}
void HoloDevice::setBottomMaskDistance(int value, ResponseCallback cb) {
    _command(C::bottomMaskDistance, value, std::move(cb));
}
void HoloDevice::setServerType(int value, ResponseCallback cb) { _command(C::serverType, value, std::move(cb)); }
void HoloDevice::deviceAudioSync(bool on, ResponseCallback cb) { _command(C::audioSync, flag(on), std::move(cb)); }
void HoloDevice::rebootDevice(ResponseCallback cb) { _command(C::reboot, 0, std::move(cb)); }
void HoloDevice::deletePlayList(int index, ResponseCallback cb) {
    _command(C::deletePlayList, wholeIndex(index), std::move(cb));
}
void HoloDevice::setUsingPlayList(int index, ResponseCallback cb) {
    _command(C::usingPlayList, wholeIndex(index), std::move(cb));
}
void HoloDevice::setPlayGap(int value, ResponseCallback cb) { _command(C::playGap, value, std::move(cb)); }
void HoloDevice::setRotateSpeed(int value, ResponseCallback cb) { _command(C::rotateSpeed, value, std::move(cb)); }
void HoloDevice::deviceRemote(bool on, ResponseCallback cb) { _command(C::remote, flag(on, true), std::move(cb)); }
void HoloDevice::deviceSetHotspot(bool on, ResponseCallback cb) { _command(C::hotspot, flag(on), std::move(cb)); }
void HoloDevice::deviceSet4G(bool on, ResponseCallback cb) { _command(C::mobileData, flag(on), std::move(cb)); }

// ---- text commands ----

void HoloDevice::openTime(const QString& startAndStop, ResponseCallback cb) {
    // Refused at once when the text cannot make a frame; otherwise the frame is built
    // when the request goes out, with the clock of that moment.
    if (!CommandFrames::openTime(startAndStop, _config.now())) {
        // An empty frame takes the refusal path of _textCommand, so the callback gets its failure
        // and nothing is queued.
        _textCommand(C::openTime, std::nullopt, std::move(cb));
        return;
    }
    DeviceRequest r = DeviceRequest::command(C::openTime, 0, std::move(cb));
    // The text and the clock are captured as copies, because the builder runs after this call has
    // returned. An empty clock falls back to the system time. The qualified name is needed: inside
    // the class, plain openTime would find this method, not the frame builder.
    r.frame = [startAndStop, clock = _config.clock] {
        return CommandFrames::openTime(startAndStop, clock ? clock() : QDateTime::currentDateTime());
    };
    request(std::move(r));
}

// Unlike openTime, the frame does not depend on the moment of sending, so it is built right away.
void HoloDevice::configWifi(const QString& ssidAndPassword, ResponseCallback cb) {
    // The frame carries the network's password.
    _textCommand(C::configWifi, CommandFrames::configWifi(ssidAndPassword), std::move(cb), true);
}

void HoloDevice::connectBluetooth(const QString& address, ResponseCallback cb) {
    _textCommand(C::connectBluetooth, CommandFrames::connectBluetooth(address), std::move(cb));
}

// ---- reads ----

void HoloDevice::readDeviceConfig(ReplyHandler h) { _read(C::readConfig, 0, std::move(h)); }
// One command code serves four reads, and the selector picks the list: the current play list, a
// library entry by index, the play list names or the videos. The handler must therefore parse the
// reply for the list it asked for.
void HoloDevice::readDevicePlayList(ReplyHandler h) { _read(C::readList, currentPlayList << 8, std::move(h)); }
void HoloDevice::readDevicePlayListByIndex(int index, ReplyHandler h) {
    _read(C::readList, selectorAndIndex(library, index), std::move(h));
}
void HoloDevice::readMultiPlayList(ReplyHandler h) { _read(C::readList, playListNames << 8, std::move(h)); }
void HoloDevice::readVideoList(ReplyHandler h) { _read(C::readList, videoList << 8, std::move(h)); }
// The selector names do not describe this command: under readCurrentList, playListNames asks for
// the index of the current play list and videoList for its name.
void HoloDevice::readCurrentPlayListIndex(ReplyHandler h) {
    _read(C::readCurrentList, playListNames << 8, std::move(h));
}
void HoloDevice::readCurrentPlayListName(ReplyHandler h) { _read(C::readCurrentList, videoList << 8, std::move(h)); }
void HoloDevice::readDeviceMaskConfig(ReplyHandler h) { _read(C::readMaskConfig, 0, std::move(h)); }

void HoloDevice::readBluetoothList(ReplyHandler h) {
    if (isAndroidDevice()) {
        _read(C::readBluetoothList, 0, std::move(h));
        return;
    }
    // Other models have no Bluetooth list: the link is still opened, nothing is sent,
    // and only a failed connect answers.
    if (isConnected && hasSocket()) return;
    ensureConnected([h = std::move(h), self = weak_from_this()](int code) {
        if (code == connected) return;
        const auto device = self.lock();
        RequestEngine::callReply(h, DeviceResponse::failure(device ? device->connectFailure() : FailReason::noLink));
    });
}

// ---- file links ----

void HoloDevice::sendFile(const FileModel& file, int tag, FileUploadLink::ProgressCallback onProgress,
                          FileUploadLink::ResultCallback onResult, const Cancellation& cancel) {
    if (cancel.isCancelled()) {
        QTimer::singleShot(0, QCoreApplication::instance(), [onResult, tag] {
            if (onResult) onResult(false, tag);
        });
        return;
    }
    // The cancel is forgotten once the upload has its result.
    auto cancelId = std::make_shared<int>(0);
    const QPointer<FileUploadLink> link = FileUploadLink::send(
        transferConfig(), file, tag, std::move(onProgress),
        [onResult = std::move(onResult), cancel, cancelId](bool ok, int t) {
            cancel.forget(*cancelId);
            if (onResult) onResult(ok, t);
        });
    *cancelId = cancel.onCancel([link] {
        if (link) link->cancel();
    });
}

void HoloDevice::downloadFile(const QList<int>& indexes, FileDownloadLink::FinishCallback onFinish,
                              FileDownloadLink::ProgressCallback onProgress, const QString& folder) {
    // The finish callback comes before the progress callback here, the reverse of sendFile.
    FileDownloadLink::download(transferConfig(), indexes, std::move(onFinish), std::move(onProgress), folder);
}

#pragma once
#include "common/utils/cancellation.h"
#include "device/base_device.h"
#include "device/device_link_config.h"
#include "device/device_protocol.h"
#include "device/device_response.h"
#include "device/password_prompt.h"
#include "device/request_engine.h"
#include "model/file_model.h"
#include "socket/file_download_link.h"
#include "socket/file_upload_link.h"
#include "socket/socket_manager.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SecretText;

// The connection with one display: the command link (TCP) and the login; its requests
// go through the link's RequestEngine. Create it with std::make_shared: while it
// connects or has requests it keeps itself alive until each has been answered.
class HoloDevice : public BaseDevice, public std::enable_shared_from_this<HoloDevice> {
public:
    // Result codes of a connect attempt.
    enum ConnectCode { connected = 0, loginRefused = 1, noConnection = 2 };
    using ConnectCallback = std::function<void(int code)>;
    using ResponseCallback = std::function<void(const DeviceResponse&)>;
    // Gets the reply or the failure; false for a reply it cannot read yet keeps the
    // request waiting for more bytes or its time-out (see DeviceRequest::onReply).
    using ReplyHandler = std::function<bool(const DeviceResponse&)>;

    HoloDevice(QString ip, bool isNet, QString name, bool isTop = false,
               DeviceLinkConfig config = DeviceLinkConfig::current());
    ~HoloDevice() override;
    HoloDevice(const HoloDevice&) = delete;
    HoloDevice& operator=(const HoloDevice&) = delete;

    // Opens the link: a hot-spot display at its model's gateway address without a
    // login; a network display at `ip` with its stored password, or with one asked
    // for through the password prompt. Calls `callback` once, on a later turn, with a
    // ConnectCode. Calls made while an attempt runs get that attempt's result, in
    // call order. A new attempt first closes the link that is open.
    void connectDevice(ConnectCallback callback);
    // Closes the link: pending and waiting requests fail; a running attempt ends with
    // noConnection.
    void release();

    // Sends `request`, connecting first when the link is down (a failed connect is
    // the request's failure). Requests go out one at a time, in the order asked, each
    // `requestGapMs` after the previous one ended; at most `maxWaitingRequests` wait,
    // a further one fails before this returns.
    void request(DeviceRequest request);
    void request(quint8 code, qint64 data, ResponseCallback callback);
    // The same without the connect step: with no link the request fails at once.
    void sendRequest(DeviceRequest request);
    // Calls `callback` with `connected` at once when the link is up, otherwise
    // connects first.
    void ensureConnected(ConnectCallback callback);

    // Widens the silence that ends a reply (after a failure or a reply too short to read).
    void addResponseDataReceiveTimeout();

    // ---- the command set ----
    // Each connects first when the link is down and answers exactly once: the reply
    // with the command's code, or the failure (no connection, queue full, time-out,
    // an argument the frame cannot carry). The answer's content is not examined.
    void deviceRun(bool run, ResponseCallback callback);    // 0x01 run, 0x02 stop
    void devicePlay(bool play, ResponseCallback callback);  // 0x07 play, 0x06 pause
    void setDeviceLight(int value, ResponseCallback callback);
    // Indexes outside what their frame carries fail at once: 0..255 where a selector
    // shares the data, -1..65535 where the index is the whole data (-1: no item).
    void deleteVideo(int index, ResponseCallback callback);        // of the current play list; 0..255
    void deleteDeviceVideo(int index, ResponseCallback callback);  // of the library; 0..255
    void clearVideo(ResponseCallback callback);
    void clearAllVideo(ResponseCallback callback);
    void playIndex(int index, ResponseCallback callback);  // -1..65535
    void openTime(const QString& startAndStop, ResponseCallback callback);  // "HH:mm:ss,HH:mm:ss"
    void closeTime(ResponseCallback callback);
    void setAngle(int value, ResponseCallback callback);
    void configWifi(const QString& ssidAndPassword, ResponseCallback callback);  // "ssid:password"
    void setVolume(int value, ResponseCallback callback);
    void deviceBreath(bool on, ResponseCallback callback);
    void deviceAutoPlay(bool on, ResponseCallback callback);
    void setAP(ResponseCallback callback);
    void setMoveX(int value, ResponseCallback callback);
    void setMoveY(int value, ResponseCallback callback);
    void setMaskMode(int value, ResponseCallback callback);
    void setPureWhiteBg(bool on, ResponseCallback callback);
    void setInnerDiameterLength(int value, ResponseCallback callback);
    void setBlurLength(int value, ResponseCallback callback);
    void setRightMaskAngle(int value, ResponseCallback callback);
    void setRightMaskDistance(int value, ResponseCallback callback);
    void setTopMaskAngle(int value, ResponseCallback callback);
    void setTopMaskDistance(int value, ResponseCallback callback);
    void setLeftMaskAngle(int value, ResponseCallback callback);
    void setLeftMaskDistance(int value, ResponseCallback callback);
    void setBottomMaskAngle(int value, ResponseCallback callback);
    void setBottomMaskDistance(int value, ResponseCallback callback);
    void connectBluetooth(const QString& address, ResponseCallback callback);
    void setServerType(int value, ResponseCallback callback);
    void deviceAudioSync(bool on, ResponseCallback callback);
    void rebootDevice(ResponseCallback callback);
    void deletePlayList(int index, ResponseCallback callback);    // -1..65535
    void setUsingPlayList(int index, ResponseCallback callback);  // -1..65535
    void setPlayGap(int value, ResponseCallback callback);
    void setRotateSpeed(int value, ResponseCallback callback);
    void deviceRemote(bool on, ResponseCallback callback);
    void deviceSetHotspot(bool on, ResponseCallback callback);
    void deviceSet4G(bool on, ResponseCallback callback);

    // The reads: the handler gets the reply bytes to read (see ReplyHandler).
    void readDeviceConfig(ReplyHandler handler);
    void readDevicePlayList(ReplyHandler handler);
    void readDevicePlayListByIndex(int index, ReplyHandler handler);  // 0..255
    void readMultiPlayList(ReplyHandler handler);
    void readVideoList(ReplyHandler handler);
    void readCurrentPlayListIndex(ReplyHandler handler);
    void readCurrentPlayListName(ReplyHandler handler);
    void readDeviceMaskConfig(ReplyHandler handler);
    // Only Android-based models are asked; any other display is connected when its
    // link is down, but gets no frame and the handler is called only when that
    // connect fails.
    void readBluetoothList(ReplyHandler handler);

    // ---- the file links ----
    // Uploads `file` to the upload link at `ip` (one connection per file); the tag is
    // handed back, never sent. See FileUploadLink. Cancelling `cancel` resets the link
    // and answers false (reason cancelled); an upload cancelled before it starts opens
    // no link and answers false on the next turn.
    void sendFile(const FileModel& file, int tag, FileUploadLink::ProgressCallback onProgress,
                  FileUploadLink::ResultCallback onResult, const Cancellation& cancel = {});
    // Downloads items of the current play list from the download link at `ip` into
    // `folder`. See FileDownloadLink.
    void downloadFile(const QList<int>& indexes, FileDownloadLink::FinishCallback onFinish,
                      FileDownloadLink::ProgressCallback onProgress, const QString& folder = GlobalConfig::audioSyncPath);
    // The file links go where the command link goes: `ip` for a network display,
    // the hot-spot address for a display reached through its own hot spot.
    TransferConfig transferConfig() const { return _config.transferConfig(linkHost()); }
    QString linkHost() const;

    // Who answers this display's password requests; unset: the one registered
    // (PasswordPrompts::current()).
    void setPasswordPrompt(PasswordPrompt prompt) { _prompt = std::move(prompt); }
    const DeviceLinkConfig& linkConfig() const { return _config; }

    // Set by the union screens while they program masks: holds the silence gap.
    bool isSettingMask = false;
    // Union neighbours and offsets; the device link never reads them.
    std::weak_ptr<HoloDevice> topDevice, bottomDevice, leftDevice, rightDevice;
    int moveX = 0;
    int moveY = 0;

    // State, for the screens and tests.
    bool isConnecting() const { return _connecting; }
    // Why the last connect attempt failed (refused, noLink, cancelled, timeout, ...);
    // none after one that connected. A request that had to connect fails with it.
    FailReason connectFailure() const { return _connectFailure; }
    bool hasSocket() const { return bool(_socket); }
    int receiveGap() const { return _engine->gap().gap(); }
    int minReceiveGap() const { return _engine->gap().minimum(); }
    int receiveGapStep() const { return _engine->gap().step(); }
    QList<quint8> pendingCommands() const { return _engine->pendingCommands(); }
    int waitingRequests() const { return _engine->waitingRequests(); }
    // Bytes of the reply being collected.
    qsizetype receivedBytes() const { return _engine->bufferedBytes(); }
    // Frames written on the link that is open now, and bytes received since the last one.
    int framesSent() const { return _engine->framesSent() - _framesBeforeLink; }
    qint64 bytesSinceLastFrame() const { return _engine->bytesSinceLastFrame(); }
    qint64 droppedBytes() const { return _engine->droppedBytes(); }

private:
    // connect and login
    void _openLink(const QString& host, quint64 attempt, std::function<void(bool)> then);
    // A password held for one login; overwritten when the last holder lets it go.
    using Secret = std::shared_ptr<const SecretText>;
    void _afterStoredPassword(quint64 attempt, Secret stored);
    void _askPassword(quint64 attempt);
    void _authPassword(Secret secret, quint64 attempt, bool stored);
    // `typed`: the password the prompt gave, kept in the store once accepted; null: a
    // stored password, erased from the store when refused.
    void _onLoginReply(const DeviceResponse& response, quint64 attempt, const SecretText* typed);
    void _finishAttempt(int code, FailReason reason);
    bool _isCurrentAttempt(quint64 attempt) const { return _connecting && attempt == _attemptId; }

    // link
    void _adoptSocket(SocketHandle socket);
    void _listenSocket();
    void _onLinkEnded(const char* logLine);
    void _closeLink();

    // command set
    void _command(quint8 code, std::optional<qint64> data, ResponseCallback callback);
    void _textCommand(quint8 code, std::optional<QByteArray> frame, ResponseCallback callback, bool carriesSecret = false);
    void _read(quint8 code, std::optional<qint64> data, ReplyHandler handler);
    void _refuse(const DeviceRequest& request, const char* why);

    // Keeps this object alive while it connects or has requests to answer, at most
    // until the application object ends.
    void _updateHold();

    DeviceLinkConfig _config;
    PasswordPrompt _prompt;

    SocketHandle _socket;
    int _framesBeforeLink = 0;
    bool _connecting = false;
    FailReason _connectFailure = FailReason::none;
    quint64 _attemptId = 0;
    std::vector<ConnectCallback> _connectCallbacks;

    std::unique_ptr<RequestEngine> _engine;
    QPointer<QObject> _hold;  // the one lifetime guard: set while busy
};

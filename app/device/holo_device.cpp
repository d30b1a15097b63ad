#include "device/holo_device.h"

#include "common/utils/guarded_call.h"
#include "common/utils/program_end.h"
#include "common/utils/secret_text.h"
#include "config/global_config.h"
#include "common/utils/user_messages.h"
#include "device/device_log.h"
#include "utils/pc_sp_util.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>
#include <utility>
#include <vector>

namespace {
void callConnect(const HoloDevice::ConnectCallback& callback, int code) { guardedCall("connect callback", callback, code); }
}  // namespace

void HoloDevice::_refuse(const DeviceRequest& request, const char* why) {
    logRequestFailure(request.code, FailReason::badArgument, QString::fromUtf8(why));
    RequestEngine::callReply(request.onReply, DeviceResponse::failure(FailReason::badArgument));
}

HoloDevice::HoloDevice(QString ip_, bool isNet_, QString name_, bool isTop_, DeviceLinkConfig config)
    : BaseDevice(std::move(ip_), isNet_, std::move(name_), isTop_), _config(std::move(config)) {
    RequestEngine::Link link;
    link.write = [this](const QByteArray& frame) { return _socket && _socket->write(frame) == frame.size(); };
    link.hasLink = [this] { return bool(_socket); };
    link.hasPassword = [this] { return passwordLogin; };
    link.settingMask = [this] { return isSettingMask; };
    link.busyChanged = [this] { _updateHold(); };
    _engine = std::make_unique<RequestEngine>(_config, std::move(link));
}

HoloDevice::~HoloDevice() {
    // Only reached when nothing is pending (see _updateHold), or when the object was
    // not owned by a shared_ptr.
    ++_attemptId;
    _connecting = false;
    _socket.reset();
}

// ---- connect and login ----

QString HoloDevice::linkHost() const {
    if (isNet) return ip;
    const QString hotspot = _config.hotspotAddressOf(name);
    return hotspot.isEmpty() ? ip : hotspot;
}

void HoloDevice::connectDevice(ConnectCallback callback) {
    _connectCallbacks.push_back(std::move(callback));
    if (_connecting) return;
    // A new attempt starts from a closed link; the old socket's events no longer count.
    _closeLink();
    _connecting = true;
    const quint64 attempt = ++_attemptId;
    _updateHold();

    if (!isNet) {
        _openLink(linkHost(), attempt, [this, attempt](bool ok) {
            isConnected = ok;
            _finishAttempt(ok ? connected : noConnection, ok ? FailReason::none : FailReason::noLink);
        });
        return;
    }
    auto self = weak_from_this();
    // Only a password accepted at this very address is sent: a host that claims the
    // name elsewhere is asked for by the prompt, never given the stored one.
    // The password is read for this login and held only until its answer.
    PcSpUtil::getDevicePassword(name, ip, [this, self, attempt](const QString& stored) {
        if (self.expired() || !_isCurrentAttempt(attempt)) return;
        _afterStoredPassword(attempt, stored.isEmpty() ? nullptr : std::make_shared<const SecretText>(stored));
    });
}

void HoloDevice::_openLink(const QString& host, quint64 attempt, std::function<void(bool)> then) {
    auto self = weak_from_this();
    const quint16 port = _config.port(host, DeviceLinkKind::command);
    SocketManager::connect(
        host, port,
        [this, self, attempt, then = std::move(then)](ConnectState state, SocketHandle socket) {
            // A stale attempt's socket closes with its handle.
            if (self.expired() || !_isCurrentAttempt(attempt)) return;
            if (state != ConnectState::success || !socket) {
                qCInfo(lcDevice).noquote() << "qemor:connect failed" << name;
                then(false);
                return;
            }
            _adoptSocket(std::move(socket));
            then(true);
        },
        _config.connectTimeoutMs);
}

void HoloDevice::_afterStoredPassword(quint64 attempt, Secret stored) {
    if (!stored) {
        _askPassword(attempt);
        return;
    }
    passwordLogin = true;
    _openLink(ip, attempt, [this, attempt, stored](bool ok) {
        if (!ok) {
            _finishAttempt(noConnection, FailReason::noLink);
            return;
        }
        _authPassword(stored, attempt, true);
    });
}

void HoloDevice::_askPassword(quint64 attempt) {
    auto self = weak_from_this();
    PasswordRequest request(
        name, _config.passwordLength,
        [this, self, attempt](const QString& text) -> bool {
            if (self.expired() || !_isCurrentAttempt(attempt)) return true;
            if (text.size() != _config.passwordLength) {
                UserMessages::error(QStringLiteral("plzInput8Password"));
                return false;
            }
            passwordLogin = true;
            Secret typed = std::make_shared<const SecretText>(text);
            _openLink(ip, attempt, [this, attempt, typed](bool ok) {
                if (!ok) {
                    _finishAttempt(noConnection, FailReason::noLink);
                    return;
                }
                _authPassword(typed, attempt, false);
            });
            return true;
        },
        [this, self, attempt] {
            if (self.expired() || !_isCurrentAttempt(attempt)) return;
            _finishAttempt(noConnection, FailReason::cancelled);
        });
    PasswordPrompt prompt = _prompt ? _prompt : PasswordPrompts::current();
    // Asked on the next turn; with nobody to ask, the attempt ends as if cancelled.
    QTimer::singleShot(0, [self, prompt, request] {
        if (self.expired()) return;
        if (prompt) {
            prompt(request);
        } else {
            qCInfo(lcDevice).noquote() << "no password prompt is registered";
            request.cancel();
        }
    });
}

void HoloDevice::_authPassword(Secret secret, quint64 attempt, bool stored) {
    DeviceRequest login;
    login.code = DeviceProtocol::loginCode;
    // Built when it goes out; the engine overwrites the frame once it is written.
    login.frame = [secret] { return std::optional<QByteArray>(secret->toUtf8()); };
    login.carriesSecret = true;
    auto self = weak_from_this();
    // The request, and with it the password, goes when the login is answered.
    login.onReply = [this, self, attempt, stored, secret](const DeviceResponse& response) {
        if (!self.expired()) _onLoginReply(response, attempt, stored ? nullptr : secret.get());
        return true;
    };
    // The login goes out at once; nothing can be pending on a link this new.
    _engine->startNow(std::move(login));
}

void HoloDevice::_onLoginReply(const DeviceResponse& response, quint64 attempt, const SecretText* typed) {
    const bool stored = !typed;
    if (!_isCurrentAttempt(attempt)) return;
    if (response.ok && !_socket) {
        // Answered, and the link closed right after: there is nothing to be connected on.
        qCInfo(lcDevice).noquote() << "qemor:login answered on a closed link" << name;
        isConnected = false;
        _finishAttempt(noConnection, FailReason::noLink);
        return;
    }
    if (response.ok && !response.bytes.isEmpty() && response.bytes.at(0) == '1') {
        if (typed) PcSpUtil::saveDevicePassword(name, ip, typed->text());
        _engine->afterPasswordLogin();
        isConnected = true;
        qCInfo(lcDevice).noquote() << "qemor:login accepted" << name;
        _finishAttempt(connected, FailReason::none);
        return;
    }
    isConnected = false;
    // A stored password the display refuses is erased, so the next attempt asks.
    if (response.ok && stored) PcSpUtil::saveDevicePassword(name, ip, QString());
    qCInfo(lcDevice).noquote() << (response.ok ? "qemor:login refused" : "qemor:login unanswered") << name;
    _closeLink();
    _finishAttempt(response.ok ? loginRefused : noConnection, response.ok ? FailReason::refused : response.reason);
}

void HoloDevice::_finishAttempt(int code, FailReason reason) {
    _connecting = false;
    _connectFailure = reason;
    std::vector<ConnectCallback> callbacks;
    callbacks.swap(_connectCallbacks);
    for (const ConnectCallback& callback : callbacks) callConnect(callback, code);
    _updateHold();
}

void HoloDevice::release() {
    if (_connecting) {
        ++_attemptId;  // its later results are ignored
        _closeLink();
        _finishAttempt(noConnection, FailReason::cancelled);
        return;
    }
    _closeLink();
}

void HoloDevice::ensureConnected(ConnectCallback callback) {
    if (isConnected && _socket) {
        callConnect(callback, connected);
        return;
    }
    connectDevice(std::move(callback));
}

// ---- link ----

void HoloDevice::_adoptSocket(SocketHandle socket) {
    _socket = std::move(socket);
    _framesBeforeLink = _engine->framesSent();
    _listenSocket();
}

void HoloDevice::_listenSocket() {
    QTcpSocket* s = _socket.get();
    if (!s) return;
    // The socket belongs to this object; its handle drops these connections with it.
    QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
        if (_socket.get() == s) _engine->onBytes(s->readAll());
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [this, s](QAbstractSocket::SocketError) {
        if (_socket.get() == s) _onLinkEnded("qemor:连接断开");
    });
    QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
        if (_socket.get() == s) _onLinkEnded("qemor:流关闭");
    });
    if (s->bytesAvailable() > 0) {
        QTimer::singleShot(0, s, [this, s] {
            if (_socket.get() == s && s->bytesAvailable() > 0) _engine->onBytes(s->readAll());
        });
    }
}

void HoloDevice::_onLinkEnded(const char* logLine) {
    qCInfo(lcDevice).noquote() << logLine;
    // What arrived before the end is still part of the reply.
    if (_socket && _socket->bytesAvailable() > 0) _engine->onBytes(_socket->readAll());
    _socket.reset();
    isConnected = false;
    _engine->onLinkLost();
}

void HoloDevice::_closeLink() {
    _socket.reset();
    isConnected = false;
    _engine->failAll();
}

// ---- requests ----

void HoloDevice::request(DeviceRequest request) {
    if (isConnected && _socket) {
        sendRequest(std::move(request));
        return;
    }
    auto shared = std::make_shared<DeviceRequest>(std::move(request));
    connectDevice([self = weak_from_this(), shared](int code) {
        const auto device = self.lock();
        if (!device || code != connected) {
            const FailReason why = device ? device->connectFailure() : FailReason::noLink;
            logRequestFailure(shared->code, why, QStringLiteral("the display could not be connected"));
            RequestEngine::callReply(shared->onReply, DeviceResponse::failure(why));
            return;
        }
        device->sendRequest(std::move(*shared));
    });
}

void HoloDevice::request(quint8 code, qint64 data, ResponseCallback callback) {
    request(DeviceRequest::command(code, data, std::move(callback)));
}

void HoloDevice::sendRequest(DeviceRequest request) { _engine->submit(std::move(request)); }

void HoloDevice::addResponseDataReceiveTimeout() { _engine->widenGap(); }

// ---- lifetime ----

namespace {
// A busy display's hold on itself, as an object the application's end deletes
// (ProgramEnd) when the display is still waiting for a reply then.
class SelfHold : public QObject {
public:
    explicit SelfHold(std::shared_ptr<HoloDevice> device) : _device(std::move(device)) {}

private:
    std::shared_ptr<HoloDevice> _device;
};
}  // namespace

void HoloDevice::_updateHold() {
    const bool busy = _connecting || _engine->busy();
    if (busy) {
        if (_hold) return;
        if (std::shared_ptr<HoloDevice> self = weak_from_this().lock()) {
            _hold = new SelfHold(std::move(self));
            ProgramEnd::deleteAtEnd(_hold);
        }
        return;
    }
    if (!_hold) return;
    // Let go on a later turn, never in the middle of this object's own call.
    QTimer::singleShot(0, QCoreApplication::instance(), [hold = std::exchange(_hold, nullptr)] { delete hold.data(); });
}

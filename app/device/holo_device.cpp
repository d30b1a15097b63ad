#include "device/holo_device.h"

#include "common/translation/string_extension.h"
#include "config/global_config.h"
#include "utils/pc_sp_util.h"
#include "utils/toast_util.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QObject>
#include <QTcpSocket>
#include <QWidget>
#include <QTimer>
#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcDevice, "orvanta.device", QtInfoMsg)

// Handlers are the callers' code: nothing they throw leaves the device layer.
bool callReply(const std::function<bool(const DeviceResponse&)>& handler, const DeviceResponse& response) {
    if (!handler) return true;
    try {
        return handler(response);
    } catch (const std::exception& e) {
        qCWarning(lcDevice) << "reply handler failed:" << e.what();
    } catch (...) {
        qCWarning(lcDevice) << "reply handler failed";
    }
    return false;
}

void callConnect(const HoloDevice::ConnectCallback& callback, int code) {
    if (!callback) return;
    try {
        callback(code);
    } catch (const std::exception& e) {
        qCWarning(lcDevice) << "connect callback failed:" << e.what();
    } catch (...) {
        qCWarning(lcDevice) << "connect callback failed";
    }
}

QString codeText(quint8 code) { return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0')); }

}  // namespace

DeviceRequest DeviceRequest::command(quint8 code, qint64 data, std::function<void(const DeviceResponse&)> callback) {
    DeviceRequest request;
    request.code = code;
    const QByteArray frame = DeviceProtocol::commandFrame(code, data);
    request.frame = [frame] { return std::optional<QByteArray>(frame); };
    // Any reply ends the request, also when the callback throws: it is never asked twice.
    request.onReply = [callback = std::move(callback)](const DeviceResponse& response) {
        if (!callback) return true;
        try {
            callback(response);
        } catch (const std::exception& e) {
            qCWarning(lcDevice) << "response callback failed:" << e.what();
        } catch (...) {
            qCWarning(lcDevice) << "response callback failed";
        }
        return true;
    };
    return request;
}

bool HoloDevice::_callReply(const ReplyHandler& handler, const DeviceResponse& response) {
    return callReply(handler, response);
}

void HoloDevice::_refuse(const DeviceRequest& request, const char* why) {
    qCInfo(lcDevice).noquote() << "request" << codeText(request.code) << "refused:" << why;
    callReply(request.onReply, DeviceResponse::failure());
}

struct HoloDevice::Pending {
    quint64 id = 0;
    DeviceRequest request;
    QTimer* timeout = nullptr;
    bool answered = false;   // its one answer has been given
    bool inHandler = false;  // its handler is reading a reply right now
    bool timedOut = false;   // the time-out came while the handler was reading
};

HoloDevice::HoloDevice(QString ip_, bool isNet_, QString name_, bool isTop_, DeviceLinkConfig config)
    : BaseDevice(std::move(ip_), isNet_, std::move(name_), isTop_),
      _config(std::move(config)),
      _context(std::make_unique<QObject>()),
      _gap(_config) {
    _clock.start();
    _silenceTimer = new QTimer(_context.get());
    _silenceTimer->setSingleShot(true);
    _silenceTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(_silenceTimer, &QTimer::timeout, _context.get(), [this] { _onSilence(); });
    _gapTimer = new QTimer(_context.get());
    _gapTimer->setSingleShot(true);
    _gapTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(_gapTimer, &QTimer::timeout, _context.get(), [this] { _startNext(); });
}

HoloDevice::~HoloDevice() {
    // Only reached when nothing is pending (see _updateKeepAlive), or when the object
    // was not owned by a shared_ptr.
    ++_attemptId;
    _connecting = false;
    _socket.reset();
    _context.reset();
}

// ---- connect and login ----

void HoloDevice::connectDevice(ConnectCallback callback) {
    _connectCallbacks.push_back(std::move(callback));
    if (_connecting) return;
    // A new attempt starts from a closed link; the old socket's events no longer count.
    _closeLink();
    _connecting = true;
    const quint64 attempt = ++_attemptId;
    _updateKeepAlive();

    if (!isNet) {
        _openLink(_config.hotspotAddressOf(name), attempt, [this, attempt](bool ok) {
            isConnected = ok;
            _finishAttempt(ok ? connected : noConnection);
        });
        return;
    }
    auto life = _token();
    PcSpUtil::getDevicePassword(name, [this, life, attempt](const QString& stored) {
        if (life.expired() || !_isCurrentAttempt(attempt)) return;
        _afterStoredPassword(attempt, stored);
    });
}

void HoloDevice::_openLink(const QString& host, quint64 attempt, std::function<void(bool)> then) {
    auto life = _token();
    const quint16 port = _config.port(host, DeviceLinkKind::command);
    SocketManager::connect(
        host, port,
        [this, life, attempt, then = std::move(then)](ConnectState state, SocketHandle socket) {
            // A stale attempt's socket closes with its handle.
            if (life.expired() || !_isCurrentAttempt(attempt)) return;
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

void HoloDevice::_afterStoredPassword(quint64 attempt, const QString& stored) {
    if (stored.isEmpty()) {
        _askPassword(attempt);
        return;
    }
    password = stored;
    _openLink(ip, attempt, [this, attempt, stored](bool ok) {
        if (!ok) {
            _finishAttempt(noConnection);
            return;
        }
        _authPassword(stored, attempt, true);
    });
}

void HoloDevice::_askPassword(quint64 attempt) {
    auto life = _token();
    PasswordRequest request(
        name, _config.passwordLength,
        [this, life, attempt](const QString& text) -> bool {
            if (life.expired() || !_isCurrentAttempt(attempt)) return true;
            password = text;
            if (text.size() != _config.passwordLength) {
                ToastUtil::showPcToast(GlobalConfig::rootContext, StringExtension::tr(QStringLiteral("plzInput8Password")));
                return false;
            }
            _openLink(ip, attempt, [this, attempt, text](bool ok) {
                if (!ok) {
                    _finishAttempt(noConnection);
                    return;
                }
                _authPassword(text, attempt, false);
            });
            return true;
        },
        [this, life, attempt] {
            if (life.expired() || !_isCurrentAttempt(attempt)) return;
            _finishAttempt(noConnection);
        });
    PasswordPrompt prompt = _prompt ? _prompt : PasswordPrompts::current();
    QTimer::singleShot(0, _context.get(), [prompt, request] { prompt(request); });
}

void HoloDevice::_authPassword(const QString& secret, quint64 attempt, bool stored) {
    DeviceRequest login;
    login.code = DeviceProtocol::loginCode;
    const QByteArray bytes = secret.toUtf8();
    login.frame = [bytes] { return std::optional<QByteArray>(bytes); };
    login.carriesSecret = true;
    auto life = _token();
    login.onReply = [this, life, attempt, stored](const DeviceResponse& response) {
        if (!life.expired()) _onLoginReply(response, attempt, stored);
        return true;
    };
    // The login goes out at once; nothing can be pending on a link this new.
    if (_pending) _failAll();
    _start(std::move(login));
}

void HoloDevice::_onLoginReply(const DeviceResponse& response, quint64 attempt, bool stored) {
    if (!_isCurrentAttempt(attempt)) return;
    if (response.ok && !response.bytes.isEmpty() && response.bytes.at(0) == '1') {
        if (!stored) PcSpUtil::saveDevicePassword(name, password);
        _setResponseDataReceiveTimeout();
        isConnected = true;
        qCInfo(lcDevice).noquote() << "qemor:login accepted" << name;
        _finishAttempt(connected);
        return;
    }
    isConnected = false;
    // A stored password the display refuses is erased, so the next attempt asks.
    if (response.ok && stored) PcSpUtil::saveDevicePassword(name, QString());
    qCInfo(lcDevice).noquote() << (response.ok ? "qemor:login refused" : "qemor:login unanswered") << name;
    _closeLink();
    _finishAttempt(response.ok ? loginRefused : noConnection);
}

void HoloDevice::_finishAttempt(int code) {
    _connecting = false;
    std::vector<ConnectCallback> callbacks;
    callbacks.swap(_connectCallbacks);
    for (const ConnectCallback& callback : callbacks) callConnect(callback, code);
    _updateKeepAlive();
}

void HoloDevice::release() {
    if (_connecting) {
        ++_attemptId;  // its later results are ignored
        _closeLink();
        _finishAttempt(noConnection);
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
    _listenSocket();
}

void HoloDevice::_listenSocket() {
    QTcpSocket* s = _socket.get();
    if (!s) return;
    QObject* ctx = _context.get();
    QObject::connect(s, &QTcpSocket::readyRead, ctx, [this, s] {
        if (_socket.get() == s) _addData(s->readAll());
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, ctx, [this, s](QAbstractSocket::SocketError) {
        if (_socket.get() != s) return;
        qCInfo(lcDevice).noquote() << "qemor:连接断开";
        _closeLink();
    });
    QObject::connect(s, &QTcpSocket::disconnected, ctx, [this, s] {
        if (_socket.get() != s) return;
        qCInfo(lcDevice).noquote() << "qemor:流关闭";
        _closeLink();
    });
    if (s->bytesAvailable() > 0) {
        QTimer::singleShot(0, ctx, [this, s] {
            if (_socket.get() == s && s->bytesAvailable() > 0) _addData(s->readAll());
        });
    }
}

void HoloDevice::_closeLink() {
    if (_socket) {
        QObject::disconnect(_socket.get(), nullptr, _context.get(), nullptr);
        _socket.reset();
    }
    isConnected = false;
    _failAll();
}

// ---- request engine ----

void HoloDevice::request(DeviceRequest request) {
    if (isConnected && _socket) {
        sendRequest(std::move(request));
        return;
    }
    auto life = _token();
    auto shared = std::make_shared<DeviceRequest>(std::move(request));
    connectDevice([this, life, shared](int code) {
        if (life.expired()) return;
        if (code != connected) {
            callReply(shared->onReply, DeviceResponse::failure());
            return;
        }
        sendRequest(std::move(*shared));
    });
}

void HoloDevice::request(quint8 code, qint64 data, ResponseCallback callback) {
    request(DeviceRequest::command(code, data, std::move(callback)));
}

void HoloDevice::sendRequest(DeviceRequest request) {
    if (_pending || _gapTimer->isActive() || !_queue.empty()) {
        if (int(_queue.size()) >= _config.maxWaitingRequests) {
            qCInfo(lcDevice).noquote() << "request" << codeText(request.code) << "refused: the queue is full";
            callReply(request.onReply, DeviceResponse::failure());
            return;
        }
        _queue.push_back(std::move(request));
        _updateKeepAlive();
        return;
    }
    _start(std::move(request));
}

void HoloDevice::_start(DeviceRequest request) {
    auto p = std::make_shared<Pending>();
    p->id = ++_requestId;
    p->request = std::move(request);
    p->timeout = new QTimer(_context.get());
    p->timeout->setSingleShot(true);
    p->timeout->setTimerType(Qt::PreciseTimer);
    QObject::connect(p->timeout, &QTimer::timeout, _context.get(), [this, weak = std::weak_ptr<Pending>(p)] {
        if (PendingPtr pending = weak.lock()) _onTimeout(pending);
    });
    _pending = p;
    _updateKeepAlive();
    p->timeout->start(password.isEmpty() ? _config.replyTimeoutMs : _config.passwordReplyTimeoutMs);

    std::optional<QByteArray> frame;
    try {
        if (p->request.frame) frame = p->request.frame();
    } catch (...) {
        frame.reset();
    }
    const QString code = codeText(p->request.code);
    if (!frame || frame->isEmpty() || !_socket) {
        qCInfo(lcDevice).noquote() << "request" << code << (_socket ? "has no frame" : "has no link");
        _answerFailure(p);
        _endPending(p);
        return;
    }

    // Bytes of earlier replies, and a silence they armed, never reach this request.
    _silenceTimer->stop();
    _receiveBuffer.clear();
    _chunkCount = 0;
    if (_socket->write(*frame) != frame->size()) {
        qCInfo(lcDevice).noquote() << "request" << code << "could not be written";
        _answerFailure(p);
        _endPending(p);
        return;
    }
    // The login and the Wi-Fi frame carry passwords.
    if (p->request.carriesSecret || p->request.code == DeviceProtocol::loginCode || p->request.code == 0x12) {
        qCDebug(lcDevice).noquote() << "sent" << code;
    } else {
        qCDebug(lcDevice).noquote() << "sent" << code << frame->toHex(' ');
    }
}

void HoloDevice::_startNext() {
    if (_pending || _queue.empty()) {
        _updateKeepAlive();
        return;
    }
    DeviceRequest next = std::move(_queue.front());
    _queue.pop_front();
    _start(std::move(next));
}

void HoloDevice::_answerFailure(const PendingPtr& pending) {
    if (pending->answered) return;
    pending->answered = true;
    callReply(pending->request.onReply, DeviceResponse::failure());
}

void HoloDevice::_endPending(const PendingPtr& pending) {
    if (pending->timeout) {
        pending->timeout->stop();
        pending->timeout->deleteLater();
        pending->timeout = nullptr;
    }
    if (_pending != pending) return;
    _pending.reset();
    // The next request goes out a gap after this one ended.
    _gapTimer->start(_config.requestGapMs);
    _updateKeepAlive();
}

void HoloDevice::_addData(const QByteArray& bytes) {
    _gap.onChunk(isSettingMask);
    _silenceTimer->stop();
    if (_receiveBuffer.isEmpty()) _firstChunkTime = _clock.elapsed();
    ++_chunkCount;
    _receiveBuffer.append(bytes);
    _silenceTimer->start(_gap.gap());
}

void HoloDevice::_onSilence() {
    PendingPtr p = _pending;
    if (!p || p->answered || p->inHandler) return;
    const quint8 code = p->request.code;
    if (!DeviceProtocol::matchesCode(code, _receiveBuffer)) return;

    _gap.afterReply(_chunkCount, _clock.elapsed() - _firstChunkTime);
    const bool complete = p->request.isComplete ? p->request.isComplete(_receiveBuffer)
                                                : DeviceProtocol::isReplyComplete(code, _receiveBuffer);
    if (!complete) {
        _addData(QByteArray());
        return;
    }

    p->inHandler = true;
    const bool taken = callReply(p->request.onReply, DeviceResponse{true, _receiveBuffer});
    p->inHandler = false;
    if (taken) {
        p->answered = true;
        _endPending(p);
        return;
    }
    // Not readable: the request waits for more bytes or its time-out, unless the link
    // went or the time-out came while the reply was being read.
    if (_pending != p) {
        _answerFailure(p);
    } else if (p->timedOut) {
        _onTimeout(p);
    }
}

void HoloDevice::_onTimeout(const PendingPtr& pending) {
    if (_pending != pending || pending->answered) return;
    if (pending->inHandler) {
        pending->timedOut = true;
        return;
    }
    qCInfo(lcDevice).noquote() << "request" << codeText(pending->request.code) << "timed out";
    pending->answered = true;
    callReply(pending->request.onReply, DeviceResponse::failure());
    addResponseDataReceiveTimeout();
    _silenceTimer->stop();
    _endPending(pending);
}

void HoloDevice::_failAll() {
    _silenceTimer->stop();
    _receiveBuffer.clear();
    _chunkCount = 0;
    PendingPtr p = std::move(_pending);
    _pending.reset();
    std::deque<DeviceRequest> waiting;
    waiting.swap(_queue);
    if (p) {
        if (p->timeout) {
            p->timeout->stop();
            p->timeout->deleteLater();
            p->timeout = nullptr;
        }
        if (!p->inHandler) _answerFailure(p);
    }
    for (const DeviceRequest& r : waiting) callReply(r.onReply, DeviceResponse::failure());
    _updateKeepAlive();
}

void HoloDevice::addResponseDataReceiveTimeout() { _gap.afterFailure(!password.isEmpty()); }

void HoloDevice::_setResponseDataReceiveTimeout() {
    if (!password.isEmpty()) _gap.afterPasswordLogin();
}

QList<quint8> HoloDevice::pendingCommands() const {
    if (!_pending) return {};
    return {_pending->request.code};
}

// ---- lifetime ----

void HoloDevice::_updateKeepAlive() {
    const bool busy = _connecting || _pending || !_queue.empty();
    if (busy) {
        if (!_keepAlive) _keepAlive = weak_from_this().lock();
        return;
    }
    if (_keepAlive) {
        // Let go on a later turn, never in the middle of this object's own call.
        QTimer::singleShot(0, [self = std::move(_keepAlive)] {});
        _keepAlive.reset();
    }
}

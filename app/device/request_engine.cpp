#include "device/request_engine.h"

#include "common/utils/guarded_call.h"
#include "common/utils/secret_text.h"
#include "device/device_log.h"

Q_LOGGING_CATEGORY(lcDevice, "orvanta.device", QtInfoMsg)

DeviceRequest DeviceRequest::command(quint8 code, qint64 data, std::function<void(const DeviceResponse&)> callback) {
    DeviceRequest request;
    request.code = code;
    // The frame is built here and captured by value, so the same bytes go out however long the
    // request waits in the queue.
    const QByteArray frame = DeviceProtocol::commandFrame(code, data);
    request.frame = [frame] { return std::optional<QByteArray>(frame); };
    // Any reply ends the request, also when the callback throws: it is never asked twice.
    request.onReply = [callback = std::move(callback)](const DeviceResponse& response) {
        guardedCall("response callback", callback, response);
        return true;
    };
    return request;
}

bool RequestEngine::callReply(const std::function<bool(const DeviceResponse&)>& handler,
                              const DeviceResponse& response) {
    // A missing handler counts as having taken the reply, so such a request ends at its first
    // complete reply instead of running into its time-out.
    if (!handler) return true;
    bool taken = false;
    guardedCall("reply handler", [&] { taken = handler(response); });
    return taken;
}

struct RequestEngine::Pending {
    DeviceRequest request;
    std::unique_ptr<ClockTimer> timeout;
    bool answered = false;   // its one answer has been given
    bool inHandler = false;  // its handler is reading a reply right now
    bool timedOut = false;   // the time-out came while the handler was reading
    bool unread = false;     // a complete reply came that its handler could not read
    FailReason endedFor = FailReason::none;  // the link's end or a cancel came while the handler was reading
};

RequestEngine::RequestEngine(const DeviceLinkConfig& config, Link link)
    : _config(config), _link(std::move(link)), _clock(config.steadyClockOrSystem()), _gap(config) {
    _silenceTimer = _clock->timer([this] { _complete(true); });
    _gapTimer = _clock->timer([this] { _startNext(); });
}

RequestEngine::~RequestEngine() = default;

void RequestEngine::submit(DeviceRequest request) {
    if (_pending || _gapTimer->isActive() || !_queue.empty()) {
        if (int(_queue.size()) >= _config.maxWaitingRequests) {
            logRequestFailure(request.code, FailReason::queueFull, QStringLiteral("the queue is full"));
            callReply(request.onReply, DeviceResponse::failure(FailReason::queueFull));
            return;
        }
        _queue.push_back(std::move(request));
        _notifyBusy();
        return;
    }
    _start(std::move(request));
}

void RequestEngine::startNow(DeviceRequest request) {
    // With nothing pending the queue is left as it is and follows after this request; otherwise
    // failAll empties it too.
    if (_pending) failAll();
    _start(std::move(request));
}

void RequestEngine::_start(DeviceRequest request) {
    auto p = std::make_shared<Pending>();
    p->request = std::move(request);
    p->timeout = _clock->timer([this, weak = std::weak_ptr<Pending>(p)] {
        if (PendingPtr pending = weak.lock()) _onTimeout(pending);
    });
    _pending = p;
    _notifyBusy();
    const bool password = _link.hasPassword && _link.hasPassword();
    p->timeout->start(password ? _config.passwordReplyTimeoutMs : _config.replyTimeoutMs);

    std::optional<QByteArray> frame;
    try {
        if (p->request.frame) frame = p->request.frame();
    } catch (...) {
        frame.reset();
    }
    const QString code = codeText(p->request.code);
    if (!frame || frame->isEmpty()) {
        logRequestFailure(p->request.code, FailReason::badArgument, QStringLiteral("it has no frame"));
        _fail(p, FailReason::badArgument);
        return;
    }

    // Bytes of earlier replies, and a silence they armed, never reach this request.
    _silenceTimer->stop();
    _buffer.clear();
    _chunkCount = 0;
    if (!_link.write || (_link.hasLink && !_link.hasLink())) {
        if (p->request.carriesSecret) wipeSecret(*frame);
        logRequestFailure(p->request.code, FailReason::noLink, QStringLiteral("there is no link"));
        _fail(p, FailReason::noLink);
        return;
    }
    const bool written = _link.write(*frame);
    // The socket holds its own copy now; a password's frame is overwritten at once.
    if (p->request.carriesSecret) wipeSecret(*frame);
    if (!written) {
        logRequestFailure(p->request.code, FailReason::writeFailed, QStringLiteral("its frame could not be written"));
        _fail(p, FailReason::writeFailed);
        return;
    }
    ++_framesSent;
    _bytesSinceFrame = 0;
    if (p->request.carriesSecret) {
        qCDebug(lcDevice).noquote() << "sent" << code;
    } else {
        qCDebug(lcDevice).noquote() << "sent" << code << frame->toHex(' ');
    }
}

void RequestEngine::_startNext() {
    // The gap can run out after startNow has sent a request; the queue then waits for the gap that
    // follows that one.
    if (_pending || _queue.empty()) {
        _notifyBusy();
        return;
    }
    DeviceRequest next = std::move(_queue.front());
    _queue.pop_front();
    _start(std::move(next));
}

void RequestEngine::_answerFailure(const PendingPtr& pending, FailReason reason) {
    if (pending->answered) return;
    pending->answered = true;
    callReply(pending->request.onReply, DeviceResponse::failure(reason));
}

void RequestEngine::_fail(const PendingPtr& pending, FailReason reason) {
    _answerFailure(pending, reason);
    _endPending(pending);
}

void RequestEngine::_endPending(const PendingPtr& pending) {
    pending->timeout.reset();
    // The handler may already have had this request failed or replaced; the newer one must not be
    // ended in its place.
    if (_pending != pending) return;
    _pending.reset();
    // The next request goes out a gap after this one ended.
    _gapTimer->start(_config.requestGapMs);
    _notifyBusy();
}

void RequestEngine::onBytes(const QByteArray& bytes) {
    _bytesSinceFrame += bytes.size();
    // With nothing asked the bytes can be no reply.
    if (!_pending) {
        _dropped += bytes.size();
        return;
    }
    if (_buffer.size() + bytes.size() > _config.maxReplyBytes) {
        logRequestFailure(_pending->request.code, FailReason::replyTooLong,
                          QStringLiteral("its reply grew past %1 bytes").arg(_config.maxReplyBytes));
        _dropped += _buffer.size() + bytes.size();
        _silenceTimer->stop();
        _buffer.clear();
        _chunkCount = 0;
        PendingPtr p = _pending;
        if (!p->inHandler) _fail(p, FailReason::replyTooLong);
        return;
    }
    _addData(bytes);
}

void RequestEngine::_addData(const QByteArray& bytes) {
    _gap.onChunk(_link.settingMask && _link.settingMask());
    // Each chunk restarts the silence, so a reply ends only after a whole gap without bytes. The
    // empty chunk from _complete uses the same path just to wait again.
    _silenceTimer->stop();
    if (_buffer.isEmpty()) _firstChunkTime = _clock->nowMs();
    ++_chunkCount;
    _buffer.append(bytes);
    _silenceTimer->start(_gap.gap());
}

bool RequestEngine::_complete(bool atSilence) {
    PendingPtr p = _pending;
    if (!p || p->answered || p->inHandler || _buffer.isEmpty()) return false;
    const quint8 code = p->request.code;
    if (!DeviceProtocol::matchesCode(code, _buffer)) return false;

    if (atSilence) _gap.afterReply(_chunkCount, _clock->nowMs() - _firstChunkTime);
    const bool complete = p->request.isComplete ? p->request.isComplete(_buffer)
                                                : DeviceProtocol::isReplyComplete(code, _buffer);
    if (!complete) {
        // More bytes may come: wait another (newly adapted) silence.
        if (atSilence) _addData(QByteArray());
        return false;
    }

    p->inHandler = true;
    const bool taken = callReply(p->request.onReply, DeviceResponse{true, _buffer});
    p->inHandler = false;
    if (taken) {
        p->answered = true;
        _endPending(p);
        return true;
    }
    // Not readable: the request waits for more bytes or its time-out, unless the link
    // went or the time-out came while the reply was being read.
    p->unread = true;
    if (_pending != p) {
        logRequestFailure(code, p->endedFor, QStringLiteral("it ended while its reply was being read"));
        _answerFailure(p, p->endedFor);
    } else if (p->timedOut) {
        _onTimeout(p);
    }
    return false;
}

void RequestEngine::_onTimeout(const PendingPtr& pending) {
    if (_pending != pending || pending->answered) return;
    if (pending->inHandler) {
        pending->timedOut = true;
        return;
    }
    // A reply came and could not be read: that is why, not the silence after it.
    const FailReason reason = pending->unread ? FailReason::unreadable : FailReason::timeout;
    logRequestFailure(pending->request.code, reason,
                      pending->unread ? QStringLiteral("its reply could not be read in time")
                                      : QStringLiteral("it timed out"));
    pending->answered = true;
    callReply(pending->request.onReply, DeviceResponse::failure(reason));
    widenGap();
    _silenceTimer->stop();
    _endPending(pending);
}

void RequestEngine::onLinkLost() {
    // The display may answer and close at once: a reply complete by its rule is not
    // lost with the link; it is answered before what is left fails.
    _silenceTimer->stop();
    _complete(false);
    failAll(FailReason::noLink);
}

void RequestEngine::failAll(FailReason reason) {
    _silenceTimer->stop();
    _buffer.clear();
    _chunkCount = 0;
    PendingPtr p = std::move(_pending);
    _pending.reset();
    std::deque<DeviceRequest> waiting;
    waiting.swap(_queue);
    const QString what =
        reason == FailReason::noLink ? QStringLiteral("the link ended") : QStringLiteral("it was dropped");
    if (p) {
        p->timeout.reset();
        p->endedFor = reason;
        if (!p->inHandler) {
            if (!p->answered) logRequestFailure(p->request.code, reason, what);
            _answerFailure(p, reason);
        }
    }
    for (const DeviceRequest& r : waiting) {
        logRequestFailure(r.code, reason, what + QStringLiteral(" while it waited"));
        callReply(r.onReply, DeviceResponse::failure(reason));
    }
    _notifyBusy();
}

void RequestEngine::widenGap() { _gap.afterFailure(_link.hasPassword && _link.hasPassword()); }

void RequestEngine::afterPasswordLogin() { _gap.afterPasswordLogin(); }

// The gap alone does not count as busy.
bool RequestEngine::busy() const { return _pending || !_queue.empty(); }

QList<quint8> RequestEngine::pendingCommands() const {
    if (!_pending) return {};
    return {_pending->request.code};
}

void RequestEngine::_notifyBusy() {
    if (_link.busyChanged) _link.busyChanged();
}

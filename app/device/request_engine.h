#pragma once
#include "device/device_link_config.h"
#include "device/device_protocol.h"
#include "device/device_response.h"
#include "common/utils/clock.h"

#include <QByteArray>
#include <QList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// One request on a display's command link.
struct DeviceRequest {
    quint8 code = 0;  // the reply carries it in byte 2; at most one request per display is pending
    // Builds the frame when the request goes out (not when it is made); nothing: the
    // frame cannot be built and the request fails at once.
    std::function<std::optional<QByteArray>()> frame;
    // Gets the complete reply, or the failure. For a reply it answers whether the reply
    // could be read: false leaves the request pending, so that more bytes may complete
    // it, until its time-out hands it the failure. The failure always ends the request.
    std::function<bool(const DeviceResponse&)> onReply;
    // When the reply holds all its bytes; unset: the rule of the code.
    DeviceProtocol::ReplyRule isComplete;
    bool carriesSecret = false;  // its frame never reaches a log

    // A fixed frame (05 35 A4 code data) whose callback takes any matching reply.
    static DeviceRequest command(quint8 code, qint64 data, std::function<void(const DeviceResponse&)> callback);
};

// The request engine of one display's command link. It sends one request at a time,
// each a gap after the previous one ended, collects what the display sends back, ends
// a reply after a silence that adapts to the display, matches it to the request by the
// code in byte 2, and answers every request exactly once: with the reply, or with the
// failure and its reason (time-out, no link, full queue, write failed, reply past its
// bound, a reply its handler could not read, cancelled).
class RequestEngine {
public:
    // What the engine needs of the link it runs on.
    struct Link {
        // Writes a frame; false: there is no link or the write failed.
        std::function<bool(const QByteArray& frame)> write;
        // A link is open (a frame is written only then); unset: write alone decides.
        std::function<bool()> hasLink;
        // The display has a password: longer time-outs and wider widening.
        std::function<bool()> hasPassword;
        // Masks are being programmed: the silence gap is held.
        std::function<bool()> settingMask;
        // The engine began or stopped having requests to answer.
        std::function<void()> busyChanged;
    };

    RequestEngine(const DeviceLinkConfig& config, Link link);
    ~RequestEngine();
    RequestEngine(const RequestEngine&) = delete;
    RequestEngine& operator=(const RequestEngine&) = delete;

    // Goes out now when nothing is pending, waiting or in the gap; otherwise waits
    // its turn. At most `maxWaitingRequests` wait: a further one fails before this
    // returns.
    void submit(DeviceRequest request);
    // Goes out now, ahead of the queue (the login); anything pending fails first.
    void startNow(DeviceRequest request);
    // Bytes the link received. With nothing pending they are dropped (they can be no
    // reply); a reply that grows past `maxReplyBytes` fails its request and is dropped.
    void onBytes(const QByteArray& bytes);
    // The link ended: a reply already complete in the buffer is answered, then
    // everything pending and waiting fails (noLink).
    void onLinkLost();
    // Everything pending and waiting fails, in order, for `reason`.
    void failAll(FailReason reason = FailReason::cancelled);

    // Widens the silence that ends a reply (after a failure or a reply too short to read).
    void widenGap();
    // A password login was accepted: the gaps take their login values.
    void afterPasswordLogin();

    // Something is pending or waiting.
    bool busy() const;
    QList<quint8> pendingCommands() const;
    int waitingRequests() const { return int(_queue.size()); }
    const ReceiveGap& gap() const { return _gap; }
    // Bytes of the reply being collected.
    qsizetype bufferedBytes() const { return _buffer.size(); }
    // Frames written so far, and bytes received since the last one (kept or not).
    int framesSent() const { return _framesSent; }
    qint64 bytesSinceLastFrame() const { return _bytesSinceFrame; }
    // Bytes dropped: received with nothing pending, or past the bound of a reply.
    qint64 droppedBytes() const { return _dropped; }

    // A caller's handler: nothing it throws leaves the engine; a throw leaves the
    // request waiting, like a reply it cannot read.
    static bool callReply(const std::function<bool(const DeviceResponse&)>& handler, const DeviceResponse& response);

private:
    struct Pending;
    using PendingPtr = std::shared_ptr<Pending>;

    void _start(DeviceRequest request);
    void _startNext();
    void _endPending(const PendingPtr& pending);
    void _answerFailure(const PendingPtr& pending, FailReason reason);
    void _fail(const PendingPtr& pending, FailReason reason);
    void _addData(const QByteArray& bytes);
    bool _complete(bool atSilence);
    void _onTimeout(const PendingPtr& pending);
    void _notifyBusy();

    DeviceLinkConfig _config;
    Link _link;
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<ClockTimer> _silenceTimer;
    std::unique_ptr<ClockTimer> _gapTimer;

    PendingPtr _pending;
    std::deque<DeviceRequest> _queue;
    QByteArray _buffer;
    int _chunkCount = 0;
    qint64 _firstChunkTime = 0;
    int _framesSent = 0;
    qint64 _bytesSinceFrame = 0;
    qint64 _dropped = 0;
    ReceiveGap _gap;
};

#pragma once
#include "device/device_link_config.h"

#include <QByteArray>
#include <QtGlobal>
#include <functional>

// Frames and reply rules of a display's command link. Pure: no sockets, no timers.
namespace DeviceProtocol {

// The login is registered under this code; its frame is the raw password.
constexpr quint8 loginCode = 0xFF;

// 05 35 A4 code data-high data-low; data is the low 16 bits of `data`.
QByteArray commandFrame(quint8 code, qint64 data = 0);

// Whether `reply` can end the request of `code`: byte 2 holds the code (the login
// answers without one).
bool matchesCode(quint8 code, const QByteArray& reply);

// Whether a matching reply to `code` holds all its bytes. 0x0A needs 4, 0x2E 5, 0x2F 4,
// 0x0B 7 plus the text length in bytes 3..6; every other code is complete at once.
bool isReplyComplete(quint8 code, const QByteArray& reply);

// A completeness rule for one request.
using ReplyRule = std::function<bool(const QByteArray& reply)>;
ReplyRule ruleFor(quint8 code);

// Big-endian reads; the caller checks the bounds.
quint16 readU16(const QByteArray& bytes, qsizetype at);
qint32 readI32(const QByteArray& bytes, qsizetype at);
qint64 readI64(const QByteArray& bytes, qsizetype at);

}  // namespace DeviceProtocol

// The silence that ends a reply. It shrinks with replies that come in one chunk,
// follows the chunk spacing of replies that come in several, widens after failures
// and is held while masks are programmed.
class ReceiveGap {
public:
    explicit ReceiveGap(const DeviceLinkConfig& config = {});

    int gap() const { return _gap; }
    int minimum() const { return _minimum; }
    int step() const { return _step; }

    // A chunk arrived; while masks are programmed the gap is held at its maximum.
    void onChunk(bool settingMask);
    // A silence ended a reply after `chunkCount` chunks (re-arms included) that began
    // `sinceFirstChunkMs` ago.
    void afterReply(int chunkCount, qint64 sinceFirstChunkMs);
    // A request failed.
    void afterFailure(bool hasPassword);
    // A password login was accepted.
    void afterPasswordLogin();

private:
    int _gap;
    int _minimum;
    int _step;
    int _maximum;
    int _maskGap;
    int _widen;
    int _passwordWiden;
    int _loginGap;
    int _loginMinimum;
    int _loginStep;
};

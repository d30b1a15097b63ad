/*
 * Builds six-byte command frames, judges whether a reply belongs to its request and is whole, and
 * adapts the silence that ends a reply. The functions keep no state and work on bytes alone.
 * ReceiveGap carries its gap from one request's outcome to the next: replies and failures move it
 * within its maximum, and a password login replaces the gap, minimum and step together.
 */
#include "device/device_protocol.h"

#include <algorithm>

namespace DeviceProtocol {

// The value goes out high byte first: data 300 is 0x012C, so bytes 4 and 5 are 01 2C. Higher bits
// are dropped.
QByteArray commandFrame(quint8 code, qint64 data) {
    const quint16 value = quint16(data & 0xFFFF);
    QByteArray frame(6, '\0');
    frame[0] = char(0x05);
    frame[1] = char(0x35);
    frame[2] = char(0xA4);
    frame[3] = char(code);
    frame[4] = char(value >> 8);
    frame[5] = char(value & 0xFF);
    return frame;
}

bool matchesCode(quint8 code, const QByteArray& reply) {
    if (code == loginCode) return true;
    return reply.size() >= 3 && quint8(reply.at(2)) == code;
}

bool isReplyComplete(quint8 code, const QByteArray& reply) {
    const qint64 size = reply.size();
    switch (code) {
    case 0x0A: return size >= 4;
    // The size test must come first, since readI32 would read past the end of a shorter reply. A
    // text length of 10 needs 17 bytes; the 64-bit sum cannot overflow.
    case 0x0B: return size >= 7 && size >= 7 + qint64(readI32(reply, 3));
    case 0x2E: return size >= 5;
    case 0x2F: return size >= 4;
    default: return true;
    }
}

ReplyRule ruleFor(quint8 code) {
    return [code](const QByteArray& reply) { return isReplyComplete(code, reply); };
}

quint16 readU16(const QByteArray& bytes, qsizetype at) {
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

// Each byte passes through quint8, as a signed char of 0x80 or more would smear ones over the
// higher bits. FF FF FF FE reads as -2.
qint32 readI32(const QByteArray& bytes, qsizetype at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(bytes.at(at + i));
    return qint32(v);
}

qint64 readI64(const QByteArray& bytes, qsizetype at) {
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | quint8(bytes.at(at + i));
    return qint64(v);
}

}  // namespace DeviceProtocol

ReceiveGap::ReceiveGap(const DeviceLinkConfig& config)
    : _gap(config.receiveGapMs),
      _minimum(config.minReceiveGapMs),
      _step(config.receiveGapStepMs),
      _maximum(config.maxReceiveGapMs),
      _maskGap(config.settingMaskReceiveGapMs),
      _widen(config.failureGapWidenMs),
      _passwordWiden(config.passwordFailureGapWidenMs),
      _loginGap(config.loginReceiveGapMs),
      _loginMinimum(config.loginMinReceiveGapMs),
      _loginStep(config.loginReceiveGapStepMs) {}

void ReceiveGap::onChunk(bool settingMask) {
    if (settingMask) _gap = _maskGap;
}

void ReceiveGap::afterReply(int chunkCount, qint64 sinceFirstChunkMs) {
    qint64 next;
    if (chunkCount <= 1) {
        // After a login with the default values, single-chunk replies take the gap from 1000 to
        // 800, 600 and then the minimum of 500.
        next = qint64(_gap) - _step;
    } else {
        // Time over which the chunks came (less the silence that just ended), spread
        // over the spaces between them.
        next = (sinceFirstChunkMs - _gap) / (chunkCount - 1);
    }
    // Three chunks over 1400 ms with a gap of 200 give (1400 - 200) / 2 = 600. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires.
    _gap = int(std::clamp<qint64>(next, _minimum, std::max(_minimum, _maximum)));
}

void ReceiveGap::afterFailure(bool hasPassword) {
    _gap = std::min(_gap + (hasPassword ? _passwordWiden : _widen), _maximum);
}

// The maximum and the failure steps stay as they were; only later replies shrink the gap from this
// new start.
void ReceiveGap::afterPasswordLogin() {
    _gap = _loginGap;
    _minimum = _loginMinimum;
    _step = _loginStep;
}

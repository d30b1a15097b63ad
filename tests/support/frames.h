#pragma once
// Bytes of the display's command link as the tests write and expect them: the
// computer's frames and the display's replies.

#include <QByteArray>
#include <QtGlobal>
#include <initializer_list>

namespace frames {

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v & 0xFF));
    return out;
}

// 05 35 A4 code high low.
inline QByteArray fixed(quint8 code, int high, int low) { return bytes({0x05, 0x35, 0xA4, code, high, low}); }
inline QByteArray command(quint8 code, quint16 data = 0) { return fixed(code, data >> 8, data & 0xFF); }

// 0x0D: the clock, the start and the stop text with their lengths.
inline QByteArray timer(const QByteArray& clock, const QByteArray& start, const QByteArray& stop) {
    QByteArray frame = bytes({int(6 + clock.size() + start.size() + stop.size()), 0x35, 0xA4, 0x0D, int(clock.size()),
                              int(start.size()), int(stop.size())});
    return frame + clock + start + stop;
}

// 0x12: byte 0 counts the whole frame.
inline QByteArray wifi(const QByteArray& ssid, const QByteArray& password) {
    return bytes({int(6 + ssid.size() + password.size()), 0x35, 0xA4, 0x12, int(ssid.size()), int(password.size())}) +
           ssid + password;
}

// 0x30: the address with its length.
inline QByteArray bluetooth(const QByteArray& address) {
    return bytes({int(4 + address.size()), 0x35, 0xA4, 0x30, int(address.size())}) + address;
}

// A reply's first three bytes: 35 A4 code.
inline QByteArray replyHead(quint8 code) { return bytes({0x35, 0xA4, code}); }

// 35 A4 code high low: the display's confirmation of a fixed frame.
inline QByteArray confirmation(quint8 code, quint16 data = 0) { return replyHead(code) + bytes({data >> 8, data & 0xFF}); }

// 35 A4 code, the text's length (or `announced`) in 32 bits, the text.
inline QByteArray textReply(quint8 code, const QByteArray& text, qint64 announced = -1) {
    const quint32 n = quint32(announced < 0 ? text.size() : announced);
    return replyHead(code) + bytes({int(n >> 24), int(n >> 16), int(n >> 8), int(n)}) + text;
}

}  // namespace frames

#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

// The command set of a display's command link: codes, data values and the three
// frames that carry text. Pure: no sockets, no timers.
namespace CommandCode {
constexpr quint8 run = 0x01;
constexpr quint8 stop = 0x02;
constexpr quint8 light = 0x03;
constexpr quint8 deleteVideo = 0x04;  // selector 0x00: current play list, 0x01: library
constexpr quint8 clearVideo = 0x05;   // 0x0000: current play list, 0x0100: library
constexpr quint8 pause = 0x06;
constexpr quint8 play = 0x07;
constexpr quint8 playIndex = 0x08;
constexpr quint8 readConfig = 0x0A;
constexpr quint8 readList = 0x0B;         // 0x0000, 0x0100 + index, 0x0200, 0x0300
constexpr quint8 readCurrentList = 0x0C;  // 0x0200 index, 0x0300 name
constexpr quint8 openTime = 0x0D;
constexpr quint8 closeTime = 0x0E;
constexpr quint8 angle = 0x11;
constexpr quint8 configWifi = 0x12;
constexpr quint8 volume = 0x14;
constexpr quint8 breath = 0x15;
constexpr quint8 autoPlay = 0x17;
constexpr quint8 accessPoint = 0x18;
constexpr quint8 moveX = 0x20;
constexpr quint8 moveY = 0x21;
constexpr quint8 maskMode = 0x22;
constexpr quint8 pureWhiteBg = 0x23;
constexpr quint8 innerDiameter = 0x24;
constexpr quint8 blur = 0x25;
constexpr quint8 rightMaskAngle = 0x26;
constexpr quint8 rightMaskDistance = 0x27;
constexpr quint8 topMaskAngle = 0x28;
constexpr quint8 topMaskDistance = 0x29;
constexpr quint8 leftMaskAngle = 0x2A;
constexpr quint8 leftMaskDistance = 0x2B;
constexpr quint8 bottomMaskAngle = 0x2C;
constexpr quint8 bottomMaskDistance = 0x2D;
constexpr quint8 readMaskConfig = 0x2E;
constexpr quint8 readBluetoothList = 0x2F;
constexpr quint8 connectBluetooth = 0x30;
constexpr quint8 serverType = 0x31;
constexpr quint8 audioSync = 0x32;
constexpr quint8 reboot = 0x33;
constexpr quint8 deletePlayList = 0x34;
constexpr quint8 usingPlayList = 0x35;
constexpr quint8 playGap = 0x36;
constexpr quint8 rotateSpeed = 0x37;
constexpr quint8 remote = 0x38;
constexpr quint8 hotspot = 0x43;
constexpr quint8 mobileData = 0x44;
}  // namespace CommandCode

namespace CommandFrames {

// High bytes of the selector-and-index and constant data.
constexpr int currentPlayList = 0x00;
constexpr int library = 0x01;  // the video library, or a named play list for 0x0B
constexpr int playListNames = 0x02;
constexpr int videoList = 0x03;

// selector << 8 | index; nothing when the index does not fit in the low byte.
std::optional<qint64> selectorAndIndex(int selector, int index);
// An index sent as the whole 16-bit data: 0..65535, or -1 (no item, sent as 0xFFFF);
// nothing for any other (its low bits would name another item).
std::optional<qint64> wholeIndex(int index);

// 0x0001 for true, 0x0000 for false; `inverted` swaps them (breathing light, remote).
qint64 flag(bool on, bool inverted = false);

// "yyyy-MM-dd HH:mm:ss" of `now`, as the timer frame carries it.
QString clockText(const QDateTime& now);

// 0x0D: L1+L2+L3+6, 35 A4 0D, L1 L2 L3, clock, start, stop. `startAndStop` is
// "start,stop"; parts after the second are left out. Nothing when it has no ",", or
// a length does not fit its byte.
std::optional<QByteArray> openTime(const QString& startAndStop, const QDateTime& now);

// 0x12: 6+L1+L2 (the whole frame, itself included), 35 A4 12, L1 L2, SSID, password.
// `ssidAndPassword` is "ssid:password". Nothing when it has no ":" or more than one
// (a ":" inside the name or the password), or the frame would pass 255 bytes.
std::optional<QByteArray> configWifi(const QString& ssidAndPassword);

// 0x30: 4+L, 35 A4 30, L, the address. Nothing when it is longer than 251 bytes.
std::optional<QByteArray> connectBluetooth(const QString& address);

}  // namespace CommandFrames

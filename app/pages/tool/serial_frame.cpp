/*
 * Builds the four bytes a display reads from its serial input. Both public functions go through
 * one helper that puts the fixed head byte first, and only a play item uses the argument byte.
 */
#include "pages/tool/serial_frame.h"

namespace {
QByteArray frame(char group, char command, char argument) {
    const char bytes[SerialFrame::size] = {char(0xB6), group, command, argument};
    return QByteArray(bytes, SerialFrame::size);
}
}  // namespace

namespace SerialFrame {

QByteArray of(SerialCommand command) {
    switch (command) {
    case SerialCommand::start: return frame(0x01, 0x01, 0x00);
    case SerialCommand::stop: return frame(0x01, 0x02, 0x00);
    case SerialCommand::next: return frame(0x05, 0x01, 0x00);
    case SerialCommand::previous: return frame(0x05, 0x02, 0x00);
    case SerialCommand::pause: return frame(0x05, 0x03, 0x00);
    case SerialCommand::resume: return frame(0x05, 0x04, 0x00);
    }
    return {};
}

std::optional<QByteArray> playItem(int zeroBasedIndex) {
    // The argument is one byte: row 255 goes out as 0xFF, while 256 would wrap to 0 and name the
    // first row.
    if (zeroBasedIndex < 0 || zeroBasedIndex >= maxPlayItemRows) return std::nullopt;
    return frame(0x05, 0x06, char(zeroBasedIndex));
}

}  // namespace SerialFrame

#pragma once
#include <QByteArray>

class SerialPortDriver;

namespace SerialFrameWriter {
// How long the rest of a frame that the port took only in part may take to go out.
inline constexpr int completionTimeoutMs = 200;

// Writes the whole frame without waiting; when the port takes only part of it, the
// rest follows within completionTimeoutMs. False when the port refused a write or
// the frame could not be completed.
bool write(SerialPortDriver& port, const QByteArray& frame);
}  // namespace SerialFrameWriter

#include "pages/tool/serial_frame_writer.h"

#include "platform/platform_components.h"

namespace SerialFrameWriter {

bool write(SerialPortDriver& port, const QByteArray& frame) {
    const int taken = port.write(frame);
    if (taken < 0) return false;
    if (taken >= frame.size()) return true;
    // The output buffer was full: a frame cut short would be read as another command.
    const QByteArray rest = frame.mid(taken);
    return port.blockingWrite(rest, completionTimeoutMs) == rest.size();
}

}  // namespace SerialFrameWriter

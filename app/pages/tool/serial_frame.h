#pragma once
#include <QByteArray>
#include <optional>

// The 4-byte control frames of a display's serial input: 0xB6, group, command,
// argument. Nothing frames them further (no length, no checksum).
enum class SerialCommand { start, stop, next, previous, pause, resume };

namespace SerialFrame {
inline constexpr int size = 4;
// Play item carries the 0-based row in one byte: rows past this count cannot be named.
inline constexpr int maxPlayItemRows = 256;

QByteArray of(SerialCommand command);
// Play item n (0-based); nothing for a row the frame cannot name.
std::optional<QByteArray> playItem(int zeroBasedIndex);
}  // namespace SerialFrame

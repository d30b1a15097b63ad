#pragma once
#include <QString>
#include <functional>

// Copies a file a piece per turn of the event loop, so a large video does not freeze
// the window. The copy is written beside the target and renamed into place only
// when whole: a failed copy never leaves a file under the target's name.
namespace ChunkedFileCopy {
inline constexpr qint64 pieceBytes = 4 * 1024 * 1024;

using Progress = std::function<void(qint64 copied, qint64 total)>;
// `done` runs once, on a later turn, with whether the target now holds the copy.
void copy(const QString& source, const QString& target, Progress progress, std::function<void(bool ok)> done);
}  // namespace ChunkedFileCopy

/*
 * Renders test videos by running the ffmpeg found on the PATH and blocking until it ends.
 */
#pragma once
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <optional>

namespace testing_support {

// Makes a small H.264 clip of one colour with Debian's ffmpeg; nothing when ffmpeg
// is missing or fails.
inline std::optional<QString> makeClip(const QString& folder, const QString& name, const QString& colour,
                                       const QSize& size = QSize(64, 48), double seconds = 1.0) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) return std::nullopt;
    QDir().mkpath(folder);
    const QString out = QDir(folder).filePath(name);
    QProcess p;
    // The -y flag overwrites an existing clip instead of asking. With yuv420p, libx264 needs an
    // even width and height. At 25 frames a second, 0.4 s makes 10 frames.
    p.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     QStringLiteral("color=c=%1:s=%2x%3:r=25:d=%4").arg(colour).arg(size.width()).arg(size.height()).arg(seconds),
                     "-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart", out});
    // waitForFinished also returns false when the process never started or ran past 60 s.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    if (QFileInfo(out).size() <= 0) return std::nullopt;
    return out;
}

}  // namespace testing_support

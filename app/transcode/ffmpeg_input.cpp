#include "transcode/ffmpeg_input.h"

#include "transcode/ffmpeg_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace FfmpegPath {

QString plainFile(const QString& path) { return QStringLiteral("file:") + path; }

bool readAsPattern(const QString& path) {
    // Sequences ("%d", "%03d") and patterns all start with "%"; a name without one is read as it stands.
    return QFileInfo(path).fileName().contains(QLatin1Char('%'));
}

}  // namespace FfmpegPath

FfmpegInput::FfmpegInput(const QString& path, const QString& workFolder) : _path(path) {
    if (!FfmpegPath::readAsPattern(path)) return;
    const QString root = workFolder.isEmpty() ? QDir::tempPath() : workFolder;
    QDir().mkpath(root);
    auto folder = std::make_unique<QTemporaryDir>(root + QStringLiteral("/ffmpeg-input-XXXXXX"));
    // The extension tells ffmpeg the picture format; only a plain one is kept.
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(path).suffix();
    const QString name = plainSuffix.match(suffix).hasMatch() ? QStringLiteral("input.") + suffix : QStringLiteral("input");
    const QString link = folder->isValid() ? folder->filePath(name) : QString();
    if (link.isEmpty() || !QFile::link(QFileInfo(path).absoluteFilePath(), link)) {
        qCWarning(lcTranscode).noquote() << "cannot link" << path << "under a plain name; ffmpeg gets it as it stands";
        return;
    }
    _path = link;
    _folder = std::move(folder);
}

FfmpegInput::~FfmpegInput() = default;

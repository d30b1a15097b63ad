#pragma once
#include <QString>
#include <memory>

class QTemporaryDir;

// How a path is handed to ffmpeg so that it reads the plain file the path names.
namespace FfmpegPath {
// "file:" before the path: never a protocol ("concat:x.mp4", "pipe:1"), an option or stdin.
QString plainFile(const QString& path);
// True when ffmpeg's picture reader would take the file name for a numbered sequence or a
// pattern ("a_%d.jpg"), whatever the prefix.
bool readAsPattern(const QString& path);
}

// An input for ffmpeg under a name it reads as it stands, for as long as the object lives:
// the path itself, or, when ffmpeg would take its name for a pattern, a link to it under a
// plain name in a private folder below `workFolder`. The file is still read where it lies.
class FfmpegInput {
public:
    FfmpegInput(const QString& path, const QString& workFolder);
    ~FfmpegInput();
    FfmpegInput(const FfmpegInput&) = delete;
    FfmpegInput& operator=(const FfmpegInput&) = delete;

    // The path to build the arguments from.
    const QString& path() const { return _path; }

private:
    QString _path;
    std::unique_ptr<QTemporaryDir> _folder;
};

#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringDecoder>
#include <optional>

// Reads the picture size of the source from the description that "ffmpeg -i"
// prints on standard error. Only the first video stream line counts (the
// "Stream #0:0...: Video: ..." line); the file name, metadata and other streams
// are never read. Chunks may split lines and UTF-8 characters anywhere.
class VideoSizeParser {
public:
    void feed(const QByteArray& chunk);
    // Ends the output (a last line without a line break still counts).
    void finish();
    // The size found so far; 0 x 0 when no video stream line held one.
    QSize size() const { return _size; }

    // The whole output at once.
    static QSize parse(const QString& ffmpegOutput);
    // The size on one line of the description; nothing when it is not a video stream line.
    static std::optional<QSize> sizeOfStreamLine(const QString& line);

private:
    void takeLines(bool all);

    QStringDecoder _decoder{QStringDecoder::Utf8};
    QString _pending;
    QSize _size{0, 0};
    bool _found = false;
};

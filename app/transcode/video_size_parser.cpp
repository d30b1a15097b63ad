/*
 * Decodes output chunks into pending text, cuts it at line breaks and keeps the size from the
 * first line that passes both patterns. feed() may run many times; finish() then flushes the
 * decoder and tries the unterminated rest. parse() sends a whole string down the same path.
 */
#include "transcode/video_size_parser.h"

#include <QRegularExpression>

namespace {
const QRegularExpression& streamLinePattern() {
    static const QRegularExpression re(QStringLiteral("^\\s*Stream #\\d+:\\d+.*?: Video: (.*)$"));
    return re;
}
const QRegularExpression& sizePattern() {
    // At least two digits before the "x" keep a codec tag from matching: in "h264 (avc1 /
    // 0x31637661), yuv420p, 1920x1080" the "0x" is passed over and 1920 x 1080 is found.
    static const QRegularExpression re(QStringLiteral("(\\d{2,6})x(\\d{2,6})"));
    return re;
}
}  // namespace

std::optional<QSize> VideoSizeParser::sizeOfStreamLine(const QString& line) {
    const auto stream = streamLinePattern().match(line);
    if (!stream.hasMatch()) return std::nullopt;
    const auto size = sizePattern().match(stream.capturedView(1));
    if (!size.hasMatch()) return std::nullopt;
    return QSize(size.capturedView(1).toInt(), size.capturedView(2).toInt());
}

void VideoSizeParser::feed(const QByteArray& chunk) {
    _pending += _decoder.decode(chunk);
    takeLines(false);
}

void VideoSizeParser::finish() {
    _pending += _decoder.decode(QByteArray());
    takeLines(true);
}

void VideoSizeParser::takeLines(bool all) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < _pending.size(); ++i) {
        const QChar c = _pending.at(i);
        // "\r\n" gives an extra empty line, which matches nothing.
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        if (!_found) {
            if (const auto s = sizeOfStreamLine(_pending.mid(start, i - start))) {
                _size = *s;
                _found = true;
            }
        }
        start = i + 1;
    }
    // The unfinished line stays for the next chunk.
    _pending.remove(0, start);
    if (all) {
        if (!_found && !_pending.isEmpty()) {
            if (const auto s = sizeOfStreamLine(_pending)) {
                _size = *s;
                _found = true;
            }
        }
        _pending.clear();
    }
}

QSize VideoSizeParser::parse(const QString& ffmpegOutput) {
    VideoSizeParser parser;
    parser.feed(ffmpegOutput.toUtf8());
    parser.finish();
    return parser.size();
}

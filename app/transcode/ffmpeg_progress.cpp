#include "transcode/ffmpeg_progress.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
std::optional<double> secondsOf(const QString& clock) {
    static const QRegularExpression re(QStringLiteral("^(\\d+):(\\d{2}):(\\d{2}(?:\\.\\d+)?)$"));
    const auto m = re.match(clock);
    if (!m.hasMatch()) return std::nullopt;
    return m.capturedView(1).toDouble() * 3600 + m.capturedView(2).toDouble() * 60 + m.capturedView(3).toDouble();
}
}  // namespace

FfmpegProgress::FfmpegProgress(const QStringList& arguments, std::function<void(int)> onPercent)
    : _onPercent(std::move(onPercent)) {
    const qsizetype t = arguments.lastIndexOf(QStringLiteral("-t"));
    if (t >= 0 && t + 1 < arguments.size()) {
        bool ok = false;
        const double seconds = arguments.at(t + 1).toDouble(&ok);
        if (ok && seconds > 0) _fixedSeconds = seconds;
    }
}

QStringList FfmpegProgress::progressArguments() { return {QStringLiteral("-progress"), QStringLiteral("pipe:1")}; }

std::optional<double> FfmpegProgress::durationOfLine(const QString& line) {
    static const QRegularExpression re(QStringLiteral("^\\s*Duration:\\s*([0-9:.]+)"));
    const auto m = re.match(line);
    if (!m.hasMatch()) return std::nullopt;
    return secondsOf(m.captured(1));
}

std::optional<qint64> FfmpegProgress::outTimeOfLine(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return std::nullopt;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    // out_time_ms holds microseconds as well.
    if (key == QLatin1String("out_time_us") || key == QLatin1String("out_time_ms")) {
        bool ok = false;
        const qint64 us = value.toLongLong(&ok);
        return ok && us >= 0 ? std::optional<qint64>(us) : std::nullopt;
    }
    if (key == QLatin1String("out_time")) {
        if (const auto s = secondsOf(value)) return qint64(std::llround(*s * 1e6));
    }
    return std::nullopt;
}

QStringList FfmpegProgress::takeLines(QString& pending, const QByteArray& chunk) {
    pending += QString::fromUtf8(chunk);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pending.size(); ++i) {
        const QChar c = pending.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        lines.append(pending.mid(start, i - start));
        start = i + 1;
    }
    pending.remove(0, start);
    return lines;
}

void FfmpegProgress::feedStderr(const QByteArray& chunk) {
    if (_sourceSeconds) return;
    for (const QString& line : takeLines(_pendingErr, chunk)) {
        if (const auto d = durationOfLine(line); d && *d > 0) {
            _sourceSeconds = d;  // the first input's
            break;
        }
    }
}

void FfmpegProgress::feedStdout(const QByteArray& chunk) {
    for (const QString& line : takeLines(_pendingOut, chunk)) {
        if (line.trimmed() == QLatin1String("progress=end")) {
            report(100);
            continue;
        }
        const std::optional<double> total = _fixedSeconds ? _fixedSeconds : _sourceSeconds;
        if (!total) continue;
        if (const auto us = outTimeOfLine(line)) report(std::min(99, int(double(*us) / (*total * 1e4))));
    }
}

void FfmpegProgress::finish() { report(100); }

void FfmpegProgress::report(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent <= _percent) return;
    _percent = percent;
    if (_onPercent) _onPercent(percent);
}

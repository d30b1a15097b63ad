#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Follows one conversion's percent: the length of the source from the description
// ffmpeg prints on standard error ("Duration: 00:01:02.50") or the length the
// arguments fix ("-t 5"), against the time written so far, read from the
// "-progress pipe:1" blocks on standard output ("out_time_us=...", "progress=end").
// Chunks may split lines anywhere. The percent only rises; it stays below 100 until
// ffmpeg says it has ended, and each new value is reported once.
class FfmpegProgress {
public:
    FfmpegProgress(const QStringList& arguments, std::function<void(int percent)> onPercent);

    // What to put in front of a conversion's arguments so that it reports its progress.
    static QStringList progressArguments();

    void feedStderr(const QByteArray& chunk);
    void feedStdout(const QByteArray& chunk);
    // Reports 100 (a conversion that ended well, even when ffmpeg said nothing).
    void finish();
    int percent() const { return _percent; }

    // The seconds of "Duration: HH:MM:SS.ss" on one line of the description.
    static std::optional<double> durationOfLine(const QString& line);
    // The microseconds written so far from one "key=value" line of the progress block.
    static std::optional<qint64> outTimeOfLine(const QString& line);

private:
    static QStringList takeLines(QString& pending, const QByteArray& chunk);
    void report(int percent);

    std::function<void(int)> _onPercent;
    std::optional<double> _fixedSeconds;  // from "-t"
    std::optional<double> _sourceSeconds;
    QString _pendingErr;
    QString _pendingOut;
    int _percent = -1;
};

// TranscodeManager::unionCutTransCode: one picture cut into a tile per display of a
// union wall, each tile converted for the host display.
#include "common/translation/string_extension.h"
#include "common/utils/safe_path.h"
#include "common/utils/user_messages.h"
#include "config/global_config.h"
#include "transcode/ffmpeg_input.h"
#include "transcode/ffmpeg_process.h"
#include "transcode/transcode_manager.h"
#include "transcode/union_cut_geometry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {

// The cut's own failures, in the user's language.
QString tr(const char* key) { return StringExtension::tr(QString::fromLatin1(key)); }
// A failed ffmpeg run, as the user reads it.
QString textOf(const UserMessage& m) { return m.key.isEmpty() ? m.text : StringExtension::tr(m.key); }

// Work files are named by position only, so nothing of the user's file name reaches
// an ffmpeg output path.
QString tileFileName(int row, int column) { return QStringLiteral("tile_%1_%2.mp4").arg(row).arg(column); }

// Removes what an earlier cut left directly inside `folder`.
bool emptyFolder(const QString& folder) {
    // A failed removal does not end the loop; the other entries are still removed, and the caller
    // learns that something stayed.
    bool ok = true;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // rmdir takes only an empty folder, so a subfolder with content makes the result false. A
        // link to a folder is removed as a file, which leaves its target alone.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(folder).rmdir(entry.fileName())
                                                                 : QFile::remove(entry.filePath());
        ok = ok && removed;
    }
    return ok;
}

// Tiles made by one ffmpeg run, which decodes and pads the source once for all of them.
// Each output's encoder holds its look-ahead pictures (about 100 MiB at 720x720) and one
// more per frame thread (about 7 MiB), so the run's outputs and their frame threads
// together are bounded: six tiles of 720x720 with four threads each stay near 940 MiB,
// where x264's own 1.5 threads per core would take 1.7 GiB on 15 cores.
constexpr int kTilesPerRun = 6;
constexpr int kEncoderThreadsPerRun = 24;

// x264's own choice (1.5 per core) while the run's bound allows it.
int encoderThreads(int outputs) {
    return qMax(1, qMin(QThread::idealThreadCount() * 3 / 2, kEncoderThreadsPerRun / qMax(1, outputs)));
}

// One cut: the ffmpeg runs one after another, each waited for, then one answer.
class UnionCutJob : public std::enable_shared_from_this<UnionCutJob> {
public:
    struct Inputs {
        QString path;
        QString bitRate;
        QString resolution;
        int rows = 0;
        int columns = 0;
        int side = 0;
        QString layoutName;
        std::function<void(int)> progress;
        TranscodeManager::UnionCutResult result;
        Cancellation cancel;
        std::function<void()> unanswered;
    };

    explicit UnionCutJob(Inputs inputs) : _in(std::move(inputs)) {}

    void start() {
        if (!QFileInfo(_in.path).isFile()) return answerLater(false, tr("fileMissing"));
        auto self = shared_from_this();
        TranscodeManager::probeVideoSize(_in.path, [self](QSize size, const FfmpegOutcome& outcome) {
            self->afterProbe(size, outcome);
        });
    }

private:
    void afterProbe(QSize size, const FfmpegOutcome& outcome) {
        if (_in.cancel.isCancelled()) return answer(false, QString());
        // A program that cannot run is told as such, not as a source without a size.
        if (!outcome.exitedNormally()) return answer(false, textOf(outcome.error));
        if (size.width() < 1 || size.height() < 1) {
            UserMessages::error(QStringLiteral("videoDataFailed"));
            if (_in.unanswered) _in.unanswered();
            return;
        }

        const QString fileName = TranscodeManager::fileNameOf(_in.path);
        _baseName = TranscodeManager::baseNameOf(fileName).value_or(fileName);
        _kind = TranscodeManager::getFileType(fileName);

        if (GlobalConfig::transcodePath.isEmpty()) return answer(false, tr("cutNoTranscodeFolder"));
        _folder = TranscodeManager::unionWorkFolder(_in.layoutName, _in.rows, _in.columns);
        if (_folder.isEmpty())
            return answer(false, tr("cutBadUnionName").arg(_in.layoutName));
        if (QFileInfo(_folder).isDir() ? !emptyFolder(_folder) : !QDir().mkpath(_folder))
            return answer(false, tr("cutFolderFailed").arg(_folder));
        report(UnionCutProgress::prepared);

        const std::optional<UnionCutGeometry> geometry =
            UnionCutGeometry::compute(_in.side, _in.rows, _in.columns, size.width(), size.height());
        if (!geometry) return answer(false, tr("cutNoPictureSize"));
        _geometry = *geometry;
        // The pad goes into each ffmpeg run, in front of the split into tiles.
        report(UnionCutProgress::padded);

        _input = std::make_shared<FfmpegInput>(_in.path, GlobalConfig::transcodePath);
        runTiles(0);
    }

    // Tiles go rows outer, columns inner.
    int rowOf(int index) const { return index / _in.columns + 1; }
    int columnOf(int index) const { return index % _in.columns + 1; }
    QString outputOf(int index) const {
        return _folder + GlobalConfig::pathSeparator + tileFileName(rowOf(index), columnOf(index));
    }

    // One run for the tiles from `first` on: the source decoded and padded once, split
    // into one crop per tile, each converted as a run of its own would convert it.
    QStringList argumentsFor(int first, int count) const {
        const QSize tile(int(_geometry.tileSide), int(_geometry.tileSide));
        const std::optional<TranscodeManager::ConversionParts> parts =
            TranscodeManager::conversionParts(_kind, _in.bitRate, _in.resolution, tile);
        if (!parts) return {};
        const QString input = FfmpegPath::plainFile(_input->path());
        QStringList inputs = QStringList(parts->inputOptions) << "-i" << input;
        if (parts->twice) inputs << "-i" << input;
        const QString pad = _geometry.padded ? _geometry.padFilter() + QLatin1Char(',') : QString();
        // "[0:v]pad,split=3[s0][s1][s2]", the same from the second input as [r0] ...
        const auto split = [&](int stream, char name) {
            QString text = QStringLiteral("[%1:v]%2split=%3").arg(QString::number(stream), pad, QString::number(count));
            for (int i = 0; i < count; ++i) text += QStringLiteral("[%1%2]").arg(QLatin1Char(name)).arg(i);
            return text;
        };
        QStringList graph{split(0, 's')};
        if (parts->twice) graph << split(1, 'r');

        QStringList outputs;
        const QString threads = QString::number(encoderThreads(count));
        for (int i = 0; i < count; ++i) {
            const int index = first + i;
            const QString crop = _geometry.cropFilter(rowOf(index), columnOf(index));
            const QString label = QStringLiteral("t%1").arg(i);
            graph << parts->graph(QStringLiteral("[s%1]").arg(i) + crop, QStringLiteral("[r%1]").arg(i) + crop, label);
            // The first sound track, where a run of its own picks the best (for a clip, its only one).
            outputs << "-map" << QLatin1Char('[') + label + QLatin1Char(']') << "-map" << "0:a:0?"
                    << parts->outputOptions << "-threads" << threads << FfmpegPath::plainFile(outputOf(index));
        }
        return inputs << "-filter_complex" << graph.join(QLatin1Char(';')) << outputs;
    }

    // The runs share the tiles out evenly, at most kTilesPerRun each; run `run` makes
    // the tiles from firstOf(run) up to firstOf(run + 1).
    int runs() const { return (_in.rows * _in.columns + kTilesPerRun - 1) / kTilesPerRun; }
    int firstOf(int run) const { return run * (_in.rows * _in.columns) / runs(); }

    void runTiles(int run) {
        const int first = firstOf(run);
        const int count = firstOf(run + 1) - first;
        const QStringList arguments = argumentsFor(first, count);
        if (arguments.isEmpty()) return answer(false, tr("invalidFileType"));

        _runFirst = first;
        _runCount = count;
        auto self = shared_from_this();
        FfmpegProcess::run(
            GlobalConfig::ffmpegPath, arguments, TranscodeManager::stallTimeoutMs, {},
            [self, run](const FfmpegOutcome& outcome) { self->afterRun(run, outcome); }, {}, _in.cancel);
    }

    // The tile a failed run is told by. An exit code names no output: then the first
    // output not begun, else the first left empty; else the first missing or empty.
    int failedTile(int first, int count, bool exitedWithError) const {
        if (exitedWithError) {
            for (int i = first; i < first + count; ++i)
                if (!QFileInfo::exists(outputOf(i))) return i;
        }
        for (int i = first; i < first + count; ++i) {
            const QFileInfo written(outputOf(i));
            if (!written.isFile() || written.size() <= 0) return i;
        }
        return first;
    }

    void afterRun(int run, const FfmpegOutcome& outcome) {
        if (outcome.cancelled) {
            emptyFolder(_folder);  // no tile of a cancelled cut stays behind
            return answer(false, QString());
        }
        if (!outcome.exitedNormally()) return answer(false, textOf(outcome.error));
        const int first = firstOf(run);
        const int count = firstOf(run + 1) - first;
        const int failed = failedTile(first, count, outcome.exitCode != 0);
        const int row = rowOf(failed);
        const int column = columnOf(failed);
        const QString output = outputOf(failed);
        if (outcome.exitCode != 0) {
            return answer(false, tr("cutTileFailed").arg(row).arg(column).arg(outcome.exitCode));
        }
        const QFileInfo written(output);
        if (!written.isFile() || written.size() <= 0)
            return answer(false, tr("cutTileMissing").arg(row).arg(column));

        const int total = _in.rows * _in.columns;
        const int finished = first + count;
        for (int done = first + 1; done <= finished; ++done)
            if (const std::optional<int> p = UnionCutProgress::afterTile(done, total)) report(*p);
        _runCount = 0;
        if (run + 1 < runs()) return runTiles(run + 1);
        report(UnionCutProgress::done);
        answer(true, tr("cutDone"), tiles());
    }

    TranscodeManager::UnionTiles tiles() const {
        TranscodeManager::UnionTiles map;
        for (int row = 1; row <= _in.rows; ++row) {
            for (int column = 1; column <= _in.columns; ++column) {
                // One arg() call: a "%" in the base name is never read as a place holder.
                const QString name = QStringLiteral("%1_%2_%3_result.mp4")
                                         .arg(_baseName, QString::number(row), QString::number(column));
                const QString path = _folder + GlobalConfig::pathSeparator + tileFileName(row, column);
                map.insert({row, column}, FileModel{name, path, 0, QStringLiteral("mp4")});
            }
        }
        return map;
    }

    void report(int percent) {
        if (!_answered && _in.progress) _in.progress(percent);
    }

    void answer(bool ok, const QString& message, const TranscodeManager::UnionTiles& tiles = {}) {
        if (_answered) return;
        _answered = true;
        _input.reset();
        // A run that failed may have cut any of its outputs short: none of them stays.
        for (int i = _runFirst; i < _runFirst + _runCount; ++i) QFile::remove(outputOf(i));
        if (_in.result) _in.result(ok, message, ok ? tiles : TranscodeManager::UnionTiles{});
    }
    void answerLater(bool ok, const QString& message) {
        auto self = shared_from_this();
        QTimer::singleShot(0, QCoreApplication::instance(), [self, ok, message] { self->answer(ok, message); });
    }

    Inputs _in;
    QString _baseName;
    QString _kind;
    QString _folder;
    UnionCutGeometry _geometry;
    std::shared_ptr<FfmpegInput> _input;  // the source under a name ffmpeg reads as it stands
    int _runFirst = 0;  // the tiles of the run under way
    int _runCount = 0;
    bool _answered = false;
};

}  // namespace

QString TranscodeManager::unionWorkFolder(const QString& layoutName, int rows, int columns) {
    if (!SafePath::isSafeSegment(layoutName)) return QString();
    const QString root = GlobalConfig::transcodePath + GlobalConfig::pathSeparator + QStringLiteral("union");
    const QString folder = QStringLiteral("%1_%2x%3").arg(layoutName, QString::number(rows), QString::number(columns));
    return SafePath::join(root, folder).value_or(QString());
}

void TranscodeManager::unionCutTransCode(const QString& path, const QString& bitRate, int columns, int side,
                                         std::function<void(int percent)> progress, const QString& resolution,
                                         UnionCutResult result, int rows, const QString& layoutName,
                                         const Cancellation& cancel, std::function<void()> unanswered) {
    // A single display is not a wall; nor is a grid without rows or columns.
    if (rows < 1 || columns < 1 || (rows == 1 && columns == 1)) {
        UserMessages::error(QStringLiteral("cutGridTooSmall"));
        if (unanswered) unanswered();
        return;
    }
    auto job = std::make_shared<UnionCutJob>(UnionCutJob::Inputs{path, bitRate, resolution, rows, columns, side,
                                                                 layoutName, std::move(progress), std::move(result),
                                                                 cancel, std::move(unanswered)});
    job->start();
}

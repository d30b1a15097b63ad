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
#include <QTimer>
#include <memory>

namespace {

const QString kGridTooSmall = QStringLiteral("行列数不能小于1");
const QString kFileMissing = QStringLiteral("文件不存在");
const QString kProbeFailed = QStringLiteral("获取视频数据失败");
const QString kNoArguments = QStringLiteral("参数错误");
const QString kCutDone = QStringLiteral("剪切转码完成");

// The cut's own failures, in the user's language.
QString tr(const char* key) { return StringExtension::tr(QString::fromLatin1(key)); }

// Work files are named by position only, so nothing of the user's file name reaches
// an ffmpeg output path.
QString tileFileName(int row, int column) { return QStringLiteral("tile_%1_%2.mp4").arg(row).arg(column); }

// Removes what an earlier cut left directly inside `folder`.
bool emptyFolder(const QString& folder) {
    bool ok = true;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(folder).rmdir(entry.fileName())
                                                                 : QFile::remove(entry.filePath());
        ok = ok && removed;
    }
    return ok;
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
    };

    explicit UnionCutJob(Inputs inputs) : _in(std::move(inputs)) {}

    void start() {
        if (!QFileInfo(_in.path).isFile()) return answerLater(false, kFileMissing);
        auto self = shared_from_this();
        TranscodeManager::probeVideoSize(_in.path, [self](QSize size, const FfmpegOutcome& outcome) {
            self->afterProbe(size, outcome);
        });
    }

private:
    void afterProbe(QSize size, const FfmpegOutcome& outcome) {
        if (_in.cancel.isCancelled()) return answer(false, QString());
        // A program that cannot run is told as such, not as a source without a size.
        if (!outcome.exitedNormally()) return answer(false, outcome.error);
        if (size.width() < 1 || size.height() < 1) return UserMessages::text(kProbeFailed);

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
        // The pad goes into each tile's own run, in front of its crop.
        report(UnionCutProgress::padded);

        _input = std::make_shared<FfmpegInput>(_in.path, GlobalConfig::transcodePath);
        runTile(0);
    }

    QStringList argumentsFor(const QString& output, int row, int column) const {
        const QString input = _input->path();
        const QString filter = _geometry.tileFilter(row, column);
        if (_in.resolution == TranscodeManager::wideResolution) {
            const QSize tile(int(_geometry.tileSide), int(_geometry.tileSide));
            const QStringList wide =
                TranscodeManager::jyFfmpegCommandListForSize(input, output, _kind, _in.bitRate, tile, filter);
            if (!wide.isEmpty()) return wide;
        }
        return TranscodeManager::getGeneralFfmpegCommandList(input, output, _kind, _in.bitRate, _in.resolution,
                                                             filter);
    }

    // Tiles go rows outer, columns inner.
    void runTile(int index) {
        const int row = index / _in.columns + 1;
        const int column = index % _in.columns + 1;
        const QString output = _folder + GlobalConfig::pathSeparator + tileFileName(row, column);
        const QStringList arguments = argumentsFor(output, row, column);
        if (arguments.isEmpty()) return answer(false, kNoArguments);

        auto self = shared_from_this();
        FfmpegProcess::run(
            GlobalConfig::ffmpegPath, arguments, TranscodeManager::stallTimeoutMs, {},
            [self, index, output, row, column](const FfmpegOutcome& outcome) {
                self->afterTile(index, output, row, column, outcome);
            },
            {}, _in.cancel);
    }

    void afterTile(int index, const QString& output, int row, int column, const FfmpegOutcome& outcome) {
        if (outcome.cancelled) {
            emptyFolder(_folder);  // no tile of a cancelled cut stays behind
            return answer(false, QString());
        }
        if (!outcome.exitedNormally()) return answer(false, outcome.error);
        if (outcome.exitCode != 0) {
            return answer(false, tr("cutTileFailed").arg(row).arg(column).arg(outcome.exitCode));
        }
        const QFileInfo written(output);
        if (!written.isFile() || written.size() <= 0)
            return answer(false, tr("cutTileMissing").arg(row).arg(column));

        const int total = _in.rows * _in.columns;
        const int finished = index + 1;
        if (const std::optional<int> p = UnionCutProgress::afterTile(finished, total)) report(*p);
        if (finished < total) return runTile(index + 1);
        report(UnionCutProgress::done);
        answer(true, kCutDone, tiles());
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
                                         const Cancellation& cancel) {
    // A single display is not a wall; nor is a grid without rows or columns.
    if (rows < 1 || columns < 1 || (rows == 1 && columns == 1)) return UserMessages::text(kGridTooSmall);
    auto job = std::make_shared<UnionCutJob>(UnionCutJob::Inputs{path, bitRate, resolution, rows, columns, side,
                                                                 layoutName, std::move(progress), std::move(result),
                                                                 cancel});
    job->start();
}

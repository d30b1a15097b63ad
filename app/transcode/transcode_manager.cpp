#include "transcode/transcode_manager.h"

#include "common/translation/string_extension.h"
#include "common/utils/safe_path.h"
#include "common/utils/user_messages.h"
#include "config/global_config.h"
#include "device/holo_device.h"
#include "transcode/ffmpeg_input.h"
#include "transcode/ffmpeg_process.h"
#include "transcode/ffmpeg_progress.h"
#include "transcode/video_size_parser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

namespace {

// What a failed conversion tells the user: a key of the table, or a text already in
// the user's language (a table sentence with its name or path filled in).
UserMessage keyed(const char* key) { return {QString::fromLatin1(key), QString(), false}; }
UserMessage said(const QString& text) { return {QString(), text, false}; }
UserMessage said(const char* key, const QString& value) {
    return said(StringExtension::tr(QString::fromLatin1(key)).arg(value));
}

// Two 512 pixel squares on a 1300 pixel canvas: the first covers x 69 to 581, the second 719 to
// 1231, which leaves 69 at both edges and 138 between them. The graph reads [0:v] and [1:v], so
// the command needs two inputs.
const QString kTwiceSideBySide =
    QStringLiteral("[0:v]scale=512:512,pad=1300:512:69:0[a];[1:v]scale=512:512[b];[a][b]overlay=719");
// The width follows from the height of 512, and the picture sits at the left edge with the padding
// to its right: 1920x1080 becomes about 910x512 with some 390 columns added. pad cannot shrink a
// picture, so the scaled width must not exceed 1300.
const QString kPadToWide = QStringLiteral("scale=-1:512,pad=1300:512:0:0");

// Answers on a later turn of the event loop: the callback first, then the toast.
void answer(const TranscodeManager::Callback& callback, bool ok, std::optional<FileModel> file,
            const UserMessage& toast = {}) {
    QTimer::singleShot(0, QCoreApplication::instance(), [callback, ok, file, toast] {
        if (callback) callback(ok, file);
        if (!toast.key.isEmpty()) UserMessages::error(toast.key);
        else if (!toast.text.isEmpty()) UserMessages::text(toast.text);
    });
}

void fail(const TranscodeManager::Callback& callback, const UserMessage& toast) {
    answer(callback, false, std::nullopt, toast);
}

bool isSameFile(const QString& a, const QString& b) {
    // The canonical path resolves links, so two names of one file compare equal. It is empty for a
    // file that does not exist, and the check below keeps two missing files from counting as the
    // same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// What goes in front of "-i <input>"; nothing for an unknown kind.
std::optional<QStringList> inputOptions(const QString& kind) {
    if (kind == QLatin1String("video")) return QStringList{"-y"};
    if (kind == QLatin1String("gif")) return QStringList{"-y", "-f", "gif"};
    if (kind == QLatin1String("image")) return QStringList{"-y", "-loop", "1"};
    return std::nullopt;
}

// The general list's options after the input and its filter, up to the output path.
QStringList generalOutputOptions(const QString& kind, const QString& bitRate, const QString& resolution) {
    QStringList size;
    if (!resolution.isEmpty()) size << "-s" << TranscodeManager::ffmpegSize(resolution);
    // Without a bit rate x264 picks its own; its buffer size alone would mean nothing.
    QStringList rate;
    if (!bitRate.isEmpty()) rate << "-b:v" << bitRate << "-maxrate" << bitRate << "-bufsize" << "2M";
    const bool image = kind == QLatin1String("image");
    QStringList options{"-c:v", "libx264", "-vprofile", "baseline", "-level", image ? "3" : "30"};
    options << size << "-r" << "30" << "-refs" << "1" << rate << "-c:a" << "libmp3lame";
    if (kind == QLatin1String("video")) options << "-ac" << "2" << "-ar" << "22050";
    options << "-pix_fmt" << "yuvj420p";
    if (image) options << "-t" << "5";
    return options;
}

// The 1300x512 list's options after the picture, up to the output path.
QStringList jyOutputOptions(const QString& kind, const QString& bitRate) {
    QStringList encode{"-c:v", "libx264", "-vprofile", "baseline", "-level", "30", "-r", "30", "-refs", "1"};
    if (!bitRate.isEmpty()) encode << "-b:v" << bitRate;
    if (kind == QLatin1String("image")) encode << "-pix_fmt" << "yuvj420p" << "-t" << "5";
    else encode << "-c:a" << "libmp3lame" << "-ac" << "2" << "-ar" << "22050" << "-pix_fmt" << "yuvj420p";
    return encode;
}

// How a 1300x512 display shows a picture of this size.
enum class WidePicture { twice, padded, general };
WidePicture widePicture(QSize source) {
    const qint64 w = source.width();
    const qint64 h = source.height();
    if (w == h) return WidePicture::twice;
    if (w * 512 >= h * 1300) return WidePicture::general;
    return WidePicture::padded;
}

}  // namespace

QString TranscodeManager::fileNameOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

std::optional<QString> TranscodeManager::baseNameOf(const QString& fileName) {
    // Only the last extension is cut: "clip.v2.mp4" gives "clip.v2".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return std::nullopt;
    return fileName.left(dot);
}

QString TranscodeManager::outputFolder() {
    return GlobalConfig::transcodePath + GlobalConfig::pathSeparator + QStringLiteral("output");
}

QString TranscodeManager::ffmpegSize(const QString& resolution) {
    // Anchored at both ends, so "360" becomes "360x360" while "1300x512" passes through unchanged.
    static const QRegularExpression singleNumber(QStringLiteral("^\\d+$"));
    if (singleNumber.match(resolution).hasMatch()) return resolution + QLatin1Char('x') + resolution;
    return resolution;
}

QString TranscodeManager::getFileType(const QString& fileName) {
    static const QStringList videos = {".mp4", ".avi", ".mov", ".wmv", ".mkv", ".rmvb", ".flv", ".webm"};
    static const QStringList images = {".jpg", ".jpeg", ".bmp", ".png"};
    // The extension is looked for anywhere in the name, so the order of the tests decides when
    // several occur: "clip.mp4.gif" counts as a video.
    const QString name = fileName.toLower();
    for (const QString& v : videos)
        if (name.contains(v)) return QStringLiteral("video");
    if (name.contains(QLatin1String(".gif"))) return QStringLiteral("gif");
    for (const QString& i : images)
        if (name.contains(i)) return QStringLiteral("image");
    return QString();
}

QStringList TranscodeManager::getGeneralFfmpegCommandList(const QString& inputPath, const QString& outputPath,
                                                          const QString& kind, const QString& bitRate,
                                                          const QString& resolution, const QString& prefilter) {
    const std::optional<QStringList> inputs = inputOptions(kind);
    if (!inputs) return {};
    QStringList filter;
    if (!prefilter.isEmpty()) filter << "-vf" << prefilter;
    return QStringList(*inputs) << "-i" << FfmpegPath::plainFile(inputPath) << filter
                                << generalOutputOptions(kind, bitRate, resolution) << FfmpegPath::plainFile(outputPath);
}

QStringList TranscodeManager::jyFfmpegCommandListForSize(const QString& inputPath, const QString& outputPath,
                                                         const QString& kind, const QString& bitRate, QSize source,
                                                         const QString& prefilter) {
    const QString input = FfmpegPath::plainFile(inputPath);
    const std::optional<QStringList> inputs = inputOptions(kind);
    if (!inputs || source.width() < 1 || source.height() < 1) return {};

    const QString before = prefilter.isEmpty() ? QString() : prefilter + QLatin1Char(',');
    QStringList picture;
    switch (widePicture(source)) {
    case WidePicture::twice: {
        QString graph = kTwiceSideBySide;
        graph.replace(QLatin1String("[0:v]"), QLatin1String("[0:v]") + before)
            .replace(QLatin1String("[1:v]"), QLatin1String("[1:v]") + before);
        picture << "-i" << input << "-filter_complex" << graph;
        break;
    }
    case WidePicture::general:
        // As wide as the display or wider: the general list stretches it to 1300x512.
        return {};
    case WidePicture::padded:
        picture << "-vf" << before + kPadToWide;
        break;
    }
    return QStringList(*inputs) << "-i" << input << picture << jyOutputOptions(kind, bitRate)
                                << FfmpegPath::plainFile(outputPath);
}

std::optional<TranscodeManager::ConversionParts> TranscodeManager::conversionParts(const QString& kind,
                                                                                   const QString& bitRate,
                                                                                   const QString& resolution,
                                                                                   QSize picture) {
    const std::optional<QStringList> inputs = inputOptions(kind);
    if (!inputs) return std::nullopt;
    ConversionParts parts;
    parts.inputOptions = *inputs;
    const WidePicture wide = resolution == wideResolution && picture.width() > 0 && picture.height() > 0
                                 ? widePicture(picture)
                                 : WidePicture::general;
    if (wide == WidePicture::general) {
        parts.outputOptions = generalOutputOptions(kind, bitRate, resolution);
        return parts;
    }
    parts.twice = wide == WidePicture::twice;
    if (wide == WidePicture::padded) parts.chain = kPadToWide;
    parts.outputOptions = jyOutputOptions(kind, bitRate);
    return parts;
}

QString TranscodeManager::ConversionParts::graph(const QString& source, const QString& second,
                                                const QString& out) const {
    const auto label = [&out](const char* part) { return QLatin1Char('[') + out + QLatin1String(part) + QLatin1Char(']'); };
    if (twice) {
        QString pair = kTwiceSideBySide;
        pair.replace(QLatin1String("[a]"), label("a"))
            .replace(QLatin1String("[b]"), label("b"))
            .replace(QLatin1String("[0:v]"), source + QLatin1Char(','))
            .replace(QLatin1String("[1:v]"), second + QLatin1Char(','));
        return pair + label("");
    }
    return chain.isEmpty() ? source + label("") : source + QLatin1Char(',') + chain + label("");
}

void TranscodeManager::getVideoWidthHeight(const QString& path, std::function<void(QSize)> done) {
    probeVideoSize(path, [done](QSize size, const FfmpegOutcome&) {
        if (done) done(size);
    });
}

void TranscodeManager::probeVideoSize(const QString& path, std::function<void(QSize, const FfmpegOutcome&)> done) {
    auto parser = std::make_shared<VideoSizeParser>();
    auto input = std::make_shared<FfmpegInput>(path, GlobalConfig::transcodePath);
    FfmpegProcess::run(
        GlobalConfig::ffmpegPath, {"-i", FfmpegPath::plainFile(input->path())}, stallTimeoutMs,
        [parser](const QByteArray& chunk) { parser->feed(chunk); },
        [parser, input, done](const FfmpegOutcome& outcome) {
            // ffmpeg without an output always exits with an error; only its description counts.
            parser->finish();
            if (done) done(parser->size(), outcome);
        });
}

void TranscodeManager::getJYFfmpegCommandList(const QString& input, const QString& output, const QString& kind,
                                              const QString& bitRate, std::function<void(QStringList)> done) {
    getVideoWidthHeight(input, [input, output, kind, bitRate, done](QSize source) {
        if (source.width() < 1 || source.height() < 1) {
            UserMessages::error(QStringLiteral("resolutionFailed"));
            if (done) done({});
            return;
        }
        if (done) done(jyFfmpegCommandListForSize(input, output, kind, bitRate, source));
    });
}

void TranscodeManager::transcode(const QString& path, Callback callback, const QString& deviceName, Progress progress,
                                 const Cancellation& cancel) {
    transcode(path, std::move(callback), DeviceInfo::getDeviceInfoByWifiName(deviceName), std::move(progress), cancel);
}

void TranscodeManager::transcode(const QString& path, Callback callback, const std::shared_ptr<HoloDevice>& device,
                                 Progress progress, const Cancellation& cancel) {
    transcode(path, std::move(callback), device ? device->name : QString(), std::move(progress), cancel);
}

void TranscodeManager::transcode(const QString& path, Callback callback, const DeviceInfo& display, Progress progress,
                                 const Cancellation& cancel) {
    if (!QFileInfo(path).isFile()) return fail(callback, keyed("fileMissing"));

    const QString fileName = fileNameOf(path);
    const std::optional<QString> baseName = baseNameOf(fileName);
    if (!baseName) return fail(callback, said("transcodeNoExtension", fileName));
    if (GlobalConfig::transcodePath.isEmpty()) return fail(callback, keyed("cutNoTranscodeFolder"));
    const QString folder = outputFolder();
    const std::optional<QString> output = SafePath::join(folder, *baseName + QStringLiteral(".mp4"));
    if (!output) return fail(callback, said("transcodeBadOutputName", fileName));
    if (!QDir().mkpath(folder)) return fail(callback, said("transcodeFolderFailed", folder));

    const QString kind = getFileType(fileName);
    const QString bitRate = display.bitRate;
    const QString resolution = display.resolution;
    const QString base = *baseName;
    const QString out = *output;
    // Lives until the conversion has ended.
    const auto input = std::make_shared<FfmpegInput>(path, GlobalConfig::transcodePath);
    const QString in = input->path();

    auto convert = [path, input, out, base, callback, progress, cancel](const QStringList& arguments) {
        if (cancel.isCancelled()) return answer(callback, false, std::nullopt);
        if (arguments.isEmpty()) return fail(callback, keyed("invalidFileType"));
        runConversion(
            path, out, base, arguments,
            [input, callback](bool ok, std::optional<FileModel> file) {
                if (callback) callback(ok, std::move(file));
            },
            progress, cancel);
    };

    if (resolution == wideResolution) {
        getJYFfmpegCommandList(in, out, kind, bitRate, [=](const QStringList& wide) {
            convert(wide.isEmpty() ? getGeneralFfmpegCommandList(in, out, kind, bitRate, resolution) : wide);
        });
    } else {
        convert(getGeneralFfmpegCommandList(in, out, kind, bitRate, resolution));
    }
}

void TranscodeManager::runConversion(const QString& input, const QString& output, const QString& baseName,
                                     const QStringList& arguments, Callback callback, Progress progress,
                                     const Cancellation& cancel) {
    // An earlier output must not pass for this run's result. ffmpeg itself refuses
    // to write over its input, so that one is left alone.
    const bool ownOutput = !isSameFile(input, output);
    if (ownOutput) QFile::remove(output);

    // Progress is only told while the run lasts: nothing after the answer.
    auto live = std::make_shared<bool>(true);
    auto percent = std::make_shared<FfmpegProgress>(arguments, [progress, live](int p) {
        if (*live && progress) progress(p);
    });
    FfmpegProcess::run(
        GlobalConfig::ffmpegPath, FfmpegProgress::progressArguments() + arguments, stallTimeoutMs,
        [percent](const QByteArray& chunk) { percent->feedStderr(chunk); },
        [output, baseName, callback, percent, live, ownOutput](const FfmpegOutcome& outcome) {
            if (outcome.cancelled) {
                *live = false;
                if (ownOutput) QFile::remove(output);  // nothing half-written stays behind
                return answer(callback, false, std::nullopt);
            }
            const QFileInfo written(output);
            const bool ok = outcome.exitedNormally() && outcome.exitCode == 0 && written.isFile() && written.size() > 0;
            if (ok) percent->finish();
            *live = false;
            if (!outcome.exitedNormally()) return fail(callback, outcome.error);
            if (!written.isFile()) return fail(callback, said("transcodeNoOutput", output));
            if (outcome.exitCode != 0) return answer(callback, false, std::nullopt);
            if (written.size() <= 0) return fail(callback, said("transcodeEmptyOutput", output));
            answer(callback, true,
                   FileModel{baseName + QStringLiteral(".mp4"), output, written.size(), QStringLiteral("mp4")});
        },
        [percent](const QByteArray& chunk) { percent->feedStdout(chunk); }, cancel);
}

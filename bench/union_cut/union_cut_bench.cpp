// Time and memory of a union cut against plain ffmpeg runs. A 10 s 1920x1080 clip is cut
// for a wall of 2 rows by 3 columns of 720x720 displays. In the same run the same six tiles
// are made twice more: by one plain ffmpeg crop and encode each (the host's encoder
// settings, one after another), and by one ffmpeg run that decodes and pads the clip once,
// splits it into the six crops and writes the six tiles with the same settings. Rounds
// rotate the order of the three so that a changing load on the machine falls on all alike.
// The cut runs in a child process of this program so that the peak resident memory of its
// ffmpeg runs can be read (the largest of the child's children); the baselines' ffmpeg is
// waited for with wait4. Prints each round, the medians, whether the cut's tiles match the
// single run's in size and frame count, and the target: the cut at most 1.05 x the single
// run (median of the rounds' ratios), its ffmpeg runs at most 1 GiB, the tiles alike.
//
//   union_cut [--rounds R] [--ffmpeg PATH]
#include "config/global_config.h"
#include "model/device_info.h"
#include "transcode/ffmpeg_input.h"
#include "transcode/transcode_manager.h"
#include "transcode/union_cut_geometry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int rows = 2;
constexpr int columns = 3;

struct Options {
    int rounds = 5;
    QString ffmpeg;
    // Set in the child that makes one cut: the clip and the data folder.
    QString childSource;
    QString childData;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--rounds") == 0 && hasValue) options.rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--ffmpeg") == 0 && hasValue) options.ffmpeg = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--cut-child") == 0 && i + 2 < argc) {
            options.childSource = QString::fromLocal8Bit(argv[++i]);
            options.childData = QString::fromLocal8Bit(argv[++i]);
        } else return false;
    }
    return options.rounds >= 1;
}

struct Run {
    bool ok = false;
    qint64 ms = 0;
    qint64 peakKiB = 0;  // the largest resident size of the ffmpeg run(s)
};

// Runs a program to its end with nothing on its standard streams; its peak resident
// memory comes from wait4.
Run spawnToEnd(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    Run run;
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.ms = clock.elapsed();
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool runToEnd(const QString& program, const QStringList& arguments) { return spawnToEnd(program, arguments).ok; }

QString tilePath(const QString& folder, const char* prefix, int r, int c) {
    return QStringLiteral("%1/%2_%3_%4.mp4").arg(folder, QLatin1String(prefix)).arg(r).arg(c);
}

// Milliseconds of one whole cut in this process; -1 when it failed.
qint64 timeCut(const QString& source, const DeviceInfo& host) {
    QEventLoop loop;
    bool ok = false;
    QString message;
    QElapsedTimer clock;
    clock.start();
    TranscodeManager::unionCutTransCode(
        source, host.bitRate, columns, host.pixelSize, [](int) {}, host.resolution,
        [&](bool done, const QString& text, const TranscodeManager::UnionTiles& tiles) {
            ok = done && tiles.size() == rows * columns;
            message = text;
            loop.quit();
        },
        rows, QStringLiteral("bench"));
    loop.exec();
    const qint64 ms = clock.elapsed();
    if (!ok) std::fprintf(stderr, "cut failed: %s\n", qPrintable(message));
    return ok ? ms : -1;
}

// One cut in a child process of this program ("--cut-child"), which prints its time and
// the peak resident memory of its own children, the ffmpeg runs of the cut.
Run cutInChild(const QString& source, const QString& data) {
    QProcess child;
    child.setStandardInputFile(QProcess::nullDevice());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--cut-child", source, data, "--ffmpeg", GlobalConfig::ffmpegPath});
    Run run;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return run;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2) return run;
    run.ms = figures[0].toLongLong();
    run.peakKiB = figures[1].toLongLong();
    run.ok = run.ms > 0;
    return run;
}

// One plain crop and encode per tile, one after another; the peak is the largest run's.
Run timePlain(const QString& source, const DeviceInfo& host, const QString& folder) {
    const UnionCutGeometry g = *UnionCutGeometry::compute(host.pixelSize, rows, columns, 1920, 1080);
    QElapsedTimer clock;
    clock.start();
    Run all;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const QStringList arguments = TranscodeManager::getGeneralFfmpegCommandList(
                source, tilePath(folder, "plain", r, c), QStringLiteral("video"), host.bitRate, host.resolution,
                g.cropFilter(r, c));
            const Run run = spawnToEnd(GlobalConfig::ffmpegPath, arguments);
            if (!run.ok) {
                std::fprintf(stderr, "plain ffmpeg failed on tile %d,%d\n", r, c);
                return Run{};
            }
            all.peakKiB = qMax(all.peakKiB, run.peakKiB);
        }
    }
    all.ms = clock.elapsed();
    all.ok = true;
    return all;
}

// The six tiles of the cut from one ffmpeg run: one decode, one pad, a split into six
// crops, each encoded with the host's settings (x264's own thread count).
Run timeSingle(const QString& source, const DeviceInfo& host, const QString& folder) {
    const UnionCutGeometry g = *UnionCutGeometry::compute(host.pixelSize, rows, columns, 1920, 1080);
    const TranscodeManager::ConversionParts parts =
        *TranscodeManager::conversionParts(QStringLiteral("video"), host.bitRate, host.resolution, QSize());
    QString graph = QStringLiteral("[0:v]") + (g.padded ? g.padFilter() + QLatin1Char(',') : QString()) +
                    QStringLiteral("split=%1").arg(rows * columns);
    for (int i = 0; i < rows * columns; ++i) graph += QStringLiteral("[s%1]").arg(i);
    QStringList outputs;
    for (int i = 0; i < rows * columns; ++i) {
        const int r = i / columns + 1;
        const int c = i % columns + 1;
        graph += QStringLiteral(";[s%1]%2[t%1]").arg(i).arg(g.cropFilter(r, c));
        outputs << "-map" << QStringLiteral("[t%1]").arg(i) << "-map" << "0:a:0?" << parts.outputOptions
                << FfmpegPath::plainFile(tilePath(folder, "single", r, c));
    }
    const QStringList arguments = QStringList(parts.inputOptions)
                                  << "-i" << FfmpegPath::plainFile(source) << "-filter_complex" << graph << outputs;
    const Run run = spawnToEnd(GlobalConfig::ffmpegPath, arguments);
    if (!run.ok) std::fprintf(stderr, "the single ffmpeg run failed\n");
    return run;
}

// "WIDTHxHEIGHT, N frames" of a file's video, from ffprobe.
QString describe(const QString& ffprobe, const QString& path) {
    QProcess p;
    p.start(ffprobe, {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                      "stream=width,height,nb_read_frames", "-of", "csv=p=0", path});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return QString();
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(',');
    if (f.size() != 3) return QString();
    return QStringLiteral("%1x%2, %3 frames").arg(QString::fromLatin1(f[0]), QString::fromLatin1(f[1]),
                                                  QString::fromLatin1(f[2]));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double mib(qint64 kib) { return double(kib) / 1024.0; }

const DeviceInfo& benchHost() {
    static const DeviceInfo host = DeviceInfo::getDeviceInfoByWifiName(QStringLiteral("Bench_ke51_host"));
    return host;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // ffmpeg's own output would bury the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.transcode.info=false"));
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: union_cut [--rounds R] [--ffmpeg PATH]\n");
        return 2;
    }
    GlobalConfig::ffmpegPath =
        options.ffmpeg.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("ffmpeg")) : options.ffmpeg;
    if (!QFileInfo(GlobalConfig::ffmpegPath).isExecutable()) {
        std::fprintf(stderr, "no ffmpeg found\n");
        return 1;
    }
    if (!options.childSource.isEmpty()) {
        GlobalConfig::setAppSupportPath(options.childData);
        const qint64 ms = timeCut(options.childSource, benchHost());
        if (ms < 0) return 1;
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        std::printf("%lld %ld\n", static_cast<long long>(ms), children.ru_maxrss);
        return 0;
    }
    const QString ffprobe = QFileInfo(GlobalConfig::ffmpegPath).dir().filePath(QStringLiteral("ffprobe"));
    QTemporaryDir data;
    GlobalConfig::setAppSupportPath(data.path());

    const QString source = data.filePath(QStringLiteral("clip.mp4"));
    std::printf("making a 10 s 1920x1080 clip ...\n");
    std::fflush(stdout);
    if (!runToEnd(GlobalConfig::ffmpegPath,
                  {"-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10", "-f", "lavfi", "-i",
                   "sine=frequency=440:duration=10", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                   "-c:a", "aac", "-shortest", source})) {
        std::fprintf(stderr, "could not make the clip\n");
        return 1;
    }

    const DeviceInfo& host = benchHost();
    std::printf("wall %dx%d of %s displays at %s, ffmpeg %s, %d cores\n", rows, columns, qPrintable(host.resolution),
                qPrintable(host.bitRate), qPrintable(GlobalConfig::ffmpegPath), QThread::idealThreadCount());
    std::vector<double> cuts, singles, plains, ratios, plainRatios;
    qint64 cutPeak = 0, singlePeak = 0, plainPeak = 0;
    for (int round = 1; round <= options.rounds; ++round) {
        // The order of the three turns from round to round.
        Run cut, single, plain;
        for (int step = 0; step < 3; ++step) {
            switch ((round - 1 + step) % 3) {
            case 0: cut = cutInChild(source, data.path()); break;
            case 1: single = timeSingle(source, host, data.path()); break;
            default: plain = timePlain(source, host, data.path()); break;
            }
        }
        if (!cut.ok || !single.ok || !plain.ok) {
            std::fprintf(stderr, "round %d failed\n", round);
            return 1;
        }
        cuts.push_back(cut.ms);
        singles.push_back(single.ms);
        plains.push_back(plain.ms);
        ratios.push_back(double(cut.ms) / double(single.ms));
        plainRatios.push_back(double(cut.ms) / double(plain.ms));
        cutPeak = qMax(cutPeak, cut.peakKiB);
        singlePeak = qMax(singlePeak, single.peakKiB);
        plainPeak = qMax(plainPeak, plain.peakKiB);
        std::printf("round %d: cut %lld ms (peak %.0f MiB), single run %lld ms (peak %.0f MiB), plain per tile %lld ms "
                    "(peak %.0f MiB); cut / single %.3f, cut / plain %.3f\n",
                    round, static_cast<long long>(cut.ms), mib(cut.peakKiB), static_cast<long long>(single.ms),
                    mib(single.peakKiB), static_cast<long long>(plain.ms), mib(plain.peakKiB), ratios.back(),
                    plainRatios.back());
        std::fflush(stdout);
    }

    // The cut's tiles against the single run's, from the last round.
    const QString folder = TranscodeManager::unionWorkFolder(QStringLiteral("bench"), rows, columns);
    bool alike = true;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const QString ours = describe(ffprobe, QStringLiteral("%1/tile_%2_%3.mp4").arg(folder).arg(r).arg(c));
            const QString theirs = describe(ffprobe, tilePath(data.path(), "single", r, c));
            const bool same = !ours.isEmpty() && ours == theirs;
            alike = alike && same;
            std::printf("tile %d,%d: cut %s, single run %s%s\n", r, c, qPrintable(ours), qPrintable(theirs),
                        same ? "" : "  DIFFERENT");
        }
    }

    const double ratio = median(ratios);
    std::printf("medians: cut %.0f ms, single run %.0f ms, plain per tile %.0f ms; cut / single %.3f, cut / plain "
                "%.3f\n",
                median(cuts), median(singles), median(plains), ratio, median(plainRatios));
    std::printf("peak resident memory of an ffmpeg run: cut %.0f MiB, single run %.0f MiB, plain %.0f MiB\n",
                mib(cutPeak), mib(singlePeak), mib(plainPeak));
    const bool met = ratio <= 1.05 && mib(cutPeak) <= 1024.0 && alike;
    std::printf("target (cut <= 1.05 x the single run, cut's ffmpeg <= 1024 MiB, tiles alike) %s\n",
                met ? "met" : "not met");
    return 0;
}

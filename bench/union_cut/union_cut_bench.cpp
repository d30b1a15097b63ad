// Time of a union cut against plain ffmpeg runs. A 10 s 1920x1080 clip is cut for a
// wall of 2 rows by 3 columns of 720x720 displays; in the same run, the same six tiles
// are made by one plain ffmpeg crop and encode each (the host's encoder settings,
// started one after another). Rounds alternate the two so that a changing load on the
// machine falls on both alike. Prints each round with its ratio, the totals, and the
// median of the rounds' ratios (target at most 1.2).
//
//   union_cut [--rounds R] [--ffmpeg PATH]
#include "config/global_config.h"
#include "model/device_info.h"
#include "transcode/transcode_manager.h"
#include "transcode/union_cut_geometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int rows = 2;
constexpr int columns = 3;

struct Options {
    int rounds = 5;
    QString ffmpeg;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--rounds") == 0 && hasValue) options.rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--ffmpeg") == 0 && hasValue) options.ffmpeg = QString::fromLocal8Bit(argv[++i]);
        else return false;
    }
    return options.rounds >= 1;
}

bool runToEnd(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Milliseconds of one whole cut; -1 when it failed.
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

// Milliseconds of one plain crop and encode per tile, one after another; -1 on failure.
qint64 timePlain(const QString& source, const DeviceInfo& host, const QString& folder) {
    const UnionCutGeometry g = *UnionCutGeometry::compute(host.pixelSize, rows, columns, 1920, 1080);
    QElapsedTimer clock;
    clock.start();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const QString out = QStringLiteral("%1/plain_%2_%3.mp4").arg(folder).arg(r).arg(c);
            const QStringList arguments = TranscodeManager::getGeneralFfmpegCommandList(
                source, out, QStringLiteral("video"), host.bitRate, host.resolution, g.cropFilter(r, c));
            if (!runToEnd(GlobalConfig::ffmpegPath, arguments)) {
                std::fprintf(stderr, "plain ffmpeg failed on tile %d,%d\n", r, c);
                return -1;
            }
        }
    }
    return clock.elapsed();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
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

    const DeviceInfo host = DeviceInfo::getDeviceInfoByWifiName(QStringLiteral("Bench_ke51_host"));
    std::printf("wall %dx%d of %s displays at %s, ffmpeg %s\n", rows, columns, qPrintable(host.resolution),
                qPrintable(host.bitRate), qPrintable(GlobalConfig::ffmpegPath));
    std::vector<qint64> cuts;
    std::vector<qint64> plains;
    for (int round = 1; round <= options.rounds; ++round) {
        // Which goes first alternates from round to round.
        qint64 cut = -1;
        qint64 plain = -1;
        if (round % 2) {
            plain = timePlain(source, host, data.path());
            cut = timeCut(source, host);
        } else {
            cut = timeCut(source, host);
            plain = timePlain(source, host, data.path());
        }
        if (cut < 0 || plain < 0) return 1;
        cuts.push_back(cut);
        plains.push_back(plain);
        std::printf("round %d: cut %lld ms, plain crop+encode per tile %lld ms, ratio %.3f\n", round,
                    static_cast<long long>(cut), static_cast<long long>(plain), double(cut) / double(plain));
        std::fflush(stdout);
    }
    std::vector<double> ratios;
    qint64 cutTotal = 0;
    qint64 plainTotal = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
        ratios.push_back(double(cuts[i]) / double(plains[i]));
        cutTotal += cuts[i];
        plainTotal += plains[i];
    }
    const double ratio = median(ratios);
    std::printf("all rounds: cut %lld ms, plain %lld ms, ratio %.3f\n", static_cast<long long>(cutTotal),
                static_cast<long long>(plainTotal), double(cutTotal) / double(plainTotal));
    std::printf("median ratio of the rounds %.3f (target <= 1.2: %s)\n", ratio, ratio <= 1.2 ? "met" : "missed");
    return 0;
}

// UI-thread cost of a union upload: one file to every display of a union through the
// per-display progress dialog, against the same uploads through CommonModel::sendFile
// alone.
//
//   union_upload_ui [--mib N] [--displays N] [--rounds N]   (default 16 MiB, 10, 3)
//
// The displays' upload links are fake upload servers in a child process (this program
// with --serve N) on 127.0.0.111 and up, so their work does not count. Each round
// uploads the file to every display once without the dialog and once with it shown
// (offscreen; opened before the uploads start), and takes the CPU time of this thread
// (getrusage RUSAGE_THREAD) and the wall time of each. Prints the medians and the row
// draws. Target: what the progress in the dialog adds to the UI thread's CPU stays
// within a tenth of the transfer's wall time.

#include "child_server.h"
#include "device/device_link_config.h"
#include "device/holo_device.h"
#include "fake_upload_server.h"
#include "mvvm/common_model.h"
#include "pages/union/device_progress_dialog.h"
#include "pages/union/device_progress_run.h"
#include "tasks/union_file_upload.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString addressOf(int i) { return QStringLiteral("127.0.0.%1").arg(111 + i); }
QString nameOf(int i) { return QStringLiteral("Orvanta_KE54_b%1").arg(i); }

double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The displays' side: one upload server per address, ports on standard output.
int serve(int displays) {
    std::vector<std::unique_ptr<FakeUploadServer>> servers;
    for (int i = 0; i < displays; ++i) {
        servers.push_back(std::make_unique<FakeUploadServer>());
        servers.back()->keepData(false);
        if (!servers.back()->listen(QHostAddress(addressOf(i)), 0)) return 1;
        std::printf("%u\n", unsigned(servers.back()->port()));
    }
    std::fflush(stdout);
    return runUntilParentCloses();
}

struct Figures {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds of this thread
    bool ok = true;
};

// Runs `start`, which calls `done(ok)` once per display, until every display answered.
Figures measure(int displays, const std::function<void(std::function<void(bool)>)>& start) {
    QEventLoop loop;
    int answered = 0;
    Figures f;
    QElapsedTimer wall;
    const double cpu = threadCpuSeconds();
    wall.start();
    start([&](bool ok) {
        f.ok = f.ok && ok;
        if (++answered == displays) loop.quit();
    });
    if (answered < displays) loop.exec();
    // The notifications and paints the last answers queued.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    f.wall = double(wall.nsecsElapsed()) / 1e9;
    f.cpu = threadCpuSeconds() - cpu;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen plugin notes on every shown window what it cannot do.
    static const QtMessageHandler earlier = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.contains("propagateSizeHints")) earlier(type, context, text);
    });
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const QString& name, int fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int displays = std::max(1, option("--displays", 10));
    if (args.contains("--serve")) return serve(option("--serve", displays));
    const qint64 bytes = qint64(std::max(1, option("--mib", 16))) << 20;
    const int rounds = std::max(1, option("--rounds", 3));

    QTemporaryDir folder;
    const QString path = folder.filePath("big.mp4");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes)) return std::fprintf(stderr, "cannot write %s\n", qPrintable(path)), 1;
    }
    const FileModel file{"big.mp4", path, bytes, FileModel::extensionOf("big.mp4")};

    QProcess child;
    child.start(app.applicationFilePath(), {"--serve", QString::number(displays)});
    DeviceLinkConfig link;
    for (int i = 0; i < displays; ++i) {
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(10000)) return std::fprintf(stderr, "the upload servers did not start\n"), 1;
        }
        link.setPort(addressOf(i), DeviceLinkKind::upload, quint16(child.readLine().trimmed().toUInt()));
    }
    DeviceLinkConfig::setCurrent(link);

    auto model = std::make_shared<CommonModel>();
    QList<UnionCell> cells;
    UnionFileUpload::UploadTable table;
    for (int i = 0; i < displays; ++i) {
        UnionCell cell;
        cell.position = {i / 5 + 1, i % 5 + 1};
        cell.device.wifiName = nameOf(i);
        cell.device.ip = addressOf(i);
        cells << cell;
        table.insert(nameOf(i), file);
    }
    const auto shared = std::make_shared<const UnionFileUpload::UploadTable>(table);

    QList<double> plainWall, plainCpu, dialogWall, dialogCpu;
    int draws = 0;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        const Figures plain = measure(displays, [&](std::function<void(bool)> done) {
            for (const UnionCell& cell : cells)
                model->sendFile(file, CommonModel::mediaFile, DeviceProgressRun::plainDevice(cell), {},
                                [done](bool answer, int) { done(answer); });
        });
        plainWall << plain.wall;
        plainCpu << plain.cpu;

        // The dialog is up before the uploads start: what is measured is what their
        // progress costs.
        std::function<void(bool)> done;
        DeviceProgressRun::Options options;
        options.titleKey = "fileUpload";
        options.step = [model, shared, &done](const DeviceProgressRun::Device& device,
                                              const DeviceProgressRun::Report& report) {
            UnionFileUpload::sendFile(model, shared, device,
                                      {[report](int percent) { report.setProgress(percent); },
                                       [report, &done](bool answer) {
                                           report.setResult(answer);
                                           done(answer);
                                       }});
        };
        const std::shared_ptr<DeviceProgressRun> run = DeviceProgressRun::create(cells, options);
        const std::unique_ptr<QWidget> dialog(DeviceProgressDialog::build(run));
        dialog->resize(450, 480);
        dialog->show();
        QCoreApplication::processEvents();
        const int drawsBefore = DeviceProgressDialog::rowDraws();
        const Figures shown = measure(displays, [&](std::function<void(bool)> answered) {
            done = std::move(answered);
            run->start();
        });
        draws += DeviceProgressDialog::rowDraws() - drawsBefore;
        dialogWall << shown.wall;
        dialogCpu << shown.cpu;
        ok = ok && plain.ok && shown.ok;
    }
    child.closeWriteChannel();
    child.waitForFinished(5000);

    const double added = std::max(0.0, median(dialogCpu) - median(plainCpu));
    const double allowed = median(dialogWall) / 10;
    std::printf("%d displays, %lld MiB each, %d rounds (medians)\n", displays, static_cast<long long>(bytes >> 20),
                rounds);
    std::printf("sendFile alone:      wall %.3f s, UI-thread CPU %.3f s\n", median(plainWall), median(plainCpu));
    std::printf("through the dialog:  wall %.3f s, UI-thread CPU %.3f s, %d row draws a round\n", median(dialogWall),
                median(dialogCpu), draws / rounds);
    std::printf("added UI-thread CPU: %.3f s, a tenth of the transfer: %.3f s\n", added, allowed);
    if (!ok) std::printf("an upload failed\n");
    std::printf("target added UI-thread CPU <= transfer time / 10 %s\n", ok && added <= allowed ? "met" : "not met");
    return ok ? 0 : 1;
}

// A long play list: the real program (host window, start-up, Home) offscreen shows the play
// list of a fake display with 500 videos and, in the same run, that of one with 5. Each
// display is a `fake-display` process of its own on a loopback address. For each it
// prints the UI thread's CPU time to show the list (from the page switch until the list
// is read, drawn and painted once) and the resident memory the shown list adds to that
// of the page away from it.
//
//   long_list [--rows 500] [--few 5] [--runs 5] [--address 127.0.0.2]
//
// Targets: the long list costs at most 3 x the CPU of the short one and adds under 15 MB
// of resident memory. Run it in a network namespace of its own (unshare -n), like the tests.
#include "common/view/widget/busy_overlay.h"
#include "common/view/widget/row_pool.h"
#include "device/device_link_config.h"
#include "main.h"
#include "main_window.h"
#include "offscreen_program.h"
#include "pages/playList/play_list_view_model.h"
#include "platform/platform_registry.h"
#include "proc_status.h"
#include "program_session.h"
#include "support/fake_platform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <vector>

namespace {

using bench::giveUp;
using bench::waitFor;

const QString kDisplayName = QStringLiteral("Orvanta_KE51_0001");

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Resident memory once the allocator gave back what it could.
double residentMb() {
    malloc_trim(0);
    const qint64 kib = procStatusKiB("VmRSS");
    return kib < 0 ? 0 : kib / 1024.0;
}

// A fake display whose play list is `rows` videos of a folder of its own.
std::unique_ptr<QProcess> startDisplay(const QString& folder, int rows, const QString& address) {
    QDir().mkpath(folder);
    for (int i = 0; i < rows; ++i) {
        QFile f(QStringLiteral("%1/clip_%2_with_a_longer_name.mp4").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(1024 + i, 'v')) < 0) giveUp("cannot write the media");
    }
    return bench::startFakeDisplay(kDisplayName, address, {"--media", folder});
}

struct Shown {
    double cpuMs = 0;
    double addedMb = 0;
    int widgets = 0;
    int rowsMade = 0;  // rows that have widgets
};

class Session {
public:
    explicit Session(CommonGetMaterialApp* root) : _root(root) {}

    void connect(const QString& address) {
        *_address = address;
        bench::connectDisplay(address, kDisplayName);
        waitFor(bench::deviceIdle, 15000, "the display's first reads");
    }

    void show(RightPageType type) {
        QPointer<QWidget> before = bench::pane(_root);
        auto vm = bench::home();
        if (type == RightPageType::playList) vm->gotoPlayListPage();
        else vm->setPageJumpType(PageJumpType(type));
        waitFor([&] { return before.isNull() && bench::pane(_root); }, 10000, QStringLiteral("page %1").arg(int(type)));
        waitFor([&] { return bench::deviceIdle() && !BusyOverlay::isShowing(); }, 30000, "the page's reads");
    }

    // Shows the play list from a page without reads and waits for `rows` rows.
    Shown showList(int rows) {
        show(RightPageType::none);
        const double before = residentMb();
        const double cpu = threadCpuMs();
        show(RightPageType::playList);
        waitFor([&] {
            auto list = findViewModel<PlayListViewModel>();
            return list && list->playList.value().size() == rows && bench::deviceIdle();
        }, 30000, QStringLiteral("%1 rows").arg(rows));
        QCoreApplication::processEvents();
        _root->window()->grab();  // one paint of the whole window
        Shown shown;
        shown.cpuMs = threadCpuMs() - cpu;
        shown.addedMb = residentMb() - before;
        shown.widgets = int(QApplication::allWidgets().size());
        if (auto* table = _root->findChild<RowPool*>(QStringLiteral("playListRowsScroll"))) shown.rowsMade = table->madeRows();
        return shown;
    }

    std::shared_ptr<QString> address() const { return _address; }

private:
    QPointer<CommonGetMaterialApp> _root;
    std::shared_ptr<QString> _address = std::make_shared<QString>();
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir work;
    bench::prepareProgram("long_list", work, kDisplayName);

    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption rowsOption("rows", "Rows of the long list.", "n", "500");
    QCommandLineOption fewOption("few", "Rows of the short list.", "n", "5");
    QCommandLineOption runsOption("runs", "Times each list is shown (the median counts).", "n", "5");
    QCommandLineOption addressOption("address", "Loopback address of the first fake display (the second takes the next).",
                                     "address", "127.0.0.2");
    parser.addOptions({rowsOption, fewOption, runsOption, addressOption});
    parser.addHelpOption();
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    const int few = parser.value(fewOption).toInt();
    const int runs = qMax(1, parser.value(runsOption).toInt());
    const QHostAddress first(parser.value(addressOption));
    if (!first.isLoopback()) giveUp("the fake displays must be on loopback addresses");
    const QString shortAddress = first.toString();
    const QString longAddress = QHostAddress(first.toIPv4Address() + 1).toString();

    auto shortDisplay = startDisplay(work.filePath("short"), few, shortAddress);
    auto longDisplay = startDisplay(work.filePath("long"), rows, longAddress);

    MainWindow window(nullptr);
    window.setUp();
    PlatformRegistry::instance().add<SecretStore>("secret_store", std::make_shared<testing_support::MemorySecretStore>());
    QPointer<CommonGetMaterialApp> root;
    App::main([&](CommonGetMaterialApp* r) { root = r; });
    waitFor([&] { return !root.isNull(); }, 10000, "the start-up");

    Session session(root);
    DeviceLinkConfig link;
    link.hotspotAddress = [address = session.address()](const QString&) { return *address; };
    DeviceLinkConfig::setCurrent(link);

    // Both lists once to warm up (fonts, icons, the page's code), then each `runs` times.
    std::vector<double> cpuFew, cpuMany, mbFew, mbMany;
    Shown lastFew, lastMany;
    for (int run = -1; run < runs; ++run) {
        session.connect(shortAddress);
        const Shown a = session.showList(few);
        session.connect(longAddress);
        const Shown b = session.showList(rows);
        if (run < 0) continue;
        cpuFew.push_back(a.cpuMs);
        mbFew.push_back(a.addedMb);
        cpuMany.push_back(b.cpuMs);
        mbMany.push_back(b.addedMb);
        lastFew = a;
        lastMany = b;
    }

    const double cpuA = median(cpuFew), cpuB = median(cpuMany);
    const double ratio = cpuA > 0 ? cpuB / cpuA : 0;
    const double addedMb = median(mbMany) - median(mbFew);
    std::printf("long list: the play list of fake displays on %s (%d rows) and %s (%d rows), offscreen, %d runs, "
                "load average %.1f\n",
                qPrintable(shortAddress), few, qPrintable(longAddress), rows, runs, loadAverage());
    std::printf("UI-thread CPU to show %3d rows: %7.1f ms (median; runs", few, cpuA);
    for (double v : cpuFew) std::printf(" %.1f", v);
    std::printf("), %d widgets, %d rows made\n", lastFew.widgets, lastFew.rowsMade);
    std::printf("UI-thread CPU to show %3d rows: %7.1f ms (median; runs", rows, cpuB);
    for (double v : cpuMany) std::printf(" %.1f", v);
    std::printf("), %d widgets, %d rows made\n", lastMany.widgets, lastMany.rowsMade);
    std::printf("ratio: %.2f x\n", ratio);
    std::printf("resident memory the shown list adds: %+.1f MB for %d rows, %+.1f MB for %d rows: %+.1f MB more\n",
                median(mbMany), rows, median(mbFew), few, addedMb);
    const bool met = ratio <= 3.0 && addedMb < 15.0;
    std::printf("target (at most 3 x the CPU of %d rows (%.2f x), under 15 MB more resident memory (%+.1f MB)): %s\n", few,
                ratio, addedMb, met ? "met" : "not met");
    std::fflush(stdout);
    bench::stopFakeDisplay(*shortDisplay);
    bench::stopFakeDisplay(*longDisplay);
    return met ? 0 : 1;
}

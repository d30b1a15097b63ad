// Resident memory over a long session: the real program (host window, platform
// components, start-up and Home) offscreen with libmpv, connected to a fake display
// that runs as a child process on a loopback address, goes through language changes
// (on the settings screen), page switches (as the menu makes them), add-and-upload
// runs (the play list's add button, the real ffmpeg, the upload link) and item changes
// of a local player (a new video view on the next of four short clips, as audio sync
// makes one for each play-list item, the one before released). It prints the
// resident memory at the start, after a warm-up and at the end, the growth per action
// after the warm-up and the largest growth of any single action.
//
//   session_memory [--address 127.0.0.2] [--languages 100] [--switches 200] [--uploads 20]
//                  [--items 105] [--warmup 5] [--delete-after-upload] [--idle seconds]
//
// Each upload adds a row to the display's play list; --delete-after-upload deletes it
// again (through its confirmation box), so the list keeps its length. --idle stays on
// the play list at the end and prints the memory every 30 s.
// Run it inside a network namespace of its own (unshare -n), like the tests.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "common/view/widget/busy_overlay.h"
#include "common/view/widget/tap_area.h"
#include "config/global_config.h"
#include "device/device_link_config.h"
#include "device/holo_device.h"
#include "main.h"
#include "main_window.h"
#include "offscreen_program.h"
#include "program_session.h"
#include "mvvm/common_model.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/playList/play_list_view_model.h"
#include "pages/setting/setting_view_model.h"
#include "proc_status.h"
#include "support/fake_platform.h"
#include "platform/platform_registry.h"
#include "utils/pc_sp_util.h"
#include "utils/sp_util_keys.h"
#include "utils/toast_util.h"
#include "widget/video/video_play.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <malloc.h>
#include <sys/prctl.h>

namespace {

using bench::giveUp;
using bench::waitFor;

// The same name goes to the fake display process, to the HoloDevice and into ORVANTA_WIFI_NAME, so
// the three agree.
const QString kDisplayName = QStringLiteral("Orvanta_KE51_0001");

// Converts KiB to MiB, so 262144 becomes 256.0. An unread value (-1) becomes 0 and not a small
// negative figure.
double residentMb() {
    const qint64 kib = procStatusKiB("VmRSS");
    return kib < 0 ? 0 : kib / 1024.0;
}

// Bytes the allocator has handed out and not had back (live objects, and what the
// threads' allocation caches hold).
double heapInUseMb() {
    // uordblks covers the blocks in the arenas and hblkhd those mapped on their own, so large
    // buffers count only through the second. mallinfo2 has size_t fields, where the int fields of
    // the older mallinfo wrap on large heaps.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

qsizetype indexOf(const QList<PlayListItem>& list, const QString& fileName) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].fileName == fileName) return i;
    return -1;
}

class Session {
public:
    Session(CommonGetMaterialApp* root, std::shared_ptr<testing_support::FakeFilePicker> picker, QString workFolder)
        : _root(root), _picker(std::move(picker)), _work(std::move(workFolder)) {
        // The observer captures this, so main removes it before the session is destroyed. Error
        // messages are collected and never cleared: the first one ends the run at the next
        // failOnErrors().
        ToastUtil::setObserver([this](const QString& message, bool success) {
            if (!success) _errors << message;
        });
    }

    std::shared_ptr<HomeViewModel> home() const { return bench::home(); }
    std::shared_ptr<HoloDevice> device() const { return home()->device; }

    bool deviceIdle() const { return bench::deviceIdle(); }
    QWidget* pane() const { return bench::pane(_root); }

    // Connects the way the connect screen does for a display's hot spot, with the
    // display's address given (its file links go to that address as well).
    void connect(const QString& address) {
        show(RightPageType::connectDevice);
        bench::connectDisplay(address, kDisplayName);
        show(RightPageType::playList);
        if (findViewModel<PlayListViewModel>()->playList.value().isEmpty()) giveUp("the play list was not read");
    }

    // Switches the right pane the way its menu entry does and waits for the page's reads.
    void show(RightPageType type) {
        // Held as a QPointer so that it turns null when the old page is destroyed. If there was no
        // page yet it is null from the start, and only the new one is waited for.
        QPointer<QWidget> before = pane();
        auto vm = home();
        switch (type) {
        case RightPageType::playList: vm->gotoPlayListPage(); break;
        case RightPageType::paramsConfig: vm->gotoParamsConfigPage(); break;
        case RightPageType::audioSync: vm->gotoAudioSyncPage(); break;
        case RightPageType::multiPlayList: vm->setPageJumpType(PageJumpType(type, device(), false)); break;
        default: vm->setPageJumpType(PageJumpType(type)); break;
        }
        // Both parts are needed: the old page has to be really deleted, or its memory would be
        // counted with the next action, and a new one has to be in place.
        waitFor([&] { return before.isNull() && pane(); }, 10000, QStringLiteral("page %1").arg(int(type)));
        settlePage(QStringLiteral("the reads of page %1").arg(int(type)));
    }

    void settlePage(const QString& what) {
        // Commands still pending, requests still waiting or a visible busy overlay each keep the
        // page from counting as settled.
        waitFor([&] { return deviceIdle() && !BusyOverlay::isShowing(); }, 30000, what);
        failOnErrors(what);
    }

    // Chooses the next language on the settings screen; Home is drawn again.
    void changeLanguage() {
        if (home()->pageJumpType.value().type != RightPageType::setting) show(RightPageType::setting);
        auto settings = findViewModel<SettingViewModel>();
        QPointer<QWidget> homeRoot = _root->findChild<QWidget*>(QStringLiteral("homeRoot"));
        // Steps through the languages and wraps: with three of them, index 2 is followed by 0.
        const int next = (settings->selectedLanguageIndex.value() + 1) % int(settings->languageList.size());
        settings->setSelectedLanguageIndex(next, true);
        // The old Home widget must be destroyed, a new one found and the settings view model
        // replaced. `settings` keeps the old view model alive, so a new one cannot get the same
        // address and pass for it.
        waitFor([&] {
            return homeRoot.isNull() && _root->findChild<QWidget*>(QStringLiteral("homeRoot")) &&
                   findViewModel<SettingViewModel>() != settings;
        }, 10000, "Home's redraw after a language change");
    }

    // Picks one more file on the play list screen and waits for it in the list.
    void addAndUpload(int run, const QString& source) {
        if (home()->pageJumpType.value().type != RightPageType::playList) show(RightPageType::playList);
        // The run number is padded to two digits, so run 7 gives clip_07.mov. Each run has a name
        // of its own, so the wait below cannot be met by an earlier upload.
        const QString name = QStringLiteral("clip_%1.mov").arg(run, 2, 10, QLatin1Char('0'));
        const QString path = _work + QStringLiteral("/picks/") + name;
        QDir().mkpath(QFileInfo(path).path());
        // QFile::copy does not overwrite, so a file left at this path would make the copy fail.
        QFile::remove(path);
        if (!QFile::copy(source, path)) giveUp("cannot copy the source clip");
        // The answer must be queued before the tap, since the tap is what leads to the picker
        // being asked.
        _picker->answers.push_back({PickedFile{name, path, QFileInfo(path).size()}});
        auto* add = _root->findChild<TapArea*>(QStringLiteral("addButton"));
        if (!add) giveUp("no add button");
        add->tap();
        // The list shows the file under its converted name, so the wait looks for that and not for
        // the picked name.
        const QString uploaded = PlayListViewModel::convertedName(name);
        // An error toast ends this wait at once, and failOnErrors() below then reports its text
        // instead of a timeout after three minutes. Finding the row is not enough: the device must
        // be idle and the overlay gone, so that no work of this upload runs into the next
        // measurement.
        waitFor([&] {
            auto list = findViewModel<PlayListViewModel>();
            if (!list || !_errors.isEmpty()) return !_errors.isEmpty();
            for (const PlayListItem& item : list->playList.value())
                if (item.fileName == uploaded) return deviceIdle() && !BusyOverlay::isShowing();
            return false;
        }, 180000, QStringLiteral("%1 in the play list").arg(uploaded));
        failOnErrors(QStringLiteral("the upload of %1").arg(name));
        QFile::remove(path);
        if (deleteAfterUpload) deleteFromList(uploaded);
    }

    // Deletes an item through its row's delete button and the confirmation box.
    void deleteFromList(const QString& fileName) {
        auto list = findViewModel<PlayListViewModel>();
        // The buttons are named by row, so the item at index 3 is deleted through rowDelete_3. The
        // index has to be fresh, because earlier deletes and uploads move the rows.
        const qsizetype row = indexOf(list->playList.value(), fileName);
        auto* button = _root->findChild<TapArea*>(QStringLiteral("rowDelete_%1").arg(row));
        if (row < 0 || !button) giveUp(QStringLiteral("no row to delete %1 by").arg(fileName));
        button->tap();
        QPushButton* sure = nullptr;
        // The box may open only after some events have run, so the top dialog is polled until it
        // holds the button.
        waitFor([&] {
            QWidget* box = Navigator::instance().topDialog();
            sure = box ? box->findChild<QPushButton*>(QStringLiteral("sureButton")) : nullptr;
            return sure != nullptr;
        }, 5000, "the delete confirmation");
        sure->click();
        // Done when the box is closed, the name has left the list and the device has nothing more
        // to do.
        waitFor([&] {
            auto now = findViewModel<PlayListViewModel>();
            return Navigator::instance().dialogCount() == 0 && indexOf(now->playList.value(), fileName) < 0 &&
                   deviceIdle() && !BusyOverlay::isShowing();
        }, 30000, QStringLiteral("%1 to leave the play list").arg(fileName));
        failOnErrors(QStringLiteral("the delete of %1").arg(fileName));
    }

    // Plays the next clip in a view of its own and releases the view before, once the
    // new one shows frames.
    void changeItem(int run, const QStringList& clips) {
        VideoPlay::Options o;
        o.filePath = clips[run % clips.size()];
        auto view = std::make_unique<VideoPlay>(o);
        view->resize(320, 180);
        view->show();
        waitFor([&] { return view->player() && view->player()->isPlaying() && view->player()->framesRendered() >= 3; },
                15000, QStringLiteral("frames of item %1").arg(run + 1));
        _item = std::move(view);
    }

    bool deleteAfterUpload = false;

    void failOnErrors(const QString& what) {
        if (!_errors.isEmpty()) giveUp(QStringLiteral("%1: error toasts %2").arg(what, _errors.join(", ")));
    }

private:
    QPointer<CommonGetMaterialApp> _root;
    std::shared_ptr<testing_support::FakeFilePicker> _picker;
    QString _work;
    QStringList _errors;
    std::unique_ptr<VideoPlay> _item;
};

bool makeSourceClip(const QString& ffmpeg, const QString& out, int seconds = 4, int frequency = 440) {
    const QString duration = QString::number(seconds);
    QProcess p;
    p.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc2=size=640x360:rate=25:duration=" + duration, "-f", "lavfi", "-i",
                     QStringLiteral("sine=frequency=%1:duration=%2").arg(frequency).arg(duration), "-c:v", "libx264",
                     "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", out});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           QFileInfo(out).size() > 0;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir work;
    bench::prepareProgram("session_memory", work, kDisplayName);

    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption addressOption("address", "Loopback address of the fake display.", "address", "127.0.0.2");
    QCommandLineOption languagesOption("languages", "Language changes.", "n", "100");
    QCommandLineOption switchesOption("switches", "Page switches.", "n", "200");
    QCommandLineOption uploadsOption("uploads", "Add-and-upload runs.", "n", "20");
    QCommandLineOption itemsOption("items", "Item changes of a local player.", "n", "105");
    QCommandLineOption warmupOption("warmup", "Actions of each kind that warm up.", "n", "5");
    QCommandLineOption deleteOption("delete-after-upload",
                                    "Delete each uploaded file again (through its confirmation box), so the list keeps its length.");
    QCommandLineOption idleOption("idle", "Seconds on the play list screen doing nothing, at the end.", "s", "0");
    parser.addOptions({addressOption, languagesOption, switchesOption, uploadsOption, itemsOption, warmupOption, deleteOption, idleOption});
    parser.addHelpOption();
    parser.process(app);
    const QString address = parser.value(addressOption);
    const int languages = parser.value(languagesOption).toInt();
    const int switches = parser.value(switchesOption).toInt();
    const int uploads = parser.value(uploadsOption).toInt();
    const int items = parser.value(itemsOption).toInt();
    const int warmup = parser.value(warmupOption).toInt();
    if (!QHostAddress(address).isLoopback()) giveUp("the fake display must be on a loopback address");

    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) giveUp("no ffmpeg on PATH");
    const QString source = work.filePath("source.mp4");
    if (!makeSourceClip(ffmpeg, source)) giveUp("ffmpeg could not make the source clip");
    QStringList clips;
    for (int i = 0; i < 4; ++i) {
        clips << work.filePath(QStringLiteral("item_%1.mp4").arg(i));
        if (!makeSourceClip(ffmpeg, clips.last(), 2, 300 + 100 * i)) giveUp("ffmpeg could not make the item clips");
    }

    // The display: its own process, so its memory is not counted here.
    const std::unique_ptr<QProcess> display = bench::startFakeDisplay(kDisplayName, address);

    DeviceLinkConfig link;
    link.hotspotAddress = [address](const QString&) { return address; };
    DeviceLinkConfig::setCurrent(link);

    // The host's window and platform components, as the program registers them.
    MainWindow window(nullptr);
    window.setUp();
    // A file dialog that answers with each run's file; the displays here have no
    // password, so no keyring is needed.
    auto picker = std::make_shared<testing_support::FakeFilePicker>();
    PlatformRegistry::instance().add<FilePicker>("file_picker", picker);
    PlatformRegistry::instance().add<SecretStore>("secret_store", std::make_shared<testing_support::MemorySecretStore>());

    QPointer<CommonGetMaterialApp> root;
    App::main([&](CommonGetMaterialApp* r) { root = r; });
    waitFor([&] { return !root.isNull(); }, 10000, "the start-up");
    PcSpUtil::saveString(SpKeys::ffmpegPath, ffmpeg);
    GlobalConfig::ffmpegPath = ffmpeg;
    auto* home = static_cast<HomePage*>(root->home());
    waitFor([&] {
        auto* splash = home->splashVideo();
        return splash && splash->player() && splash->player()->isPlaying();
    }, 15000, "the splash video");

    Session session(root, picker, work.path());
    session.deleteAfterUpload = parser.isSet(deleteOption);
    session.connect(address);

    const RightPageType cycle[] = {RightPageType::connectDevice, RightPageType::multiPlayList, RightPageType::paramsConfig,
                                   RightPageType::audioSync,     RightPageType::tool,          RightPageType::union_,
                                   RightPageType::setting,       RightPageType::none,          RightPageType::playList};
    int switchIndex = 0;
    double worst = 0;
    QString worstAction;
    auto measured = [&](const QString& label, const std::function<void()>& action) {
        const double before = residentMb();
        action();
        const double growth = residentMb() - before;
        if (growth > worst) {
            worst = growth;
            worstAction = label;
        }
    };

    struct Kind {
        const char* name;
        int total;
        std::function<void(int)> run;
        double warmGrowth = 0;
        double laterGrowth = 0;
    };
    Kind kinds[] = {
        {"language changes", languages, [&](int) { session.changeLanguage(); }},
        {"page switches", switches,
         [&](int) { session.show(cycle[switchIndex++ % int(std::size(cycle))]); }},
        {"add-and-upload runs", uploads, [&](int i) { session.addAndUpload(i + 1, source); }},
        {"item changes", items, [&](int i) { session.changeItem(i, clips); }},
    };

    QElapsedTimer clock;
    clock.start();
    const double start = residentMb();
    const double startHeap = heapInUseMb();
    const int startWidgets = int(QApplication::allWidgets().size());
    auto rows = [] {
        auto list = findViewModel<PlayListViewModel>();
        return list ? int(list->playList.value().size()) : 0;
    };
    const int startRows = rows();
    auto runPhase = [&](bool warm) {
        for (Kind& k : kinds) {
            const int from = warm ? 0 : std::min(warmup, k.total);
            const int to = warm ? std::min(warmup, k.total) : k.total;
            const double before = residentMb();
            // The largest single growth counts after the warm-up (the first player, for
            // one, makes its decoder's heap).
            for (int i = from; i < to; ++i) {
                if (warm) k.run(i);
                else measured(QStringLiteral("%1 #%2").arg(k.name).arg(i + 1), [&] { k.run(i); });
            }
            (warm ? k.warmGrowth : k.laterGrowth) = residentMb() - before;
        }
    };
    runPhase(true);
    const double afterWarmup = residentMb();
    const double warmHeap = heapInUseMb();
    runPhase(false);
    const double end = residentMb();
    const double endHeap = heapInUseMb();
    if (const int idle = parser.value(idleOption).toInt(); idle > 0) {
        session.show(RightPageType::playList);
        const double idleStart = residentMb();
        const double idleHeap = heapInUseMb();
        QElapsedTimer idleClock;
        idleClock.start();
        for (int t = 30; t <= idle; t += 30) {
            waitFor([&] { return idleClock.elapsed() >= t * 1000; }, idle * 1000 + 5000, "the idle time");
            std::printf("  idle %4d s: %.1f MB resident, %.1f MB heap\n", t, residentMb(), heapInUseMb());
            std::fflush(stdout);
        }
        std::printf("idle %d s on the play list: %+.1f MB resident, %+.1f MB heap in use\n", idle,
                    residentMb() - idleStart, heapInUseMb() - idleHeap);
    }
    const int endWidgets = int(QApplication::allWidgets().size());
    const int endRows = rows();

    int laterActions = 0;
    for (const Kind& k : kinds) laterActions += std::max(0, k.total - std::min(warmup, k.total));
    const double growth = end - afterWarmup;
    std::printf("session memory: Home offscreen with libmpv, fake display %s on %s, ffmpeg %s\n",
                qPrintable(kDisplayName), qPrintable(address), qPrintable(ffmpeg));
    std::printf("actions: %d language changes, %d page switches, %d add-and-upload runs, %d item changes (first %d of "
                "each warm up), %.0f s\n",
                languages, switches, uploads, items, warmup, clock.elapsed() / 1000.0);
    std::printf("resident memory at start:      %7.1f MB  (heap in use %.1f MB, %d widgets, %d play list rows)\n",
                start, startHeap, startWidgets, startRows);
    std::printf("resident memory after warm-up: %7.1f MB  (heap in use %.1f MB)\n", afterWarmup, warmHeap);
    std::printf("resident memory at the end:    %7.1f MB  (heap in use %.1f MB, %d widgets, %d play list rows)\n",
                end, endHeap, endWidgets, endRows);
    std::printf("growth after the warm-up:      %+7.1f MB over %d actions, %+.3f MB per action\n", growth, laterActions,
                laterActions > 0 ? growth / laterActions : 0.0);
    for (const Kind& k : kinds) {
        const int later = std::max(0, k.total - std::min(warmup, k.total));
        std::printf("  %-20s warm-up %+6.1f MB, then %+6.1f MB over %d (%+.3f MB each)\n", k.name, k.warmGrowth,
                    k.laterGrowth, later, later > 0 ? k.laterGrowth / later : 0.0);
    }
    std::printf("largest growth of one action after the warm-up: %+.1f MB (%s)\n", worst, qPrintable(worstAction));
    // The item changes are a phase of their own, with their own 10 MB.
    const Kind& itemChanges = kinds[std::size(kinds) - 1];
    const double sessionGrowth = growth - itemChanges.laterGrowth;
    const bool met = sessionGrowth < 10.0 && itemChanges.laterGrowth < 10.0 && worst <= 20.0;
    std::printf("target (under 10 MB after the warm-up for the other actions (%+.1f MB) and for the item changes "
                "(%+.1f MB), no action after it over 20 MB): %s\n",
                sessionGrowth, itemChanges.laterGrowth, met ? "met" : "not met");
    std::fflush(stdout);

    ToastUtil::setObserver({});
    bench::stopFakeDisplay(*display);
    return met ? 0 : 1;
}

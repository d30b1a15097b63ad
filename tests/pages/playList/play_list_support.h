#pragma once
// The play list screen on a fake display over loopback sockets: the display's
// command link, its upload link and a real ffmpeg for conversions.

#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "common/view/widget/busy_overlay.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "config/global_config.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "fake_display.h"
#include "fake_upload_server.h"
#include "pages/page_test_support.h"
#include "pages/playList/play_list_controls.h"
#include "pages/playList/play_list_page.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/frames.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace playlist_test {

using namespace testing_support;

// Every key the screen and its flows show; the table gives each key as its text.
inline const QStringList& screenKeys() {
    static const QStringList keys = {
        "fileName", "size", "count", "operate", "refresh", "add", "clear", "save", "multiList",
        "readPlayListFail", "configReadFail", "startDeviceFail", "playFailed", "executeFailed",
        "deleteVideo", "deleteThisFile", "clearVideos", "clearVideosSure2", "cancel", "sure",
        "dataAqFailed", "saveFail", "saveSuccess", "loading", "plzSelectFile", "uploading",
        "notSupportFile", "fileNotThan2G", "fileNameRepeat", "fileNameIllegal", "transcoding",
        "transcodeFail", "transcodeSuccessUploadFile", "uploadSuccess", "uploadFail", "cancelled"};
    return keys;
}

inline QByteArray frame(quint8 code, quint16 data) { return frames::command(code, data); }

// One display with its upload peer, and the play list page on it.
class Screen {
public:
    explicit Screen(const QString& name = QStringLiteral("Orvanta_KE51_0001"),
                    const QStringList& playList = {"demo1.mp4,12M,1", "demo2.mp4,8M,2"},
                    std::function<void(fake::FakeDisplayState&)> prepare = {}) {
        fake::FakeDisplayOptions options;
        options.name = name;
        options.ports = fake::FakeDisplayPorts::ephemeral();
        display = std::make_unique<fake::FakeDisplay>(options);
        EXPECT_TRUE(display->start()) << display->errorString().toStdString();
        display->state().playList = playList;
        // Runs after the list is stored, so it may replace the list as well as change other state.
        if (prepare) prepare(display->state());
        // Port 0 lets the system choose a free port, so listening has to come before upload.port()
        // is read for the configuration.
        EXPECT_TRUE(upload.listen(QHostAddress(display->host()), 0));

        DeviceLinkConfig config;
        config.setPort(display->host(), DeviceLinkKind::command, display->commandPort());
        config.setPort(display->host(), DeviceLinkKind::upload, upload.port());
        const QString host = display->host();
        // The host is captured by value because the configuration outlives this constructor.
        config.hotspotAddress = [host](const QString&) { return host; };
        // Well below the 10000 ms waits of open() and settle(): six timeouts in a row take 9000 ms
        // and still fit.
        config.replyTimeoutMs = 1500;
        // Installed before the device is created, so whatever the device reads from the current
        // configuration already names the loopback ports.
        DeviceLinkConfig::setCurrent(config);
        device = std::make_shared<HoloDevice>(host, false, name);
    }
    ~Screen() {
        // The page goes first because it uses the device. The configuration is reset only after
        // the devices are released and the event loop has turned.
        close();
        DeviceManager::instance().releaseAllDevice();
        turn();
        DeviceLinkConfig::resetCurrent();
        BusyOverlay::dismiss();
        ViewModelRegistry::instance().clear();
    }

    // Shows the page and waits for the first read of the list and configuration.
    // Embedded, the page's back arrow counts into `backs`.
    void open(bool embedded = false, bool waitForRead = true) {
        page = new PlayListPage(device, embedded ? std::function<void()>([this] { ++backs; }) : std::function<void()>());
        root = new CommonGetMaterialApp(page);
        root->resize(1200, 1000);
        root->show();
        vm = page->viewModelPtr();
        if (waitForRead) {
            const int expected = int(display->state().playList.size());
            EXPECT_TRUE(waitUntil([&] { return configReads() >= 1 && !busy() && rows() == expected; }, 10000))
                << "the first read did not finish";
            EXPECT_TRUE(settle());
        }
    }
    void close() {
        if (root) delete root.data();
        turn();
    }

    // Waits until the display's connection has nothing pending or waiting.
    bool settle(int ms = 10000) {
        return waitUntil([&] {
            turn();
            return device->pendingCommands().isEmpty() && device->waitingRequests() == 0;
        }, ms);
    }
    // settle(), then lets every queued reaction run and settles again: whatever the
    // screen sends in answer to what happened so far has been sent and answered.
    bool quiet(int ms = 10000) { return settle(ms) && drainQueued() && settle(ms); }
    // A snapshot that does not turn the event loop, unlike settle().
    bool busy() const { return !device->pendingCommands().isEmpty() || device->waitingRequests() > 0; }

    template <class T = QWidget>
    T* find(const QString& name) const {
        if (!root) return nullptr;
        for (T* w : root->findChildren<T*>(name)) {
            if (w->isVisibleTo(root)) return w;
        }
        return nullptr;
    }
    void tap(const QString& name) {
        TapArea* area = find<TapArea>(name);
        ASSERT_NE(area, nullptr) << name.toStdString();
        area->tap();
        turn();
    }
    // The table: it makes only the rows in view. Long lists scroll a row into view
    // before its controls are looked for.
    RowPool* table() const { return find<RowPool>(QStringLiteral("playListRowsScroll")); }
    void showRow(int row) {
        RowPool* pool = table();
        ASSERT_NE(pool, nullptr);
        ASSERT_NE(pool->showRow(row), nullptr) << row;
    }
    int rows() const {
        int n = 0;
        while (find(QStringLiteral("playRow_%1").arg(n))) ++n;
        return n;
    }
    QStringList shownNames() const {
        QStringList names;
        for (int i = 0; i < rows(); ++i) {
            auto* m = find<MarqueeText>(QStringLiteral("rowName_%1").arg(i));
            names.append(m ? m->text() : QString());
        }
        return names;
    }
    QStringList shownCounts() const {
        QStringList counts;
        for (int i = 0; i < rows(); ++i) {
            auto* l = find<QLabel>(QStringLiteral("rowCount_%1").arg(i));
            counts.append(l ? l->text() : QString());
        }
        return counts;
    }
    // Rows drawn as playing.
    QList<int> playingRows() const {
        QList<int> out;
        for (int i = 0; i < rows(); ++i) {
            if (find(QStringLiteral("playRow_%1").arg(i))->property("playing").toBool()) out.append(i);
        }
        return out;
    }
    bool saveHighlighted() const {
        QWidget* b = find("saveButton");
        return b && b->property("highlighted").toBool();
    }
    int configReads() const { return int(display->framesWithCode(0x0A).size()); }
    int listReads() const { return int(display->framesWithCode(0x0B).size()); }
    int frameCount() const { return int(display->frames().size()); }
    // Codes of the frames from `from` on.
    QList<quint8> codesFrom(int from) const {
        QList<quint8> out;
        const auto& frames = display->frames();
        for (int i = from; i < frames.size(); ++i) out.append(frames[i].code);
        return out;
    }

    // The open confirmation box and its buttons.
    QWidget* dialog() const { return Navigator::instance().topDialog(); }
    void pressDialogButton(const QString& name) {
        QWidget* d = dialog();
        ASSERT_NE(d, nullptr);
        auto* b = d->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        turn();
    }

    std::unique_ptr<fake::FakeDisplay> display;
    FakeUploadServer upload;
    std::shared_ptr<HoloDevice> device;
    QPointer<CommonGetMaterialApp> root;
    PlayListPage* page = nullptr;
    int backs = 0;  // taps on the embedded page's back arrow
    std::shared_ptr<PlayListViewModel> vm;
};

// Small media files made by ffmpeg's own sources.
class Clips {
public:
    // The directory and its files are removed with this object, so returned paths are good only
    // while it lives.
    Clips() { EXPECT_TRUE(dir.isValid()); }
    static QString ffmpeg() { return QStringLiteral("/usr/bin/ffmpeg"); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // A short moving picture in the container the name's extension gives.
    QString video(const QString& name) {
        QProcess p;
        // Ten pictures a second for 0.3 seconds gives about three frames, which keeps the
        // conversion short.
        p.start(ffmpeg(), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x64:rate=10:duration=0.3",
                           "-c:v", "mpeg4", path(name)});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << name.toStdString() << ": " << p.readAllStandardError().toStdString();
        return path(name);
    }
    QString bytes(const QString& name, const QByteArray& content) {
        // The file is closed when this local goes out of scope, so the content is written out by
        // the time the caller has the path.
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path(name);
    }
    QTemporaryDir dir;
};

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace playlist_test

#pragma once
// Audio sync against a fake display on loopback: its command link, its download link
// and the audio-sync folder of a temporary application-support folder. The screen's
// timed steps run on a clock the test moves.

#include "support/fake_devices.h"
#include "config/global_config.h"
#include "device/device_link_config.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "fake_display.h"
#include "fake_download_server.h"
#include "pages/audioSync/audio_sync_view_model.h"
#include "pages/page_test_support.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/manual_delays.h"
#include "support/toast_recorder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <algorithm>

namespace audiosync_test {

using namespace testing_support;

// Every key the screen shows; the table gives each key as its text.
inline const QStringList& screenKeys() {
    static const QStringList keys = {
        "openAudioSync", "closeAudioSync", "videoPlayGap", "playList", "clearVideos", "clearVideosSure",
        "cancel", "sure", "openAudioSyncSuccess", "openAudioSyncFail", "closeAudioSyncSuccess",
        "closeAudioSyncFail", "readPlayListFail", "configReadFail", "startDeviceFail", "setPlayGapFail"};
    return keys;
}

// The widget called `name` that `root` shows; null when none is visible.
template <class T = QWidget>
T* shown(const QWidget* root, const QString& name) {
    for (T* w : root->findChildren<T*>(name)) {
        if (w->isVisibleTo(root)) return w;
    }
    return nullptr;
}
// What the state mark of a row shows: "present", "failed", "downloading" or "".
inline QString markOf(const QWidget* root, int row) {
    QWidget* mark = shown(root, QStringLiteral("rowState_%1").arg(row));
    return mark ? mark->property("state").toString() : QString();
}

inline QByteArray clipBytes(int size, char seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = char(seed + i * 7);
    return bytes;
}

// One fake display on loopback with its download link, and a connection to it.
class LoopbackDisplay {
public:
    static constexpr const char* name = "Orvanta_KE51_0001";

    explicit LoopbackDisplay(const QStringList& playList, int replyTimeoutMs = 400) {
        display = startFake(QString::fromLatin1(name));
        display->state().playList = playList;
        display->state().playGap = 0;  // 0.5 s
        EXPECT_TRUE(download.listen(QHostAddress(display->host()), 0));

        DeviceLinkConfig config = configFor(*display);
        config.setPort(display->host(), DeviceLinkKind::download, download.port());
        config.replyTimeoutMs = replyTimeoutMs;
        config.downloadSilenceMs = 100;
        config.downloadStallMs = 1500;
        DeviceLinkConfig::setCurrent(config);
        device = std::make_shared<HoloDevice>(display->host(), false, QString::fromLatin1(name));
    }
    ~LoopbackDisplay() {
        DeviceManager::instance().releaseAllDevice();
        turn();
        DeviceLinkConfig::resetCurrent();
    }

    // A download link that waits this long for a byte before it gives up (a new connection object).
    void setDownloadStall(int ms) {
        DeviceLinkConfig config = DeviceLinkConfig::current();
        config.downloadStallMs = ms;
        DeviceLinkConfig::setCurrent(config);
        device = std::make_shared<HoloDevice>(display->host(), false, QString::fromLatin1(name));
    }

    bool idle() const { return device->pendingCommands().isEmpty() && device->waitingRequests() == 0; }
    bool settle(int ms = 5000) {
        return waitUntil([&] { return idle(); }, ms);
    }
    int codes(quint8 code) const { return int(display->framesWithCode(code).size()); }
    QList<int> dataOf(quint8 code) const {
        QList<int> out;
        for (const auto& f : display->framesWithCode(code)) out.append(f.data);
        return out;
    }
    // Codes of every frame from `from` on.
    QList<quint8> codesFrom(int from) const {
        QList<quint8> out;
        const auto& frames = display->frames();
        for (int i = from; i < frames.size(); ++i) out.append(frames[i].code);
        return out;
    }
    void serve(int index, const QString& fileName, const QByteArray& data, const DownloadScript& script = {}) {
        download.setItem(index, FakeDownloadServer::message(fileName.toUtf8(), data), script);
    }

    // A local copy already in the audio-sync folder.
    static QString putCopy(const QString& fileName, const QByteArray& bytes = "copy") {
        QDir().mkpath(GlobalConfig::audioSyncPath);
        QFile f(GlobalConfig::audioSyncPath + "/" + fileName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static QByteArray readCopy(const QString& fileName) {
        QFile f(GlobalConfig::audioSyncPath + "/" + fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<fake::FakeDisplay> display;
    FakeDownloadServer download;
    std::shared_ptr<HoloDevice> device;
};

// The display with in-memory platform components, for a screen on the event loop's timers.
class ScreenBench : public LoopbackDisplay {
public:
    explicit ScreenBench(const QStringList& playList = {"a.mp4,1M,1", "b.mp4,1M,1"}, int replyTimeoutMs = 400)
        : LoopbackDisplay(playList, replyTimeoutMs) {
        loadKeyTable(screenKeys());
    }

    FakePlatform platform;
    ToastRecorder toasts;
};

// The display and a view model whose timed steps wait on a clock the test moves.
class SyncBench : public ScreenBench {
public:
    using ScreenBench::ScreenBench;

    // Hands the display to the view model and waits for its configuration.
    void start() {
        vm->setDevice(device);
        EXPECT_TRUE(waitUntil([&] { return codes(0x0A) == 1 && idle(); })) << "no configuration read";
        turn();
    }
    // One play step: the play gap passes (nothing goes out before it), the display
    // is told to play `index`, accepts, and 200 ms later is told to play while the
    // local copy starts.
    void expectPlayed(int index, int gapMs = 500) {
        SCOPED_TRACE(testing::Message() << "play step of item " << index);
        const int playIndexes = codes(0x08);
        const int plays = codes(0x07);
        const quint64 step = vm->playStep;
        ASSERT_TRUE(settle()) << "the display's link did not go quiet";
        ASSERT_EQ(delays.pending(), QList<int>{gapMs}) << "not one play step after the gap";
        if (gapMs > 0) {
            delays.advance(gapMs - 1);
            EXPECT_TRUE(idle()) << "a command went out before the gap ended";
        }
        delays.advance(gapMs > 0 ? 1 : 0);
        ASSERT_TRUE(waitUntil([&] { return codes(0x08) == playIndexes + 1; })) << "no play command";
        EXPECT_EQ(dataOf(0x08).last(), quint16(index));
        ASSERT_TRUE(waitUntil([&] { return stepWaiting(); })) << "the accepted play was not followed up";
        EXPECT_EQ(delays.pending(), QList<int>{AudioSyncViewModel::afterPlayAcceptedMs});
        EXPECT_EQ(vm->playStep, step) << "the local copy started before the 200 ms";
        delays.advance(AudioSyncViewModel::afterPlayAcceptedMs);
        EXPECT_EQ(vm->playStep, step + 1);
        EXPECT_TRUE(vm->isPlaying.value());
        ASSERT_TRUE(waitUntil([&] { return codes(0x07) == plays + 1 && idle(); })) << "the display was not told to play";
    }

    // A play step waits for its time.
    bool stepWaiting() const { return !delays.pending().isEmpty(); }

    ManualDelays delays;
    std::shared_ptr<AudioSyncViewModel> vm = std::make_shared<AudioSyncViewModel>();
};

}  // namespace audiosync_test

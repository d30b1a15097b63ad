// Uploads from the play list screen to displays that stop taking the file or die
// halfway: the busy overlay goes down and the failure shows, whatever the display did.
#include "play_list_support.h"

#include <QFileInfo>

using namespace playlist_test;

namespace {

TEST(PlayListUploadFailure, TheOverlayGoesDownAndTheFailureShows) {
    struct Case {
        const char* what;
        std::function<void(FakeUploadServer&)> fault;
    };
    constexpr qint64 size = 32LL << 20;
    const Case cases[] = {
        {"a display that never reads", [](FakeUploadServer& s) { s.stopReadingAfter(0); }},
        {"a slow reader killed at 47 %",
         [](FakeUploadServer& s) {
             s.readSlowly(64 * 1024, 1);
             s.dieAfter(size * 47 / 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlatform platform;
        loadKeyTable(screenKeys());
        ToastRecorder toasts;
        Clips clips;
        Screen s(QStringLiteral("Orvanta_KE51_0001"), {"firmware.bin,1M,1"});
        // The screen's display, with a stall time a test can wait for.
        DeviceLinkConfig config = DeviceLinkConfig::current();
        config.uploadStallMs = 300;
        DeviceLinkConfig::setCurrent(config);
        s.device = std::make_shared<HoloDevice>(s.display->host(), false, s.display->options().name, false, config);
        s.upload.keepData(false);
        c.fault(s.upload);
        s.open();
        const QString path = clips.bytes("firmware.bin", QByteArray(size, 'F'));
        platform.filePicker->answers.push_back({PickedFile{"firmware.bin", path, QFileInfo(path).size()}});
        s.tap("addButton");
        ASSERT_TRUE(waitUntil([] { return BusyOverlay::isShowing(); }));
        ASSERT_TRUE(waitUntil([&] { return toasts.has("uploadFail") && !BusyOverlay::isShowing(); }, 30000))
            << "toasts: " << toasts.messages().join(", ").toStdString()
            << (BusyOverlay::isShowing() ? ", the overlay is still up" : "");
        EXPECT_EQ(toasts.messages(), QStringList{"uploadFail"});
        EXPECT_FALSE(toasts.find("uploadFail")->success);
        EXPECT_EQ(s.upload.connectionCount(), 1);
    }
}

}  // namespace

/*
 * Runs App::main over fake platform services and hand-driven delays, then inspects what a start
 * leaves in GlobalConfig, the window options, the preferences and the data folders. The fixture's
 * start() carries one start-up through to the arrival of Home and hands back its root. State
 * passes between steps through GlobalConfig and the fake platform, so preferences or files a test
 * plants must be in place before start() is called. The test of a failing preference store calls
 * App::main itself, because start() expects Home to come.
 */
#include "common/mvvm/common_get_material_app.h"
#include "common/translation/string_extension.h"
#include "config/global_config.h"
#include "main.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/manual_delays.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <gtest/gtest.h>

using namespace testing_support;

class Startup : public ::testing::Test {
protected:
    // Starts the library; Home comes 500 ms after the translation table is loaded.
    CommonGetMaterialApp* start() {
        // Still null when App::main returns; the callback fills it only once the 500 ms delay has
        // been advanced.
        CommonGetMaterialApp* root = nullptr;
        // Marks where this start's requests begin. In a test that starts twice, the search would
        // otherwise find the first start's 500 ms request and stop waiting too early.
        const int asked = int(delays.asked().size());
        App::main([&](CommonGetMaterialApp* r) { root = r; });
        EXPECT_TRUE(waitUntil([&] { return homeDelayAsked(asked); }, 5000)) << "Home was never scheduled";
        EXPECT_TRUE(App::startupTrace().translationLoaded) << "Home waits for the table";
        // Splitting the wait into 499 and 1 pins the exact length: after 499 ms and a turn of the
        // event loop Home must still be absent, and one more millisecond releases it.
        delays.advance(499);
        turn();
        EXPECT_EQ(root, nullptr) << "Home came before its 500 ms";
        delays.advance(1);
        EXPECT_TRUE(waitUntil([&] { return root != nullptr; }, 5000));
        return root;
    }
    bool homeDelayAsked(int after) const {
        const auto& asked = delays.asked();
        // Both the length and the context must match, so a 500 ms delay asked for by some other
        // object is not taken for Home's.
        for (int i = after; i < asked.size(); ++i) {
            if (asked[i].ms == 500 && asked[i].context == QCoreApplication::instance()) return true;
        }
        return false;
    }
    FakePlatform platform;
    ManualDelays delays;
};

TEST_F(Startup, RunsInOrderAndStartsInSimplifiedChineseEveryTime) {
    platform.preferences->strings["language"] = "English";  // chosen in the previous run
    platform.preferences->strings["ffmpegPath"] = "/opt/ffmpeg";
    CommonGetMaterialApp* root = start();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(platform.preferences->strings["language"], "简体中文");
    EXPECT_EQ(GlobalConfig::currentLanguage, "简体中文");
    EXPECT_EQ(StringExtension::tr("cancel"), "取消");
    EXPECT_EQ(GlobalConfig::ffmpegPath, "/opt/ffmpeg");
    EXPECT_EQ(GlobalConfig::appSupportPath, platform.folders->applicationSupport());
    EXPECT_EQ(GlobalConfig::unionDataPath, GlobalConfig::appSupportPath + "/UnionData");
    EXPECT_EQ(GlobalConfig::serialPortTextPath, GlobalConfig::appSupportPath + "/SerialPortVideo/SerialPortText.txt");
    EXPECT_EQ(GlobalConfig::splashVideoPath, platform.folders->documents() + "/Orvanta.mp4");
    EXPECT_TRUE(QFile::exists(GlobalConfig::splashVideoPath));
    EXPECT_EQ(GlobalConfig::poweredByText, "Powered by Orvanta");
    EXPECT_FALSE(QDir(GlobalConfig::playListPath).exists()) << "no data folder is created at start";

    const App::StartupTrace& trace = App::startupTrace();
    ASSERT_TRUE(trace.translationLoaded);
    // Equal times are accepted, since both steps may fall within the same millisecond.
    EXPECT_GE(trace.homeStartedMs, trace.translationLoadedMs);
    EXPECT_EQ(platform.windowManager->window()->findChild<CommonGetMaterialApp*>(), root);
    EXPECT_EQ(GlobalConfig::rootContext.data(), root) << "Home sets the root context when it starts";
    EXPECT_GE(platform.windowManager->initializations, 1);
    ASSERT_FALSE(platform.windowManager->fullScreenRequests.empty());
    EXPECT_FALSE(platform.windowManager->fullScreenRequests.back());
}

TEST_F(Startup, WindowIsFixedToTheStoredSizeOrTheDefault) {
    start();
    WindowOptions o = platform.windowManager->options;
    EXPECT_EQ(o.size, QSize(1200, 1000));
    EXPECT_EQ(o.minimumSize, o.size);
    EXPECT_EQ(o.maximumSize, o.size);

    // The second start in the same process must read the preferences again instead of keeping the
    // 1200 x 1000 of the first.
    platform.preferences->ints["resolutionWidth"] = 1920;
    platform.preferences->ints["resolutionHeight"] = 1080;
    start();
    o = platform.windowManager->options;
    EXPECT_EQ(o.size, QSize(1920, 1080));
    EXPECT_EQ(o.minimumSize, QSize(1920, 1080));
    EXPECT_EQ(o.maximumSize, QSize(1920, 1080));
    EXPECT_TRUE(o.center);
    EXPECT_TRUE(o.titleBarHidden);
    EXPECT_FALSE(o.fullScreen);
    ASSERT_TRUE(waitUntil([&] { return platform.windowManager->shown; }));
    QWidget* w = platform.windowManager->window();
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the user cannot resize the window";
}

TEST_F(Startup, SeedsTheCorrectionPictureOnlyWhenMissing) {
    start();
    const QString path = GlobalConfig::screenCorrectPath + "/CorrectScreen.jpg";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }));
    EXPECT_GT(QFileInfo(path).size(), 1000);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Four bytes are far below the 1000 checked above, so a picture seeded over this file could
    // not be mistaken for it.
    f.write("mine");
    f.close();
    start();  // a seeding would have run before Home, which waits 500 ms
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "mine") << "an existing picture is never replaced";
}

// A write cut short by a kill leaves its temporary file beside the target: the next
// start removes it from every data folder, and the union screen never lists it.
TEST_F(Startup, RemovesTheWritersLeftoversFromTheDataFolders) {
    // The folder paths used below derive from the support path, so it is set before the start that
    // would otherwise set it.
    GlobalConfig::setAppSupportPath(platform.folders->applicationSupport());
    const QString layout = "1,1,0,Orvanta_KE51_h,127.0.0.2\nOrvanta_KE51_h,127.0.0.2,1,1\n";
    const QStringList kept = {GlobalConfig::unionDataPath + "/kill.txt", GlobalConfig::playListPath + "/Disp_01/a.txt",
                              GlobalConfig::netDevicePath + "/NetDeviceList.txt"};
    // Each leftover is a kept file's name plus a dot and six characters, while the kept names end
    // in a plain .txt.
    const QStringList leftovers = {GlobalConfig::unionDataPath + "/kill.txt.ACSRTL",
                                   GlobalConfig::playListPath + "/Disp_01/a.txt.Qw3rTy",
                                   GlobalConfig::netDevicePath + "/NetDeviceList.txt.zXcVbN"};
    for (const QString& path : kept + leftovers) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(layout.toUtf8());
    }
    start();
    for (const QString& path : leftovers) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString& path : kept) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST_F(Startup, StopsWhenThePreferenceStoreCannotOpen) {
    platform.preferences->openResult = false;
    LogCapture log;
    bool started = false;
    App::main([&](CommonGetMaterialApp*) { started = true; });
    EXPECT_TRUE(log.contains("start-up stopped: preference store")) << log.all().join("\n").toStdString();
    // With no delay requested, the turn of the event loop below has nothing that could bring Home.
    EXPECT_TRUE(delays.asked().isEmpty()) << "nothing was scheduled";
    EXPECT_EQ(platform.windowManager->initializations, 0);
    turn();
    EXPECT_FALSE(started);
}

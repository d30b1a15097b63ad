#include "main.h"

#include "common/mvvm/common_get_material_app.h"
#include "common/view/theme/theme.h"
#include "common/translation/translation_manager.h"
#include "common/utils/delay_scheduler.h"
#include "config/global_config.h"
#include "pages/home/home_page.h"
#include "platform/platform_registry.h"
#include "transcode/ffmpeg_program.h"
#include "utils/pc_sp_util.h"
#include "utils/screen_util.h"
#include "utils/sp_util_keys.h"
#include "utils/zyr_file_util.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QTimer>

namespace {
App::StartupTrace g_trace;
// Turns null by itself when the root is destroyed, so root() does not hand out a dangling pointer.
QPointer<CommonGetMaterialApp> g_root;
QElapsedTimer g_clock;

void stop(const char* step) { qWarning() << "start-up stopped:" << step; }
}  // namespace

namespace App {

const StartupTrace& startupTrace() { return g_trace; }
CommonGetMaterialApp* root() { return g_root; }

void main(std::function<void(CommonGetMaterialApp*)> onStarted, StartupOptions options) {
    g_trace = {};
    g_clock.start();
    // Dark from the window's first frame on, dialogs and scroll bars included.
    Theme::applyApplicationLook();

    if (!PcSpUtil::init()) return stop("preference store");

    if (const auto splash = ZyrFileUtil::saveAssetsFile("assets/videos/Orvanta.mp4")) {
        GlobalConfig::splashVideoPath = *splash;
    } else {
        return stop("splash video copy");
    }
    GlobalConfig::poweredByText = "Powered by Orvanta";
    GlobalConfig::logoImagePath = "assets/images/ic_orvanta_logo.png";

    // The interface starts in Simplified Chinese at every start.
    PcSpUtil::saveString(SpKeys::language, QStringLiteral("简体中文"));

    if (auto* media = Platform::get<MediaPlayerFactory>()) media->ensureInitialized();
    WindowManager* windowManager = Platform::get<WindowManager>();
    if (windowManager) windowManager->ensureInitialized();

    SpUtil::getInt(SpKeys::resolutionWidth, 1200, [=](int width) {
        SpUtil::getInt(SpKeys::resolutionHeight, 1000, [=](int height) {
            ScreenUtil::setWindowWidth(width);
            if (windowManager) {
                WindowOptions o;
                o.size = o.minimumSize = o.maximumSize = QSize(width, height);
                o.center = true;
                o.fullScreen = false;
                o.transparentBackground = true;
                o.skipTaskbar = false;
                o.titleBarHidden = true;
                windowManager->setFullScreen(false);
                windowManager->waitUntilReadyToShow(o, [] {});
            }

            StandardFolders* folders = Platform::get<StandardFolders>();
            if (!folders) return stop("application-support folder");
            GlobalConfig::setAppSupportPath(folders->applicationSupport());
            // What a write cut short by the end of the last run left beside its file.
            for (const QString& folder :
                 {GlobalConfig::unionDataPath, GlobalConfig::playListPath, GlobalConfig::netDevicePath}) {
                ZyrFileUtil::removeLeftoverTemporaries(folder);
            }
            GlobalConfig::ffmpegPath = FfmpegProgram::chosen();

            GlobalConfig::currentLanguage = PcSpUtil::getString(SpKeys::language, QStringLiteral("简体中文"));
            if (!TranslationManager::instance().loadCurrentLanguage()) return stop("translation table");
            g_trace.translationLoaded = true;
            g_trace.translationLoadedMs = g_clock.elapsed();

            // Seed the correction picture once; an existing one is never replaced.
            const QString correct = GlobalConfig::screenCorrectPath + GlobalConfig::pathSeparator + "CorrectScreen.jpg";
            if (!QFile::exists(correct)) {
                QTimer::singleShot(0, [] {
                    if (const auto bytes = ZyrFileUtil::readAsset("assets/images/CorrectScreen.jpg")) {
                        const auto written = ZyrFileUtil::copyFile(*bytes, "CorrectScreen.jpg", GlobalConfig::screenCorrectPath);
                        if (!written.ok) qWarning() << "correction picture:" << written.error;
                    }
                });
            }

            DelayScheduler::after(options.homeDelayMs, QCoreApplication::instance(), [=] {
                auto* home = new HomePage;
                auto* root = new CommonGetMaterialApp(home);
                g_root = root;
                if (windowManager) windowManager->setContent(root);
                g_trace.homeStartedMs = g_clock.elapsed();
                StatusBar::setStatusBarTransparent();
                if (onStarted) onStarted(root);
            });
        });
    });
}

}  // namespace App

/*
 * Brings up the preference store, the data folder, the ffmpeg path, the language table and then
 * the waits, in that order. A checked step that fails ends the start-up at once with its text, so
 * the later steps are not tried. The folders come from the platform registry, so the platform
 * components must be registered before run().
 */
#include "cli_startup.h"

#include "common/translation/translation_manager.h"
#include "config/global_config.h"
#include "device/device_link_config.h"
#include "device/device_manager.h"
#include "platform/core_plugin_registrant.h"
#include "platform/platform_registry.h"
#include "transcode/ffmpeg_program.h"
#include "utils/pc_sp_util.h"
#include "utils/sp_util_keys.h"

#include <algorithm>

namespace CliStartup {

namespace {
// A reply's wait covers the silence that ends it, so that silence comes on top.
void applyTimeout(int ms) {
    // Starts from the current settings, so the fields not set here keep their values. With 2000 ms
    // given and a receive gap of 300, connecting may take 2000 and a reply 2300.
    DeviceLinkConfig link = DeviceLinkConfig::current();
    link.connectTimeoutMs = ms;
    link.replyTimeoutMs = ms + link.maxReceiveGapMs;
    link.passwordReplyTimeoutMs = ms + link.maxReceiveGapMs;
    DeviceLinkConfig::setCurrent(link);
}

void configureDiscovery(std::optional<int> timeoutMs) {
    keepDiscoveryOnLoopbackWhenAsked();
    DiscoveryConfig discovery = DeviceManager::instance().discoveryConfig();
    if (timeoutMs) {
        discovery.ssdpWindowMs = *timeoutMs;
        // At most a quarter of the window, so several searches fit in it: 1000 ms gives 250 or
        // less. The floor of 1 keeps a window under 4 ms from giving an interval of 0.
        discovery.ssdpSendIntervalMs = std::max(1, std::min(discovery.ssdpSendIntervalMs, *timeoutMs / 4));
        discovery.probeConnectTimeoutMs = *timeoutMs;
        discovery.probeReplyWaitMs = *timeoutMs;
    }
    DeviceManager::instance().setDiscoveryConfig(discovery);
}
}  // namespace

std::optional<QString> run(std::optional<int> timeoutMs) {
    if (!PcSpUtil::init()) return QStringLiteral("the preference store could not be opened");
    StandardFolders* folders = Platform::get<StandardFolders>();
    if (!folders) return QStringLiteral("no data folders");
    GlobalConfig::setAppSupportPath(folders->applicationSupport());
    GlobalConfig::ffmpegPath = FfmpegProgram::chosen();

    GlobalConfig::currentLanguage = PcSpUtil::getString(SpKeys::language, QStringLiteral("简体中文"));
    if (!TranslationManager::instance().loadCurrentLanguage()) {
        return QStringLiteral("the translation table could not be read");
    }

    if (timeoutMs) applyTimeout(*timeoutMs);
    configureDiscovery(timeoutMs);
    return std::nullopt;
}

}  // namespace CliStartup

#include "fake_platform.h"

#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "config/global_config.h"
#include "utils/pc_sp_util.h"

namespace testing_support {

FakePlatform::FakePlatform() {
    auto& r = PlatformRegistry::instance();
    // Drops services left by an earlier owner before adding these.
    r.clear();
    r.add<PreferenceStore>("preferences", preferences);
    r.add<SecretStore>("secret_store", secrets);
    r.add<StandardFolders>("standard_folders", folders);
    r.add<WindowManager>("window_manager", windowManager);
    r.add<FilePicker>("file_picker", filePicker);
    r.add<WifiInformation>("network_info", wifi);
    r.add<WakeLock>("wake_lock", wakeLock);
    // Runs after the registrations, so the preference and folder services are already in place.
    PcSpUtil::init();
    GlobalConfig::setAppSupportPath(folders->applicationSupport());
}

FakePlatform::~FakePlatform() {
    Navigator::instance().setHost(nullptr);
    ViewModelRegistry::instance().clear();
    PlatformRegistry::instance().clear();
    GlobalConfig::rootContext = nullptr;
}

}  // namespace testing_support

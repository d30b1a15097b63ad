#include "cli_platform.h"

#include "secret_writes.h"

#include "platform/desktop_components.h"
#include "platform/keychain_secret_store.h"
#include "platform/platform_registry.h"
#include "platform/settings_preference_store.h"
#include "platform/system_components.h"

std::shared_ptr<SecretWrites> registerCliPlatform(PlatformRegistry& registry) {
    registry.add<WifiInformation>("network_info", std::make_shared<NetworkManagerWifiInformation>());
    registry.add<StandardFolders>("standard_folders", std::make_shared<DesktopStandardFolders>());
    const QString prefsFile = qEnvironmentVariableIsSet("ORVANTA_DATA_DIR")
                                  ? qEnvironmentVariable("ORVANTA_DATA_DIR") + "/preferences.ini"
                                  : QString();
    registry.add<PreferenceStore>("preferences", std::make_shared<SettingsPreferenceStore>(prefsFile));
    auto secrets = std::make_shared<SecretWrites>(std::make_shared<KeychainSecretStore>());
    registry.add<SecretStore>("secret_store", secrets);
    return secrets;
}

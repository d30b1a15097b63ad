/*
 * Registers the platform components that need no window and sets the application's identity. The
 * command-line program and the window share these names, so both reach the same stored data.
 */
#include "core_plugin_registrant.h"

#include "keychain_secret_store.h"
#include "settings_preference_store.h"
#include "standard_folders.h"
#include "system_components.h"

#include "config/global_config.h"
#include "device/device_manager.h"
#include "platform/platform_registry.h"

#include <QCoreApplication>

// A null `secrets` means the keychain store is created here; otherwise the given store is
// registered in its place.
void registerCoreComponents(PlatformRegistry& registry, std::shared_ptr<SecretStore> secrets) {
    registry.add<WifiInformation>("network_info", std::make_shared<NetworkManagerWifiInformation>());
    registry.add<StandardFolders>("standard_folders", std::make_shared<DesktopStandardFolders>());
    // With the variable set to /tmp/x, preferences go to /tmp/x/preferences.ini; unset, the store
    // gets an empty path.
    const QString prefsFile = qEnvironmentVariableIsSet("ORVANTA_DATA_DIR")
                                  ? qEnvironmentVariable("ORVANTA_DATA_DIR") + "/preferences.ini"
                                  : QString();
    registry.add<PreferenceStore>("preferences", std::make_shared<SettingsPreferenceStore>(prefsFile));
    // The secret store comes with the platform's own services; a caller may hand in one
    // that wraps it.
    registry.add<SecretStore>("secret_store", secrets ? std::move(secrets) : std::make_shared<KeychainSecretStore>());
}

// Changing the organization or application name would move where Qt looks for settings and data.
void configureCoreApplication() {
    QCoreApplication::setOrganizationName("Orvanta");
    QCoreApplication::setApplicationName("Orvanta");
    QCoreApplication::setApplicationVersion(GlobalConfig::appVersion);
}

void keepDiscoveryOnLoopbackWhenAsked() {
    if (!qEnvironmentVariableIsSet("ORVANTA_WIFI_IP")) return;
    // Changes a copy and sets it back, so the other discovery settings keep their values.
    DiscoveryConfig discovery = DeviceManager::instance().discoveryConfig();
    discovery.multicastInterface = QStringLiteral("lo");
    DeviceManager::instance().setDiscoveryConfig(discovery);
}

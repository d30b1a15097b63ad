/*
 * Fills the platform registry with the desktop implementations, each under a string name and its
 * interface type. The window manager and file picker receive the main window, so that window must
 * exist before the call, and MainWindow::setUp() passes itself. The entries are shared pointers,
 * and the location permission is the same object the window keeps.
 */
#include "generated_plugin_registrant.h"

#include "desktop_components.h"
#include "keychain_secret_store.h"
#include "mpv_media_player.h"
#include "settings_preference_store.h"
#include "system_components.h"

#include "platform/platform_registry.h"

#include <QMainWindow>

void registerGeneratedPlugins(PlatformRegistry& registry, QMainWindow* window,
                              std::shared_ptr<LocationPermission> locationPermission) {
    registry.add<MultiWindow>("multi_window", std::make_shared<DesktopMultiWindow>());
    registry.add<DeviceLocale>("device_locale", std::make_shared<DesktopDeviceLocale>());
    registry.add<SerialPortFactory>("serial_port", std::make_shared<LibSerialPortFactory>());
    // Registers a name without any component object; the later entry for sqlite does the same.
    registry.addRegistrarOnly("media_player_libs");
    registry.add<MediaPlayerFactory>("video_output", std::make_shared<MpvMediaPlayerFactory>());
    registry.add<WifiInformation>("network_info", std::make_shared<NetworkManagerWifiInformation>());
    registry.add<PackageInformation>("package_info", std::make_shared<DesktopPackageInformation>());
    registry.add<StandardFolders>("standard_folders", std::make_shared<DesktopStandardFolders>());
    registry.add<ScreenBrightness>("screen_brightness", std::make_shared<DesktopScreenBrightness>());
    registry.add<ScreenInformation>("screen_info", std::make_shared<DesktopScreenInformation>());
    // With the variable set to /tmp/run, preferences go to /tmp/run/preferences.ini, beside the
    // support and documents folders that DesktopStandardFolders derives from the same variable.
    const QString prefsFile = qEnvironmentVariableIsSet("ORVANTA_DATA_DIR")
                                  ? qEnvironmentVariable("ORVANTA_DATA_DIR") + "/preferences.ini"
                                  : QString();
    registry.add<PreferenceStore>("preferences", std::make_shared<SettingsPreferenceStore>(prefsFile));
    registry.addRegistrarOnly("sqlite");
    registry.add<WakeLock>("wake_lock", std::make_shared<ScreenSaverWakeLock>());
    registry.add<WindowManager>("window_manager", std::make_shared<DesktopWindowManager>(window));
    // The secret store and the file dialog come with the platform's own services.
    registry.add<SecretStore>("secret_store", std::make_shared<KeychainSecretStore>());
    registry.add<FilePicker>("file_picker", std::make_shared<DesktopFilePicker>(window));
    // The parameter is moved because this is its last use, which saves one reference count change.
    registry.add<LocationPermission>("location", std::move(locationPermission));
}

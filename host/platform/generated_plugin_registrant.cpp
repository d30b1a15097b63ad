/*
 * Fills the registry for the windowed program: the core components first, then one entry after
 * another under a fixed name. Components are built here and shared with the registry, except the
 * location permission, which the caller supplies. The order of the calls is the registration
 * order, so a new entry's place matters.
 */
#include "generated_plugin_registrant.h"

#include "core_plugin_registrant.h"
#include "desktop_components.h"
#include "mpv_media_player.h"
#include "system_components.h"

#include "platform/platform_registry.h"

#include <QMainWindow>

void registerGeneratedPlugins(PlatformRegistry& registry, QMainWindow* window,
                              std::shared_ptr<LocationPermission> locationPermission) {
    // No secret store is passed, so the default null pointer goes to the core registration.
    registerCoreComponents(registry);
    registry.add<MultiWindow>("multi_window", std::make_shared<DesktopMultiWindow>());
    registry.add<DeviceLocale>("device_locale", std::make_shared<DesktopDeviceLocale>());
    registry.add<SerialPortFactory>("serial_port", std::make_shared<LibSerialPortFactory>());
    // Takes a place in the order under this name without handing over a component.
    registry.addRegistrarOnly("media_player_libs");
    // Adding the factory does not open libmpv; that waits until a player is first asked for.
    registry.add<MediaPlayerFactory>("video_output", std::make_shared<MpvMediaPlayerFactory>());
    registry.add<PackageInformation>("package_info", std::make_shared<DesktopPackageInformation>());
    registry.add<ScreenBrightness>("screen_brightness", std::make_shared<DesktopScreenBrightness>());
    registry.add<ScreenInformation>("screen_info", std::make_shared<DesktopScreenInformation>());
    registry.addRegistrarOnly("sqlite");
    registry.add<WakeLock>("wake_lock", std::make_shared<ScreenSaverWakeLock>());
    registry.add<WindowManager>("window_manager", std::make_shared<DesktopWindowManager>(window));
    // The file dialog comes with the platform's own services.
    registry.add<FilePicker>("file_picker", std::make_shared<DesktopFilePicker>(window));
    registry.add<LocationPermission>("location", std::move(locationPermission));
}

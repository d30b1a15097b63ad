/*
 * Asks the platform for the Wi-Fi address, giving an empty string without a provider.
 */
#include "device/discovery/discovery_config.h"

#include "platform/platform_registry.h"

QString DiscoveryConfig::platformWifiIPv4() {
    auto* wifi = Platform::get<WifiInformation>();
    return wifi ? wifi->wifiIPv4() : QString();
}

#pragma once

#include <memory>

class PlatformRegistry;
class SecretStore;

// Registers the components a program without a window needs (the Wi-Fi information, the
// standard folders, the preferences, the secret store), in the program's fixed order.
// The window's registrant starts with them.
void registerCoreComponents(PlatformRegistry& registry, std::shared_ptr<SecretStore> secrets = nullptr);

// The program's names (where its preferences and data folders live) and version, the same
// for the window and for a program without one.
void configureCoreApplication();

// A run against displays on loopback (ORVANTA_WIFI_IP set): SSDP stays on lo.
void keepDiscoveryOnLoopbackWhenAsked();

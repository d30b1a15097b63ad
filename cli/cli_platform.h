#pragma once

class PlatformRegistry;

// The platform components the commands use, the window's own: the preference store,
// the secret store, the standard folders and the Wi-Fi information.
void registerCliPlatform(PlatformRegistry& registry);

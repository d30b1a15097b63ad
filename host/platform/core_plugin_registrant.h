#pragma once

class PlatformRegistry;

// Registers the components a program without a window needs (the Wi-Fi information, the
// standard folders, the preferences, the secret store), in the program's fixed order.
// The window's registrant starts with them.
void registerCoreComponents(PlatformRegistry& registry);

#pragma once

#include <memory>

class PlatformRegistry;
class SecretWrites;

// The platform components the commands use, the window's own: the preference store,
// the secret store, the standard folders and the Wi-Fi information. Answers the secret
// store as registered, with its writes counted.
std::shared_ptr<SecretWrites> registerCliPlatform(PlatformRegistry& registry);

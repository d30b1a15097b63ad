/*
 * Wraps a keychain-backed secret store in a SecretWrites, registers it with the core components
 * and returns that same object.
 */
#include "cli_platform.h"

#include "secret_writes.h"

#include "platform/core_plugin_registrant.h"
#include "platform/keychain_secret_store.h"
#include "platform/platform_registry.h"

std::shared_ptr<SecretWrites> registerCliPlatform(PlatformRegistry& registry) {
    auto secrets = std::make_shared<SecretWrites>(std::make_shared<KeychainSecretStore>());
    registerCoreComponents(registry, secrets);
    return secrets;
}

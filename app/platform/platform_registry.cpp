/*
 * Holds the single process-wide registry, built on the first instance() call.
 */
#include "platform/platform_registry.h"

PlatformRegistry& PlatformRegistry::instance() {
    static PlatformRegistry registry;
    return registry;
}

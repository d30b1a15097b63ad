#pragma once
#include "platform/platform_components.h"

#include <memory>

class PlatformRegistry;
class QMainWindow;

// Registers every platform component, in the program's fixed order: the core ones
// (registerCoreComponents) first, then the window's.
void registerGeneratedPlugins(PlatformRegistry& registry, QMainWindow* window,
                              std::shared_ptr<LocationPermission> locationPermission);

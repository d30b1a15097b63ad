#pragma once
#include "platform/platform_components.h"

#include <memory>

// The platform's location permission; on Linux there is nothing to ask.
std::shared_ptr<LocationPermission> createLocationPermission();

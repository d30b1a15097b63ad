/*
 * Defines the logging category that the display search writes to.
 */
#include "device/discovery/discovery_log.h"

Q_LOGGING_CATEGORY(lcDiscovery, "orvanta.discovery")

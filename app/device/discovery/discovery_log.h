#pragma once
#include <QLoggingCategory>

// Log lines of the display search (what was left out and why).
Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)

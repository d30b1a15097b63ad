#pragma once
#include <QString>

// Checks applied to everything a display reports during a search.
namespace DiscoveryRules {
// Dotted-quad IPv4 text: four decimal parts 0..255, no leading zeros, nothing around it.
bool isIPv4(const QString& text);
// A display name that may be listed and written to the known-devices file: not empty,
// no ",", no line breaks, no control characters.
bool isAcceptableName(const QString& name);
}

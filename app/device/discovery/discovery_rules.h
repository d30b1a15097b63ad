#pragma once
#include <QString>

// The address check applied to what displays report during a search.
namespace DiscoveryRules {
// Dotted-quad IPv4 text: four decimal parts 0..255, no leading zeros, nothing around it.
bool isIPv4(const QString& text);
}

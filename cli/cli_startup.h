#pragma once
#include <QString>
#include <optional>

// The library's start-up without a window: preferences, data folders, the language
// and its translation table, the search on loopback when the Wi-Fi address is given,
// the waits of --timeout. What the window's start-up does for its screens (the splash
// copy, the window, Home) is left out, and nothing is written to the preferences.
namespace CliStartup {
// Empty when everything is ready, else what is missing.
std::optional<QString> run(std::optional<int> timeoutMs);
}  // namespace CliStartup

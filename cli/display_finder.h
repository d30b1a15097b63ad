#pragma once
#include "model/device_info.h"

#include <QList>
#include <functional>
#include <optional>

// Finds displays the way the connect screen does, and a display by its name.
namespace DisplayFinder {
// The network search of the connect screen; what it found is remembered in the known
// displays as the screen does. Answers once, later.
void search(std::function<void(const QList<DeviceInfo>& found)> done);

// The display called `name`: at the address kept for it in the known displays (the
// one the program trusts for that name), else at the address a search finds it at;
// none when neither knows it. Answers once, later.
void find(const QString& name, std::function<void(std::optional<DeviceInfo> display)> done);
}  // namespace DisplayFinder

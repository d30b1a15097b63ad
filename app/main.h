#pragma once
#include <QElapsedTimer>
#include <functional>

class CommonGetMaterialApp;

namespace App {

// Moments of the start-up, in ms since it began (-1 until reached).
struct StartupTrace {
    qint64 translationLoadedMs = -1;
    qint64 homeStartedMs = -1;
    bool translationLoaded = false;
};

struct StartupOptions {
    int homeDelayMs = 500;
};

// The library's entry point: runs once, after the host has registered its
// platform components. `onStarted` runs when Home is the application's root.
void main(std::function<void(CommonGetMaterialApp*)> onStarted = {}, StartupOptions options = {});

const StartupTrace& startupTrace();
CommonGetMaterialApp* root();

}  // namespace App

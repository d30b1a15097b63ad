/*
 * Starts the window program: arguments first, then the window and its platform components, then
 * the library and the event loop. Text requests take a branch with a QCoreApplication, since
 * QApplication needs a window system.
 */
#include "command_line.h"
#include "main.h"
#include "main_window.h"
#include "platform/core_plugin_registrant.h"
#include "platform/location_permission.h"
#include "platform/process_hardening.h"
#include "platform/platform_registry.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    ProcessHardening::apply();
    if (CommandLine::asksForTextOnly(argc, argv)) {
        // Answered in a terminal without a display too.
        QCoreApplication app(argc, argv);
        // Must precede the read, because --version prints the name and version set here.
        MainWindow::configureApplication();
        CommandLine::read(app);
    }
    QApplication app(argc, argv);
    MainWindow::configureApplication();
    // Read before the window is made, so a bad option ends the process without one.
    const CommandLine commandLine = CommandLine::read(app);

    MainWindow window(createLocationPermission());
    window.setUp();
    keepDiscoveryOnLoopbackWhenAsked();
    std::function<void(CommonGetMaterialApp*)> onStarted;
    if (commandLine.quitAfterStart) {
        onStarted = [](CommonGetMaterialApp*) {
            std::puts("Home shown");
            std::fflush(stdout);
            QCoreApplication::quit();
        };
    }
    App::main(onStarted);
    const int exitCode = app.exec();
    // The platform components go while the application and its D-Bus connections still live.
    PlatformRegistry::instance().clear();
    return exitCode;
}

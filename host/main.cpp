#include "device/device_manager.h"
#include "main.h"
#include "main_window.h"
#include "platform/location_permission.h"
#include "platform/process_hardening.h"

#include <QApplication>

int main(int argc, char** argv) {
    ProcessHardening::apply();
    QApplication app(argc, argv);
    MainWindow::configureApplication();

    MainWindow window(createLocationPermission());
    window.setUp();
    if (qEnvironmentVariableIsSet("ORVANTA_WIFI_IP")) {
        // A run against displays on loopback: SSDP stays on lo (or is not sent at all).
        DiscoveryConfig discovery = DeviceManager::instance().discoveryConfig();
        discovery.multicastInterface = QStringLiteral("lo");
        DeviceManager::instance().setDiscoveryConfig(discovery);
    }
    App::main();
    return app.exec();
}

#include "main_window.h"

#include "platform/core_plugin_registrant.h"
#include "platform/generated_plugin_registrant.h"
#include "platform/platform_registry.h"

#include <QApplication>

MainWindow::MainWindow(std::shared_ptr<LocationPermission> locationManager, QWidget* parent)
    : QMainWindow(parent), _locationManager(std::move(locationManager)) {
    setWindowTitle(QString());
    resize(800, 600);
}

void MainWindow::configureApplication() {
    configureCoreApplication();
    // Ties the window to the installed desktop entry (its icon and name on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orvanta.Orvanta"));
    QApplication::setQuitOnLastWindowClosed(true);
}

void MainWindow::setUp() {
    // The content host: the library installs its root here once it has started.
    auto* host = new QWidget;
    host->setObjectName("contentHost");
    const QRect frame = geometry();
    setCentralWidget(host);
    // The geometry saved above is put back, so installing the central widget cannot leave the
    // window with another size or position.
    setGeometry(frame);
    registerGeneratedPlugins(PlatformRegistry::instance(), this, _locationManager);
    if (_locationManager && _locationManager->servicesEnabled()) _locationManager->requestAlways();
}

void MainWindow::locationManagerDidChangeAuthorization() {
    // Asks again only while the user has not decided; a settled answer is left alone.
    if (_locationManager && _locationManager->status() == LocationPermission::Status::notDetermined)
        _locationManager->requestWhenInUse();
}

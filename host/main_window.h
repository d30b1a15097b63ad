#pragma once
#include "platform/platform_components.h"

#include <QMainWindow>
#include <memory>

// The single window. At set-up it installs the content host, registers the
// platform components and asks for the location permission that reading the
// Wi-Fi name needs.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(std::shared_ptr<LocationPermission> locationManager, QWidget* parent = nullptr);
    // The program's names (where its preferences live) and quitting with the last window.
    static void configureApplication();
    void setUp();
    // Reacts to a change of the location authorisation.
    void locationManagerDidChangeAuthorization();
    LocationPermission* locationManager() const { return _locationManager.get(); }

private:
    std::shared_ptr<LocationPermission> _locationManager;
};

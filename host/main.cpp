#include "main.h"
#include "main_window.h"
#include "platform/location_permission.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Orvanta");
    QApplication::setApplicationName("Orvanta");
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window(createLocationPermission());
    window.setUp();
    App::main();
    return app.exec();
}

// The real program as host/main.cpp starts it, reporting the first paint in its window
// and the first paint of Home, then ending. bench/startup runs it.
#include "main.h"
#include "main_window.h"
#include "platform/location_permission.h"
#include "startup_report.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
// Filters the whole application's events rather than one widget's. Each flag lets its moment be
// reported once, on the first matching paint.
class Moments : public QObject {
public:
    Moments(QWidget* window, const QElapsedTimer& clock) : _window(window), _clock(clock) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter also sees objects that are not widgets, so the type check has to come before
        // the static_cast.
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A paint of any widget inside the window counts, not just of the window itself.
        if (!_windowPainted && widget->window() == _window) {
            _windowPainted = true;
            reportMoment("window", _clock);
        }
        if (!_homePainted && widget->objectName() == QLatin1String("homeRoot")) {
            _homePainted = true;
            reportMoment("home", _clock);
            // The filter runs before the widget handles its paint; the zero timer puts the quit
            // off until control is back in the event loop.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget* _window;
    // Held by reference, so the clock must outlive this object; main declares it first.
    const QElapsedTimer& _clock;
    bool _windowPainted = false;
    bool _homePainted = false;
};
}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    MainWindow::configureApplication();
    MainWindow window(createLocationPermission());
    Moments moments(&window, clock);
    // Installed before setUp and App::main, so a paint they cause is seen too.
    app.installEventFilter(&moments);
    window.setUp();
    App::main();
    return app.exec();
}

// The baseline of bench/startup: a bare Qt window of the program's size, built with
// the project; it reports its first paint and ends.
#include "startup_report.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class BareWindow : public QWidget {
public:
    explicit BareWindow(const QElapsedTimer& clock) : _clock(clock) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (_reported) return;
        _reported = true;
        reportMoment("window", _clock);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    const QElapsedTimer& _clock;
    bool _reported = false;
};
}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    BareWindow window(clock);
    window.resize(1200, 1000);
    window.show();
    return app.exec();
}

#pragma once
// What the benchmarks that drive the real program share: waiting on its event loop,
// a fake-display process on loopback, the connection to it and Home's right pane.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/listen_widget.h"
#include "common/mvvm/view_model_registry.h"
#include "device/holo_device.h"
#include "mvvm/common_model.h"
#include "pages/home/home_view_model.h"
#include "offscreen_program.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/prctl.h>

#ifndef ORVANTA_FAKE_DISPLAY
#define ORVANTA_FAKE_DISPLAY "fake-display"
#endif

namespace bench {

// The name failures are reported under; set it first thing in main().
inline const char*& programName() {
    static const char* name = "bench";
    return name;
}

[[noreturn]] inline void giveUp(const QString& why) {
    std::fprintf(stderr, "%s: %s\n", programName(), qPrintable(why));
    std::fflush(stderr);
    std::_Exit(2);
}

// Before the application object: the report name, the run's data in `work` and the
// offscreen platform, and the computer's Wi-Fi named as `displayName` (nothing asks
// NetworkManager).
inline void prepareProgram(const char* name, const QTemporaryDir& work, const QString& displayName) {
    programName() = name;
    if (!work.isValid()) giveUp("no temporary folder");
    useOffscreenProgramEnvironment(work.path());
    qputenv("ORVANTA_WIFI_NAME", displayName.toUtf8());
}

// Runs the event loop (deferred deletes included) until `done` holds.
inline void waitFor(const std::function<bool()>& done, int timeoutMs, const QString& what) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) giveUp(QStringLiteral("timed out waiting for %1").arg(what));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(500);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A fake-display process named `name` on `address` with `extraArguments`, started and
// listening; it ends with this process.
inline std::unique_ptr<QProcess> startFakeDisplay(const QString& name, const QString& address,
                                                  const QStringList& extraArguments = {}) {
    auto display = std::make_unique<QProcess>();
    display->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    display->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    display->start(QStringLiteral(ORVANTA_FAKE_DISPLAY), QStringList{"--name", name, "--address", address} + extraArguments);
    QByteArray out;
    waitFor([&] {
        out += display->readAllStandardOutput();
        return out.contains(address.toUtf8()) || display->state() == QProcess::NotRunning;
    }, 10000, "the fake display to start");
    if (display->state() == QProcess::NotRunning) giveUp("the fake display did not start");
    QProcess* p = display.get();
    QObject::connect(p, &QProcess::readyReadStandardOutput, p, [p] { p->readAllStandardOutput(); });
    return display;
}

inline void stopFakeDisplay(QProcess& display) {
    display.kill();
    display.waitForFinished(5000);
}

inline std::shared_ptr<HomeViewModel> home() { return findViewModel<HomeViewModel>(); }

// Connects to the display `name` on `address` the way the connect screen does for a
// hot spot, and makes it Home's display.
inline std::shared_ptr<HoloDevice> connectDisplay(const QString& address, const QString& name) {
    auto display = std::make_shared<HoloDevice>(address, false, name);
    int code = -1;
    CommonModel().connectDevice([&code](int c) { code = c; }, display);
    waitFor([&] { return code >= 0; }, 15000, QStringLiteral("the connection to %1").arg(address));
    if (code != HoloDevice::connected) giveUp(QStringLiteral("no connection to %1 (code %2)").arg(address).arg(code));
    home()->setDevice(display);
    return display;
}

// Home's display has nothing pending or waiting.
inline bool deviceIdle() {
    const auto d = home()->device;
    return !d || (d->pendingCommands().isEmpty() && d->waitingRequests() == 0);
}

// The page in Home's right pane.
inline QWidget* pane(QWidget* root) {
    auto* listener = root->findChild<ListenWidget*>(QStringLiteral("homeRightPane"));
    return listener ? listener->child() : nullptr;
}

}  // namespace bench

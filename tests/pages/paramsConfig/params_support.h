#pragma once
// The parameter view model on a fake display over loopback sockets, with a window
// for its dialogs and every toast recorded.

#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "fake_display.h"
#include "pages/page_test_support.h"
#include "pages/paramsConfig/params_config_view_model.h"
#include "support/event_loop.h"
#include "support/fake_devices.h"
#include "support/fake_platform.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace params_test {

using namespace testing_support;
using VM = ParamsConfigViewModel;

// Every key the view model shows; the table gives each key as its text.
inline const QStringList& keys() {
    static const QStringList k = {
        "settingFailed", "settingSuccess", "configReadFail", "maskConfigReadFail", "bluetoothListReadFailed",
        "wifiNameNotEmpty", "passwordNotEmpty", "wifiOrPasswordNotBlank", "illegalParm", "tip",
        "closeHotspotTip", "closeHotspotFail", "openHotspotTip", "openHotspotFail", "open4gFail", "close4gTip",
        "close4gFail", "notCanClose4G", "modifyHotspotPassword", "hotspotPasswordNotSent", "plzInput8Password",
        "selectDeviceConnect", "rebootDevice", "rebootDeviceSure", "rebootSuccess", "rebootFail", "cancel", "sure",
        "noMask", "topLevelMask", "bottomLevelMask", "bottomLevelMixedMask", "normal", "lowSpeed", "highSpeed"};
    return k;
}

// Display names and what they make of the screen.
inline const QString mobileAndroidName = QStringLiteral("Orvanta_kj1_0001");  // Android-based, 4G
inline const QString mobileName = QStringLiteral("Orvanta_4G_0001");          // 4G only

// A fake display called `name` on loopback ports of its own, `prepare` applied to its state.
inline std::unique_ptr<fake::FakeDisplay> startDisplay(const QString& name,
                                                       const std::function<void(fake::FakeDisplayState&)>& prepare = {}) {
    auto display = startFake(name);
    if (prepare) prepare(display->state());
    return display;
}

// Points the device link at `display` and hands back the display's connection object.
// A refused request is one the display never answers; it fails after `replyTimeoutMs`.
// The silence that ends a reply stays well below it, also once widened by failures.
inline std::shared_ptr<HoloDevice> linkTo(const fake::FakeDisplay& display, const QString& name, int replyTimeoutMs) {
    DeviceLinkConfig config = configFor(display);
    config.replyTimeoutMs = replyTimeoutMs;
    config.requestGapMs = 20;
    config.receiveGapMs = config.minReceiveGapMs = 60;
    config.receiveGapStepMs = config.failureGapWidenMs = 40;
    config.maxReceiveGapMs = 300;
    config.clock = [] { return QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0)); };
    DeviceLinkConfig::setCurrent(config);
    return std::make_shared<HoloDevice>(display.host(), false, name);
}

// One display and the view model bound to it.
class Bench {
public:
    static inline const QString plainName = QStringLiteral("Orvanta_KE51_0001");
    static inline const QString androidName = QStringLiteral("Orvanta_KB21_0001");
    static constexpr int replyTimeoutMs = 800;

    explicit Bench(const QString& name = androidName, const std::function<void(fake::FakeDisplayState&)>& prepare = {}) {
        loadKeyTable(keys());
        display = startDisplay(name, prepare);
        device = linkTo(*display, name, replyTimeoutMs);

        window.resize(1200, 1000);
        window.show();
        Navigator::instance().setHost(&window);
        vm = std::make_shared<VM>();
    }
    ~Bench() {
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
        Navigator::instance().setHost(nullptr);
        vm.reset();
        DeviceManager::instance().releaseAllDevice();
        turn();
        DeviceLinkConfig::resetCurrent();
        ViewModelRegistry::instance().clear();
    }

    // Binds the display and waits for the first refresh, the Bluetooth list included.
    bool open() {
        vm->setDevice(device);
        return settle() && !vm->isRefreshingDevice.value();
    }
    bool refresh() {
        vm->refreshData();
        return settle() && !vm->isRefreshingDevice.value();
    }
    // Waits until the display's connection is up with nothing pending or waiting.
    bool settle(int ms = 10000) {
        return waitUntil([&] {
            turn();
            return device->isConnected && device->pendingCommands().isEmpty() && device->waitingRequests() == 0;
        }, ms);
    }
    // No request of this display is pending or waiting.
    bool idle() const { return device->pendingCommands().isEmpty() && device->waitingRequests() == 0; }
    // What a refresh reads. Requests go out in the order asked, so a refresh after an
    // action shows everything the action sent before these.
    QList<quint8> readCodes() const {
        return device->isAndroidDevice() ? QList<quint8>{0x0A, 0x2E, 0x2F} : QList<quint8>{0x0A, 0x2E};
    }
    int mark() const { return int(display->frames().size()); }
    QList<fake::ReceivedFrame> framesFrom(int from) const { return display->frames().mid(from); }
    QList<quint8> codesFrom(int from) const {
        QList<quint8> out;
        for (const auto& f : framesFrom(from)) out.append(f.code);
        return out;
    }
    // Data of the frames with `code` from `from` on.
    QList<int> dataFrom(int from, quint8 code) const {
        QList<int> out;
        for (const auto& f : framesFrom(from)) {
            if (f.code == code) out.append(f.data);
        }
        return out;
    }

    // The dialog on top, its message and its buttons.
    QWidget* dialog() const { return Navigator::instance().topDialog(); }
    QString dialogText(const char* name) const {
        QWidget* d = dialog();
        auto* label = d ? d->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QString();
    }
    QPushButton* dialogButton(const char* name) const {
        QWidget* d = dialog();
        return d ? d->findChild<QPushButton*>(name) : nullptr;
    }
    void press(const char* name) {
        QPushButton* b = dialogButton(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
        turn();
    }
    // 's' presses "sure", 'c' "cancel", anything else clicks beside the dialog.
    void answer(char how) {
        if (how == 's') press("sureButton");
        else if (how == 'c') press("cancelButton");
        else clickOutside();
    }
    // A click on the dimmed barrier beside the dialog.
    void clickOutside() {
        QWidget* d = dialog();
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        turn();
    }

    FakePlatform platform;
    ToastRecorder toasts;
    std::unique_ptr<fake::FakeDisplay> display;
    std::shared_ptr<HoloDevice> device;
    QWidget window;
    std::shared_ptr<VM> vm;
};

}  // namespace params_test

/*
 * Gives a union test a window, fake displays on loopback and direct access to the layouts folder.
 * SetUp points the navigator and the global config at the window and shortens the link timeouts.
 * Each added display then stores its password and command port, so that the view model under test
 * can find it and log in. Tests seed or read layout files through the path helpers and judge the
 * outcome by view model entries and recorded toasts. TearDown undoes the global state, because the
 * navigator, device manager and config are shared by the whole process.
 */
#pragma once
// The union screens against fake displays on loopback: the layouts folder of a
// throw-away application-support folder, a navigator host for the dialogs, and the
// toasts by key.
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "config/global_config.h"
#include "device/device_link_config.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "fake_discovery/probe_server.h"
#include "fake_display.h"
#include "mvvm/known_displays.h"
#include "pages/page_test_support.h"
#include "pages/union/union_editor_view_model.h"
#include "pages/union/union_view_model.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "tasks/union_layout_file.h"
#include "utils/pc_sp_util.h"
#include "utils/zyr_file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <deque>

namespace union_test {
using namespace testing_support;

// Tests compare toasts and labels with these keys rather than with translated text, so a new
// message that a test expects has to be listed here or in that test's own list.
inline const QStringList& unionKeys() {
    static const QStringList keys = {
        "configReadFail", "startDeviceFail", "deleteFileTip1", "delete", "cancel", "sure", "updateSuccess",
        "noDeviceFound", "saveFail", "illegalParm", "rowColumnTip", "inputScName", "scNameIllegal",
        "completeScInfo", "scDeviceIllegal", "plzSelectHost", "asc", "save", "scName", "row", "column",
        "height", "searchDevice1", "add", "edit", "editUnionScreen"};
    return keys;
}

inline DeviceInfo display(const QString& name, const QString& ip) {
    DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(name);
    d.ip = ip;
    return d;
}

// One fake display on its own loopback address, logging in with a stored password.
struct LoopDisplay {
    // Null until addDisplay fills it, and name() reads through it without a check. addDisplay
    // leaves `probe` empty.
    std::unique_ptr<fake::FakeDisplay> display;
    std::unique_ptr<FakeProbeServer> probe;
    QString name() const { return display->options().name; }
};

class UnionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        loadKeyTable(unionKeys());
        host = new QWidget;
        host->resize(1200, 1000);
        host->show();
        Navigator::instance().setHost(host);
        GlobalConfig::rootContext = host;
        GlobalConfig::netDeviceList.clear();
        // Short limits keep a test with a silent or refusing display from waiting long: 1.5 s for
        // each kind of wait.
        link.replyTimeoutMs = 1500;
        link.passwordReplyTimeoutMs = 1500;
        link.connectTimeoutMs = 1500;
        DeviceLinkConfig::setCurrent(link);
    }
    // Order matters: dialogs close while their host still exists, devices are released while the
    // fake displays still run, and the turn lets queued work finish before the link config and the
    // host go.
    void TearDown() override {
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
        DeviceManager::instance().releaseAllDevice();
        turn();
        DeviceLinkConfig::resetCurrent();
        GlobalConfig::netDeviceList.clear();
        delete host;
        turn();
    }

    QString folder() const { return GlobalConfig::unionDataPath; }
    QString pathOf(const QString& fileName) const { return folder() + "/" + fileName; }
    // The name may contain a subfolder, since the parent path is created first. A failed ASSERT
    // leaves just this helper, not the calling test.
    void writeFile(const QString& fileName, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(pathOf(fileName)).absolutePath()));
        QFile f(pathOf(fileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array; use exists() to tell them apart.
    QByteArray readFile(const QString& fileName) const {
        QFile f(pathOf(fileName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& fileName) const { return QFile::exists(pathOf(fileName)); }

    LoopDisplay& addDisplay(const QString& name, const QString& address, int runStatus = 1) {
        fake::FakeDisplayOptions options;
        options.name = name;
        options.address = QHostAddress(address);
        options.ports = fake::FakeDisplayPorts::ephemeral();
        options.password = "12345678";
        LoopDisplay d;
        d.display = std::make_unique<fake::FakeDisplay>(options);
        EXPECT_TRUE(d.display->start()) << d.display->errorString().toStdString();
        d.display->state().runStatus = runStatus;
        platform.secrets->values[PcSpUtil::displayPasswordKey(name, address)] = "12345678";
        // The port is ephemeral and known only after start(). `link` gathers the ports of all
        // displays added so far, so publishing it again keeps the earlier ones.
        link.setPort(address, DeviceLinkKind::command, d.display->commandPort());
        DeviceLinkConfig::setCurrent(link);
        displays.push_back(std::move(d));
        return displays.back();
    }

    // The view model, registered like the page registers it.
    std::shared_ptr<UnionViewModel> makeViewModel() {
        auto vm = std::make_shared<UnionViewModel>();
        ViewModelRegistry::instance().put(std::type_index(typeid(UnionViewModel)), vm);
        return vm;
    }

    // The view model's list entry named `name`.
    static std::optional<UnionDataModel> listed(const UnionViewModel& vm, const QString& name) {
        for (const UnionDataModel& l : vm.unionDataList.value())
            if (l.name == name) return l;
        return std::nullopt;
    }

    // Both the key and the kind must match: with the default, a success toast of the same key does
    // not count.
    bool toasted(const QString& key, bool success = false) const {
        for (const auto& t : toastLog.list)
            if (t.message == key && t.success == success) return true;
        return false;
    }

    FakePlatform platform;
    ToastRecorder toastLog;
    QWidget* host = nullptr;
    DeviceLinkConfig link;
    std::deque<LoopDisplay> displays;  // references stay valid as displays are added
};

}  // namespace union_test

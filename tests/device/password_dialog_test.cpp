/*
 * Drives the password dialog that connecting to a display opens when no password is stored for it.
 * Each test starts with the dialog open and then enters text, cancels or goes back, and checks
 * which code reaches the connect callback. The navigator, the view model registry and the toast
 * observer are shared by the whole process, so the fixture sets the first two before it connects
 * and clears the observer afterwards.
 */
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "device_test_support.h"
#include "pages/home/home_view_model.h"
#include "support/fake_platform.h"
#include "utils/pc_sp_util.h"
#include "utils/toast_util.h"

#include <QLineEdit>
#include <QPushButton>

using namespace device_test;
using testing_support::waitUntil;

namespace {

const QString kName = QStringLiteral("Orvanta_KE51_0009");
const QString kSecret = QStringLiteral("24681357");

// The built-in password dialog over the Home screen.
class PasswordDialog : public ::testing::Test {
protected:
    // The host and the home view model must be in place before connecting, since the dialog opens
    // over them. It appears some time after connectDevice() returns, so it is awaited.
    void SetUp() override {
        host.resize(800, 600);
        host.show();
        Navigator::instance().setHost(&host);
        ViewModelRegistry::instance().put(std::type_index(typeid(HomeViewModel)), home);
        display = startFake(kName, kSecret);
        device = std::make_shared<HoloDevice>(display->host(), true, kName, false, configFor(*display));
        device->connectDevice([this](int code) { codes.push_back(code); });
        ASSERT_TRUE(waitUntil([] { return Navigator::instance().dialogCount() == 1; }));
        dialog = Navigator::instance().topDialog();
        ASSERT_TRUE(dialog);
        entry = dialog->findChild<QLineEdit*>(QStringLiteral("passwordEntry"));
        sure = dialog->findChild<QPushButton*>(QStringLiteral("sureButton"));
        cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        ASSERT_TRUE(entry && sure && cancel);
    }
    // The observer set by a test refers to a local list of that test and must not stay set once
    // the list is gone.
    void TearDown() override { ToastUtil::setObserver({}); }

    testing_support::FakePlatform platform;
    QWidget host;
    std::shared_ptr<HomeViewModel> home = std::make_shared<HomeViewModel>();
    std::unique_ptr<fake::FakeDisplay> display;
    std::shared_ptr<HoloDevice> device;
    std::vector<int> codes;
    QWidget* dialog = nullptr;
    QLineEdit* entry = nullptr;
    QPushButton* sure = nullptr;
    QPushButton* cancel = nullptr;
};

TEST_F(PasswordDialog, EightCharactersLogInAndCloseIt) {
    EXPECT_EQ(entry->maxLength(), 8);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    entry->setText(kSecret + QStringLiteral("99"));  // typing beyond 8 is cut off
    EXPECT_EQ(entry->text().size(), 8);
    // Ten characters were entered and cut to the eight of the real password, so this login
    // succeeds.
    sure->click();
    ASSERT_TRUE(waitUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::connected});
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    // Compared inside EXPECT_TRUE, so a failure doesn't print the stored text.
    EXPECT_TRUE(platform.secrets->values.value(PcSpUtil::displayPasswordKey(kName)) == kSecret);
}

TEST_F(PasswordDialog, ShortTextStaysOpenWithAToast) {
    QStringList toasts;
    ToastUtil::setObserver([&](const QString& message, bool) { toasts.append(message); });
    entry->setText(kSecret.left(5));
    sure->click();
    // Leaves 100 ms for a login or a closing dialog to show itself.
    testing_support::spin(100);
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(Navigator::instance().dialogCount(), 1);
    EXPECT_TRUE(codes.empty());
    cancel->click();
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::noConnection});
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
}

TEST_F(PasswordDialog, ClosingItOtherwiseCancels) {
    Navigator::instance().back();  // as a click outside does
    ASSERT_TRUE(waitUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::noConnection});
    // The password is asked for before any link is opened.
    EXPECT_EQ(display->connectionCount(), 0);
    EXPECT_FALSE(device->isConnecting());
}

}  // namespace

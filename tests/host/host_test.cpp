#include "main_window.h"
#include "platform/desktop_components.h"
#include "platform/keychain_secret_store.h"
#include "platform/platform_registry.h"
#include "platform/settings_preference_store.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// `enabled` and `current` are the answers the window gets, and `requests` keeps what it asked for,
// in order. A request leaves `current` alone, so the status stays notDetermined until a test
// changes it.
class RecordingLocation : public LocationPermission {
public:
    bool enabled = true;
    Status current = Status::notDetermined;
    QStringList requests;
    bool servicesEnabled() const override { return enabled; }
    Status status() const override { return current; }
    void requestAlways() override { requests << "always"; }
    void requestWhenInUse() override { requests << "whenInUse"; }
};

// Only tells that a session bus address is set. If no keyring answers on that bus, the test fails
// on its timeouts instead of being skipped.
bool keyringAvailable() { return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"); }
}  // namespace

TEST(HostProgram, RegistersTheComponentsInTheFixedOrder) {
    // Entries left by an earlier test would otherwise show up in the order compared below.
    PlatformRegistry::instance().clear();
    MainWindow window(std::make_shared<RecordingLocation>());
    window.setUp();
    const QStringList order = PlatformRegistry::instance().order();
    // The core's components (registerCoreComponents) first, then the window's.
    const QStringList expected = {"network_info", "standard_folders", "preferences", "secret_store",
                                  "multi_window", "device_locale", "serial_port", "media_player_libs",
                                  "video_output", "package_info", "screen_brightness", "screen_info",
                                  "sqlite", "wake_lock", "window_manager", "file_picker", "location"};
    // Comparing whole lists catches a missing, extra or doubled component as well as a swapped
    // pair.
    EXPECT_EQ(order, expected);
    EXPECT_NE(Platform::get<WindowManager>(), nullptr);
    EXPECT_NE(Platform::get<SecretStore>(), nullptr);
    PlatformRegistry::instance().clear();
}

TEST(HostProgram, AsksForLocationOnlyWhenServicesAreOnAndTheStatusIsOpen) {
    auto location = std::make_shared<RecordingLocation>();
    MainWindow window(location);
    window.setUp();
    EXPECT_EQ(location->requests, QStringList{"always"});
    // The status is still notDetermined, so the window takes its second step: setUp asked for
    // "always", and this call adds "whenInUse".
    window.locationManagerDidChangeAuthorization();
    EXPECT_EQ(location->requests, (QStringList{"always", "whenInUse"}));
    location->current = LocationPermission::Status::denied;
    window.locationManagerDidChangeAuthorization();
    EXPECT_EQ(location->requests.size(), 2) << "a determined status asks nothing more";

    auto off = std::make_shared<RecordingLocation>();
    off->enabled = false;
    MainWindow quiet(off);
    quiet.setUp();
    EXPECT_TRUE(off->requests.isEmpty());
    PlatformRegistry::instance().clear();
}

TEST(HostProgram, KeepsItsFrameAfterSetUp) {
    auto* window = new MainWindow(std::make_shared<RecordingLocation>());
    // Set before setUp, so a setUp that resizes the window would show. Only the size is compared,
    // since a window system may move the window.
    window->setGeometry(100, 100, 640, 480);
    window->setUp();
    EXPECT_EQ(window->geometry().size(), QSize(640, 480));
    PlatformRegistry::instance().clear();
    delete window;
}

TEST(HostProgram, NamesItselfAndQuitsWithTheLastWindow) {
    // These names are process-wide; they are put back at the end so that later tests see the
    // values they started with.
    const QString organization = QApplication::organizationName();
    const QString application = QApplication::applicationName();
    QApplication::setOrganizationName("elsewhere");
    QApplication::setApplicationName("other");
    // Starts from the opposite value, so the check below can pass only if configureApplication
    // turns it on.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindow::configureApplication();
    EXPECT_EQ(QApplication::organizationName(), "Orvanta") << "the preferences' folder";
    EXPECT_EQ(QApplication::applicationName(), "Orvanta");
    EXPECT_EQ(QApplication::applicationVersion(), ORVANTA_VERSION) << "what --version prints";
    EXPECT_EQ(QGuiApplication::desktopFileName(), "com.orvanta.Orvanta") << "the installed menu entry";
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    QApplication::setOrganizationName(organization);
    QApplication::setApplicationName(application);
}

TEST(HostProgram, WindowManagerFixesTheWindowSize) {
    QMainWindow window;
    DesktopWindowManager manager(&window);
    WindowOptions o;
    // Equal minimum and maximum leave the window no other size to take.
    o.size = o.minimumSize = o.maximumSize = QSize(1920, 1080);
    bool ready = false;
    manager.waitUntilReadyToShow(o, [&] { ready = true; });
    // The sizes are settled only once the callback has run, so a timeout ends the test here.
    ASSERT_TRUE(waitUntil([&] { return ready; }));
    EXPECT_EQ(window.size(), QSize(1920, 1080));
    EXPECT_EQ(window.minimumSize(), QSize(1920, 1080));
    EXPECT_EQ(window.maximumSize(), QSize(1920, 1080));
    EXPECT_TRUE(window.isVisible());
}

TEST(HostProgram, SettingsStorePersistsAcrossInstances) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/prefs.ini";
    {
        // The inner scope destroys the first store before the second one opens the same file, so
        // the values read later must come from disk.
        SettingsPreferenceStore s(file);
        ASSERT_TRUE(s.open());
        // A key never set gives no value, which callers can tell from an empty string.
        EXPECT_FALSE(s.string("ffmpegPath").has_value());
        s.setString("language", "Deutsch");
        s.setInteger("resolutionWidth", 1600);
    }
    SettingsPreferenceStore again(file);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.string("language").value_or(""), "Deutsch");
    EXPECT_EQ(again.integer("resolutionWidth").value_or(0), 1600);
}

TEST(SystemKeyring, SecretRoundTripOnTheRealKeyring) {
    if (!keyringAvailable()) {
        // Where the variable is set, a missing bus is a failure, so a run meant to cover the
        // keyring can't pass by skipping it.
        if (qEnvironmentVariableIsSet("ORVANTA_REQUIRE_KEYRING")) FAIL() << "no session bus for the keyring";
        GTEST_SKIP() << "no session bus: run through run_tests.sh";
    }
    KeychainSecretStore store("OrvantaTest");
    // A fresh key for each run, so no entry from an earlier run can answer the reads.
    const QString key = "display-password:test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Counts the callbacks of all five operations. Each step waits for the next number, so no
    // operation starts before the one ahead of it has answered.
    int answers = 0;
    bool wrote = false;
    store.write(key, "pässwörd1", [&](bool ok) { wrote = ok; ++answers; });
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }, 15000));
    ASSERT_TRUE(wrote);

    bool found = false;
    QString value;
    store.read(key, [&](bool f, QString v) { found = f; value = v; ++answers; });
    ASSERT_TRUE(waitUntil([&] { return answers == 2; }, 15000));
    EXPECT_TRUE(found);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the secret on a mismatch.
    EXPECT_TRUE(value == "pässwörd1") << "the stored secret came back changed";

    store.write(key, "", [&](bool) { ++answers; });
    ASSERT_TRUE(waitUntil([&] { return answers == 3; }, 15000));
    store.read(key, [&](bool f, QString v) { found = f; value = v; ++answers; });
    ASSERT_TRUE(waitUntil([&] { return answers == 4; }, 15000));
    // `value` held "pässwörd1" until this read, so being empty shows that the callback replaced
    // it.
    EXPECT_TRUE(value.isEmpty()) << "an empty password is stored like any other";

    store.read(key + "-missing", [&](bool f, QString) { found = f; ++answers; });
    ASSERT_TRUE(waitUntil([&] { return answers == 5; }, 15000));
    EXPECT_FALSE(found);
}

// The core libraries without a window: the components registered for a windowless
// program, a preference and a secret through them (the real keyring), and the shipped
// translations read from the core's own resources.
#include "config/global_config.h"
#include "common/translation/string_extension.h"
#include "common/translation/translation_manager.h"
#include "platform/core_plugin_registrant.h"
#include "platform/platform_registry.h"
#include "platform/settings_preference_store.h"
#include "support/event_loop.h"
#include "utils/pc_sp_util.h"
#include "utils/zyr_file_util.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The environment of one run, put back afterwards.
class ScopedEnv {
public:
    // The old state is read in the initializers, before the body overwrites it. qgetenv gives an
    // empty array both for an unset and for an empty variable, so `_had` is what tells the two
    // apart when the destructor restores.
    ScopedEnv(const char* name, const QByteArray& value) : _name(name), _had(qEnvironmentVariableIsSet(name)),
                                                           _old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (_had) qputenv(_name, _old);
        else qunsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // here do.
    const char* _name;
    bool _had;
    QByteArray _old;
};

// Each test gets a fresh data folder and a registry filled from scratch. The variables are set
// while the members are built, so SetUp registers the components with the environment already in
// place.
class CoreComponents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_data.isValid());
        PlatformRegistry::instance().clear();
        registerCoreComponents(PlatformRegistry::instance());
        ASSERT_TRUE(PcSpUtil::init()) << "the preferences did not open";
    }
    // The registry is one object for the whole process. It is emptied here, before the member
    // destructors put the variables back and remove the folder its components were working in.
    void TearDown() override { PlatformRegistry::instance().clear(); }

    QTemporaryDir _data;
    // Must stay declared after `_data`, whose path it uses. Destruction runs the other way round,
    // so the variable is restored before the folder is deleted.
    ScopedEnv _dataDir{"ORVANTA_DATA_DIR", _data.path().toUtf8()};
    ScopedEnv _wifiIp{"ORVANTA_WIFI_IP", "127.0.0.1"};
    ScopedEnv _wifiName{"ORVANTA_WIFI_NAME", "Loopback"};
};

TEST_F(CoreComponents, RegistersWhatAWindowlessProgramNeedsInTheFixedOrder) {
    // The whole list is compared, so an added component fails this as surely as a changed order.
    EXPECT_EQ(PlatformRegistry::instance().order(),
              (QStringList{"network_info", "standard_folders", "preferences", "secret_store"}));
    WifiInformation* wifi = Platform::get<WifiInformation>();
    ASSERT_NE(wifi, nullptr);
    EXPECT_EQ(wifi->wifiIPv4(), "127.0.0.1");
    EXPECT_EQ(wifi->wifiName(), "Loopback");
    StandardFolders* folders = Platform::get<StandardFolders>();
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->applicationSupport(), _data.path() + "/support");
    EXPECT_EQ(folders->documents(), _data.path() + "/documents");
    EXPECT_EQ(Platform::get<WindowManager>(), nullptr) << "nothing of a window";
    EXPECT_EQ(Platform::get<FilePicker>(), nullptr);
}

TEST_F(CoreComponents, KeepsAPreferenceInTheDataFolder) {
    ASSERT_TRUE(PcSpUtil::saveString("language", "Deutsch"));
    EXPECT_EQ(PcSpUtil::getString("language", "none"), "Deutsch");
    // Reading through a second store opened by path also fixes the file's name and folder, which
    // getString alone would not show.
    SettingsPreferenceStore file(_data.path() + "/preferences.ini");
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.string("language").value_or(""), "Deutsch") << "written where the window reads it";
}

TEST_F(CoreComponents, KeepsASecretInTheRealKeyring) {
    // Without a bus the test is skipped, unless the second variable demands the keyring; then a
    // missing bus is a failure instead of a skip that goes unnoticed. Only its presence counts,
    // not its value.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        if (qEnvironmentVariableIsSet("ORVANTA_REQUIRE_KEYRING")) FAIL() << "no session bus for the keyring";
        GTEST_SKIP() << "no session bus: run through run_tests.sh";
    }
    // The keyring outlives the run, so a random key keeps this entry apart from those of other
    // runs and of the program itself.
    const QString key = "display-password:core-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<bool> wrote;
    PcSpUtil::saveSecret(key, "kern-pässwort", [&](bool ok) { wrote = ok; });
    ASSERT_TRUE(waitUntil([&] { return wrote.has_value(); }, 15000));
    ASSERT_TRUE(*wrote);
    std::optional<QString> read;
    PcSpUtil::getSecret(key, [&](QString value) { read = value; });
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }, 15000));
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both strings on a failure.
    EXPECT_TRUE(*read == "kern-pässwort") << "the stored secret came back changed";
    // `wrote` still holds the first answer; without the reset the last wait would end at once. The
    // final save overwrites the test secret with empty text.
    wrote.reset();
    PcSpUtil::saveSecret(key, "", [&](bool ok) { wrote = ok; });
    ASSERT_TRUE(waitUntil([&] { return wrote.has_value(); }, 15000));
}

// Without ORVANTA_DATA_DIR the data folders follow the program's names: the window's.
TEST(CoreApplication, NamesItselfAsTheWindowDoesAndKeepsItsFoldersThere) {
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    // A foreign name goes in first, so the check below passes only if configureCoreApplication
    // sets the organization itself.
    QCoreApplication::setOrganizationName("elsewhere");
    configureCoreApplication();
    EXPECT_EQ(QCoreApplication::organizationName(), "Orvanta");
    EXPECT_EQ(QCoreApplication::applicationName(), "Orvanta");
    EXPECT_EQ(QCoreApplication::applicationVersion(), ORVANTA_VERSION);
    const QByteArray dataDir = qgetenv("ORVANTA_DATA_DIR");
    qunsetenv("ORVANTA_DATA_DIR");
    PlatformRegistry::instance().clear();
    registerCoreComponents(PlatformRegistry::instance());
    EXPECT_EQ(Platform::get<StandardFolders>()->applicationSupport(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Orvanta/Orvanta");
    PlatformRegistry::instance().clear();
    if (!dataDir.isEmpty()) qputenv("ORVANTA_DATA_DIR", dataDir);
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
}

TEST(CoreTranslations, TranslateFromTheCoresOwnResources) {
    const auto table = ZyrFileUtil::readAsset("assets/translation/" + GlobalConfig::translationFileName);
    ASSERT_TRUE(table.has_value()) << "the translation table is not among the core's resources";
    TranslationManager& tm = TranslationManager::instance();
    tm.clear();
    const QStringList codes = GlobalConfig::countryLanguageCodeOf("Deutsch");
    // The list and the setter take the pair in opposite order, so the second code goes in first.
    tm.setCountryAndLanguage(codes[1], codes[0]);
    tm.setTranslationString(QString::fromUtf8(*table));
    EXPECT_EQ(StringExtension::tr("deviceControl"), QString::fromUtf8("Gerätesteuerung"));
    // The manager is shared by the whole process, so the German table must not stay loaded for a
    // later test.
    tm.clear();
}

}  // namespace

int main(int argc, char** argv) {
    // The application object must exist before any test runs, since the waits turn its event loop
    // and the folder test reads its names.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

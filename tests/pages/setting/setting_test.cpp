/*
 * Drives the settings page and its view model against a fake platform, and checks what reaches the
 * stored preferences, the process-wide GlobalConfig and TranslationManager, and the widgets. A
 * typical test opens the page, looks up the view model registered for it, picks menu entries as a
 * user would, and then compares all these places. Redraws after a language change come through the
 * event loop, so the tests turn it or wait before they count. As the configuration and the
 * translation table outlive a test, the fixture resets them afterwards.
 */
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/global_state_manager.h"
#include "common/mvvm/listen_widget.h"
#include "common/mvvm/view_model_registry.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "config/global_config.h"
#include "pages/home/home_page.h"
#include "pages/page_test_support.h"
#include "pages/setting/setting_page.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
class SettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listed keys translate to themselves, so a dialog title can be compared with its key. A
        // key left out, such as "cancel", gives "Unknown Text", which one test uses to notice a
        // reload of the table.
        loadKeyTable({"languageSetting", "resolutionSetting", "path", "chooseFFmpegPath"});
        GlobalConfig::currentLanguage = QStringLiteral("简体中文");
    }
    // Widgets go first, while the fake platform still exists, and turn() lets work they queued run
    // before the globals are reset. Both pointers are QPointers, so one that was not set or is
    // already gone is null and deleting it does nothing.
    void TearDown() override {
        delete root.data();
        delete page.data();
        turn();
        GlobalConfig::currentLanguage = QStringLiteral("简体中文");
        GlobalConfig::ffmpegPath.clear();
        TranslationManager::instance().setCountryAndLanguage("CN", "zh");
    }
    // Call this once per test: the page is kept in one pointer, and a second call would leave the
    // first page to nobody.
    std::shared_ptr<SettingViewModel> open() {
        page = new SettingPage;
        page->resize(900, 700);
        page->show();
        turn();
        return findViewModel<SettingViewModel>();
    }
    // Searches the whole application when a test has set root, otherwise the page opened alone.
    // One of the two must exist, since the scope is used without a null check.
    DropDownPicker* picker(const QString& name) {
        QWidget* scope = root ? static_cast<QWidget*>(root.data()) : page.data();
        return scope->findChild<DropDownPicker*>(name);
    }
    // Maps the item text to its position and triggers the menu action at the same position, so it
    // relies on items and actions sharing one order. A failed ASSERT here leaves only this helper;
    // the calling test goes on.
    void choose(const QString& pickerName, const QString& item) {
        DropDownPicker* p = picker(pickerName);
        ASSERT_NE(p, nullptr);
        const int i = int(p->items().indexOf(item));
        ASSERT_GE(i, 0) << item.toStdString();
        p->menu()->actions()[i]->trigger();
        turn();
    }
    // The fallback of -1 cannot be mistaken for a stored width or height.
    qint64 pref(const char* key) { return platform.preferences->ints.value(key, -1); }

    FakePlatform platform;
    QPointer<SettingPage> page;
    QPointer<CommonGetMaterialApp> root;
};

// Counts the redraws of the live pages.
class ProbeModel : public BaseModel {};
class ProbeViewModel : public CommonViewModel<ProbeModel> {};
// Each build raises the counter and looks the text up anew, so a test can tell both whether a
// redraw happened and which translation table was in force at that moment.
class ProbePage : public CommonWidget<ProbeViewModel> {
public:
    int builds = 0;
    QString shown;

protected:
    QWidget* build() override {
        ++builds;
        shown = StringExtension::tr("cancel");
        return new QWidget;
    }
};
}  // namespace

// Row i of the table must match entry i of the view model's list. Choosing an entry changes the
// stored size and the label, while the live window stays as it was.
TEST_F(SettingTest, EveryWindowSizeIsStoredForTheNextStartAndTheWindowKeepsItsSize) {
    auto vm = open();
    ASSERT_NE(vm, nullptr);
    QWidget* window = platform.windowManager->window();
    // 1000x800 is none of the presets, so applying any of them to the window would show in the
    // comparison after the loop.
    window->resize(1000, 800);
    const QSize before = window->size();
    struct Preset {
        const char* label;
        int width, height;
    } presets[] = {{"800x600", 800, 600},     {"1200x1000", 1200, 1000}, {"1280x720", 1280, 720},
                   {"1366x768", 1366, 768},   {"1440x900", 1440, 900},   {"1600x900", 1600, 900},
                   {"1920x1080", 1920, 1080}, {"2560x1440", 2560, 1440}, {"2880x1800", 2880, 1800}};
    ASSERT_EQ(vm->resolutionList.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(vm->resolutionList[i], presets[i].label);
        choose("resolutionPicker", presets[i].label);
        EXPECT_EQ(vm->selectedResolutionIndex.value(), i);
        EXPECT_EQ(pref("resolutionWidth"), presets[i].width) << presets[i].label;
        EXPECT_EQ(pref("resolutionHeight"), presets[i].height) << presets[i].label;
        EXPECT_EQ(picker("resolutionPicker")->label(), presets[i].label) << "the label changes at once";
    }
    EXPECT_EQ(window->size(), before);

    // Valid indexes run from 0 to 8. The loop ended on 2880x1800, so a width of 2880 shows that
    // index 9 left the stored value alone.
    vm->setSelectedResolutionIndex(9);  // outside the presets: stores nothing
    EXPECT_EQ(pref("resolutionWidth"), 2880);
}

// Constructing the view model resolves the stored settings and writes the result back. The two
// fallbacks differ: no stored width gives index 1 (1200x1000), but an unknown width such as 1000
// gives index 0 (800x600).
TEST_F(SettingTest, OpeningShowsAndStoresTheStoredSettingsAgain) {
    struct Case {
        const char* name;
        // An empty optional means that the key is absent, which is a different case from a value
        // that matches no entry.
        std::optional<int> storedWidth;
        std::optional<QString> storedLanguage;
        int resolutionIndex;
        int width, height;
        int languageIndex;
        QString language;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, 1, 1200, 1000, 0, QStringLiteral("简体中文")},
        {"largest preset", 2880, QStringLiteral("English"), 8, 2880, 1800, 2, "English"},
        {"unknown width", 1000, QStringLiteral("Klingon"), 0, 800, 600, 0, QStringLiteral("简体中文")},
        {"last language", 1366, QStringLiteral("Português"), 3, 1366, 768, 12, QStringLiteral("Português")},
    };
    for (const Case& c : cases) {
        // The previous case's view model has stored its own settings, so they must go before
        // "absent" can be tested.
        platform.preferences->ints.clear();
        platform.preferences->strings.clear();
        if (c.storedWidth) platform.preferences->ints["resolutionWidth"] = *c.storedWidth;
        if (c.storedLanguage) platform.preferences->strings["language"] = *c.storedLanguage;
        SettingViewModel vm;
        EXPECT_EQ(vm.selectedResolutionIndex.value(), c.resolutionIndex) << c.name;
        EXPECT_EQ(pref("resolutionWidth"), c.width) << c.name;
        EXPECT_EQ(pref("resolutionHeight"), c.height) << c.name;
        EXPECT_EQ(vm.selectedLanguageIndex.value(), c.languageIndex) << c.name;
        EXPECT_EQ(platform.preferences->strings.value("language"), c.language) << c.name;
        // The global carries over between cases. "Klingon" runs right after English, so ending on
        // 简体中文 proves a real fallback and not a leftover.
        EXPECT_EQ(GlobalConfig::currentLanguage, c.language) << c.name;
    }
    EXPECT_EQ(SettingViewModel().languageList, GlobalConfig::languageNames());
}

TEST_F(SettingTest, ChoosingTheCurrentLanguageStoresItWithoutReloadingOrRedrawing) {
    auto vm = open();
    ProbePage probe;
    probe.mount();
    const int builds = probe.builds;
    // Opening the page already stored the language. Removing it makes the write caused by the
    // choice visible.
    platform.preferences->strings.remove("language");
    choose("languagePicker", QStringLiteral("简体中文"));
    // Lets queued work run, so that a late redraw would be counted too.
    drainQueued();
    EXPECT_EQ(platform.preferences->strings.value("language"), QStringLiteral("简体中文"));
    EXPECT_EQ(probe.builds, builds);
    EXPECT_EQ(StringExtension::tr("cancel"), "Unknown Text") << "the test table was not replaced";
}

// Covers the whole route of a real change: the global and the preference, the reloaded table, then
// one redraw per change for a page unrelated to settings.
TEST_F(SettingTest, AnotherLanguageReloadsTheTableAndRedrawsEveryLivePageOnTheNextTurn) {
    ProbePage probe;
    probe.mount();
    const int builds = probe.builds;
    auto vm = open();
    DropDownPicker* languages = picker("languagePicker");
    // Triggered directly because choose() turns the event loop, which would hide whether the
    // redraw came at once or later.
    languages->menu()->actions()[int(languages->items().indexOf("English"))]->trigger();
    EXPECT_EQ(probe.builds, builds) << "nothing redraws at once";
    turn();
    EXPECT_EQ(GlobalConfig::currentLanguage, "English");
    EXPECT_EQ(platform.preferences->strings.value("language"), "English");
    EXPECT_EQ(TranslationManager::instance().language(), "en");
    EXPECT_EQ(TranslationManager::instance().country(), "");
    EXPECT_TRUE(waitUntil([&] { return probe.builds == builds + 1; }, 3000));
    // Reaching builds + 1 is not enough; draining and counting again catches a second, superfluous
    // redraw.
    drainQueued();
    EXPECT_EQ(probe.builds, builds + 1);
    EXPECT_EQ(probe.shown, "Cancel") << "pages redraw with the table of the asset";

    choose("languagePicker", QStringLiteral("繁體中文"));
    EXPECT_TRUE(waitUntil([&] { return probe.builds == builds + 2; }, 3000));
    drainQueued();
    // The country is what tells this table from the one for 简体中文, which TearDown selects with "CN"
    // and "zh".
    EXPECT_EQ(TranslationManager::instance().country(), "TW");
    EXPECT_EQ(probe.shown, QStringLiteral("取消"));
    EXPECT_EQ(probe.builds, builds + 2);
}

TEST_F(SettingTest, ALanguageChangeRedrawsHomeWithANewSettingsPageInTheNewLanguage) {
    auto* home = new HomePage;
    root = new CommonGetMaterialApp(home);
    root->resize(1200, 1000);
    root->show();
    auto homeVm = findViewModel<HomeViewModel>();
    homeVm->setPageJumpType(PageJumpType(RightPageType::setting));
    turn();
    // Holding this pointer keeps the old view model alive, so a new one cannot get the same
    // address and the later inequality is reliable.
    auto firstVm = findViewModel<SettingViewModel>();
    ASSERT_NE(firstVm, nullptr);
    EXPECT_EQ(picker("languagePicker")->label(), QStringLiteral("简体中文"));

    choose("languagePicker", "English");
    EXPECT_TRUE(waitUntil([&] { return findViewModel<SettingViewModel>() != firstVm; }, 3000));
    drainQueued();
    auto secondVm = findViewModel<SettingViewModel>();
    EXPECT_NE(secondVm, firstVm) << "the pane was built again";
    EXPECT_EQ(secondVm->selectedLanguageIndex.value(), 2);
    EXPECT_EQ(picker("languagePicker")->label(), "English");
    // The home view model from before the change still points at the settings pane, so the redraw
    // did not send the user elsewhere.
    EXPECT_EQ(homeVm->pageJumpType.value().type, RightPageType::setting);
}

TEST_F(SettingTest, TheFfmpegPathComesFromTheFileDialogAndACancelChangesNothing) {
    platform.preferences->strings["ffmpegPath"] = "/usr/bin/ffmpeg";
    auto vm = open();
    EXPECT_EQ(GlobalConfig::ffmpegPath, "/usr/bin/ffmpeg");
    EXPECT_EQ(page->findChild<MarqueeText*>("ffmpegPathText")->text(), "/usr/bin/ffmpeg");

    platform.filePicker->answers.push_back({});  // cancelled
    page->findChild<TapArea*>("ffmpegPathBox")->tap();
    // A cancel changes nothing that could be waited for, so the count of answered dialogs marks
    // the moment to check.
    ASSERT_TRUE(waitUntil([&] { return platform.filePicker->answered == 1; }));
    drainQueued();
    EXPECT_EQ(platform.filePicker->lastTitle, "chooseFFmpegPath");
    EXPECT_FALSE(platform.filePicker->lastMultiple);
    EXPECT_EQ(vm->ffmpegPath.value(), "/usr/bin/ffmpeg");
    EXPECT_EQ(platform.preferences->strings.value("ffmpegPath"), "/usr/bin/ffmpeg");

    platform.filePicker->answers.push_back({{"anything.txt", "/home/me/anything.txt", 12}});
    page->findChild<TapArea*>("ffmpegPathBox")->tap();
    ASSERT_TRUE(waitUntil([&] { return platform.filePicker->answered == 2; }));
    drainQueued();
    EXPECT_EQ(vm->ffmpegPath.value(), "/home/me/anything.txt") << "any file is taken";
    EXPECT_EQ(GlobalConfig::ffmpegPath, "/home/me/anything.txt");
    EXPECT_EQ(platform.preferences->strings.value("ffmpegPath"), "/home/me/anything.txt");
    EXPECT_EQ(page->findChild<MarqueeText*>("ffmpegPathText")->text(), "/home/me/anything.txt");
}

// Builds an executable called ffmpeg in a temporary folder and makes that folder the entire PATH,
// so an ffmpeg installed on the machine cannot be found instead.
TEST_F(SettingTest, WithoutAChosenProgramTheFfmpegOnPathIsOffered) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile program(bin.filePath("ffmpeg"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    // The execute permission is needed for the file to count as a program in a PATH search.
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());

    auto vm = open();
    // PATH belongs to the whole process. The search was done while the page opened, so it can be
    // restored before the checks.
    qputenv("PATH", savedPath);
    EXPECT_EQ(vm->ffmpegPath.value(), program.fileName());
    EXPECT_EQ(GlobalConfig::ffmpegPath, program.fileName());
    EXPECT_EQ(page->findChild<MarqueeText*>("ffmpegPathText")->text(), program.fileName());
    EXPECT_FALSE(platform.preferences->strings.contains("ffmpegPath")) << "only offered, not stored";
}

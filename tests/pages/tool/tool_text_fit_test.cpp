// Lays out the tool page and its serial-port control dialog in each of the 13
// languages of the translation table, at the smallest and the default window size,
// and fails on any text that is cut, lies over another or cannot be drawn.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "common/translation/translation_manager.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/ui/text_fit.h"
#include "support/fake_platform.h"
#include "tool_support.h"
#include "tool_ui_support.h"
#include "utils/screen_util.h"
#include "utils/zyr_file_util.h"

using namespace testing_support;
using namespace tool_test;

namespace {
// The parameter is the window size. Each size runs as one test that walks through the languages
// and collects its findings in problems, so one misfit does not hide those of later languages.
class ToolTextFitTest : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        const auto table = ZyrFileUtil::readAsset("assets/translation/" + GlobalConfig::translationFileName);
        ASSERT_TRUE(table.has_value());
        // Kept as text so that start can load the table again for each language without reading
        // the asset anew.
        csv = QString::fromUtf8(*table);
        GlobalConfig::splashVideoPath.clear();
        line->ports = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
        // Registered before a page is built, so the dialog gets these fake ports and its two port
        // names do not depend on the machine.
        PlatformRegistry::instance().add<SerialPortFactory>("serial_port", std::make_shared<FakeSerialPorts>(line));
        ASSERT_NO_FATAL_FAILURE(writeVideoList({"a_very_long_file_name_for_the_serial_list.mp4", "logo.mp4"},
                                               {"186.25 M", "0.95 M"}));
    }
    void TearDown() override {
        Navigator::instance().back(true, true);
        // The test body deletes the window after each language, and the QPointer is then null,
        // which makes this delete do nothing. It matters when an assertion leaves the body early
        // with a window still open.
        delete root.data();
        turn();
        // The width is shared by the whole process, so the value set by start must not carry over
        // into later tests.
        ScreenUtil::setWindowWidth(1200);
    }

    // Language, table and window width are set before HomePage is constructed, so texts and sizes
    // worked out while building already use them. The jump to the tool page comes last because it
    // needs the view model of the new Home.
    void start(const QString& language) {
        const QStringList codes = GlobalConfig::countryLanguageCodeOf(language);
        GlobalConfig::currentLanguage = language;
        TranslationManager::instance().clear();
        // The codes go in swapped: the second entry of the list is the first argument.
        TranslationManager::instance().setCountryAndLanguage(codes[1], codes[0]);
        TranslationManager::instance().setTranslationString(csv);
        ScreenUtil::setWindowWidth(GetParam().width());
        auto* home = new HomePage;
        root = new CommonGetMaterialApp(home);
        root->resize(GetParam());
        root->show();
        turn();
        findViewModel<HomeViewModel>()->setPageJumpType(PageJumpType(RightPageType::tool));
        turn();
    }
    void check(const QString& language, const QString& view) {
        turn();
        QList<TextProblem> found = textProblems(root);
        found += overlappingTexts(root, Navigator::instance().topDialog());
        // The last four values go in through one arg call, which replaces them in a single pass,
        // so a percent sign inside a shown text is not taken for a placeholder. section('/', -2)
        // keeps the last two parts of the widget path: "a/b/c" becomes "b/c".
        for (const TextProblem& p : found)
            problems << QStringLiteral("%1 %2x%3 %4: %5 \"%6\": %7")
                            .arg(language)
                            .arg(GetParam().width())
                            .arg(GetParam().height())
                            .arg(view, p.where.section('/', -2), p.text, p.what);
    }

    FakePlatform platform;
    std::shared_ptr<SerialLine> line = std::make_shared<SerialLine>();
    QString csv;
    QPointer<CommonGetMaterialApp> root;
    QStringList problems;
};
}  // namespace

TEST_P(ToolTextFitTest, EveryTextFitsInEveryLanguage) {
    // Pins the count, so a language dropped from the list fails here instead of quietly going
    // unchecked.
    ASSERT_EQ(GlobalConfig::languageNames().size(), 13);
    for (const QString& language : GlobalConfig::languageNames()) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_NO_FATAL_FAILURE(start(language));
        check(language, "tool page");
        auto* button = root->findChild<TapArea*>("portControlButton");
        ASSERT_NE(button, nullptr);
        button->tap();
        turn();
        // With exactly one dialog open, the top dialog that check passes on is the one just
        // opened.
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        check(language, "serial-port dialog");
        Navigator::instance().back();
        // Each language gets a window built from nothing, so the test does not depend on open
        // pages changing their texts.
        delete root.data();
        turn();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " texts do not fit or cannot be drawn:\n"
                                    << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ToolTextFitTest, ::testing::Values(QSize(800, 600), QSize(1200, 1000)),
                         [](const auto& info) {
                             // Gives test names ending in "800x600". GoogleTest accepts only
                             // letters, digits and underscores here.
                             return QStringLiteral("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
                         });

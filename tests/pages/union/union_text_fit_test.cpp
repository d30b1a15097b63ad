// Lays out every view of the union page, its menus, its questions and the progress
// dialog in each of the 13 languages of the translation table, at the smallest and
// the default window size, and fails on any text that is cut, lies over another or
// has characters no installed font can draw.
#include "common/translation/translation_manager.h"
#include "pages/union/union_menus.h"
#include "pages/union/union_page.h"
#include "pages/ui/text_fit.h"
#include "union_page_support.h"
#include "utils/screen_util.h"
#include "utils/zyr_file_util.h"

#include <QSet>

using namespace union_test;

namespace {
class UnionTextFitTest : public UnionPageFixture, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        UnionPageFixture::SetUp();
        const auto table = ZyrFileUtil::readAsset("assets/translation/" + GlobalConfig::translationFileName);
        ASSERT_TRUE(table.has_value());
        csv = QString::fromUtf8(*table);
        host->resize(GetParam());
    }
    void TearDown() override {
        UnionPageFixture::TearDown();
        ScreenUtil::setWindowWidth(1200);
    }

    void start(const QString& language) {
        const QStringList codes = GlobalConfig::countryLanguageCodeOf(language);
        TranslationManager::instance().clear();
        TranslationManager::instance().setCountryAndLanguage(codes[1], codes[0]);
        TranslationManager::instance().setTranslationString(csv);
        ScreenUtil::setWindowWidth(GetParam().width());
        showPage();
    }

    // Records what is wrong in `view` now; a fault already told for this language is
    // not told again.
    void check(const QString& language, const QString& view) {
        turn();
        QList<testing_support::TextProblem> found = testing_support::textProblems(host);
        // An open menu lies over the view by design: its own texts must stand apart.
        QWidget* layer = Navigator::instance().topDialog();
        if (!layer && page->menuLayer() && !page->menuLayer()->boxes().isEmpty()) layer = page->menuLayer()->boxes().first();
        found += testing_support::overlappingTexts(host, layer);
        for (const testing_support::TextProblem& p : found) {
            const QString fault = language + p.where + p.text + p.what;
            if (told.contains(fault)) continue;
            told.insert(fault);
            problems << language + ", " + view + ":" + testing_support::describe({p});
        }
    }

    QString csv;
    QStringList problems;
    QSet<QString> told;
};
}  // namespace

TEST_P(UnionTextFitTest, EveryTextFitsAndHasGlyphsInEveryLanguage) {
    LoopDisplay& left = addDisplay("Orvanta_KE51_hall_left", "127.0.0.101");
    LoopDisplay& right = addDisplay("Orvanta_KE51_hall_right", "127.0.0.102");
    const UnionDataModel layout = rowLayout({&left, &right}, "Exhibition hall");
    writeFile("Exhibition hall.txt", UnionLayoutFile::compose(layout).text.toUtf8());
    ASSERT_EQ(GlobalConfig::languageNames().size(), 13);
    for (const QString& language : GlobalConfig::languageNames()) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_NO_FATAL_FAILURE(start(language));
        check(language, "list");

        ASSERT_TRUE(vm->setCurrentUnionDataModel(vm->unionDataList.value().first()));
        vm->setUnionPageType(UnionPageType::main);
        ASSERT_TRUE(waitUntil([&] { return vm->deviceRunning.value(); }));
        turn();
        check(language, "main");
        for (UnionMenu menu : UnionMenus::all()) {
            auto* button = page->findChild<TapArea*>("unionMain_" + UnionMenus::buttonKey(menu));
            ASSERT_NE(button, nullptr);
            button->tap();
            turn();
            check(language, UnionMenus::buttonKey(menu) + " menu");
        }
        vm->clearAllEntries();
        vm->_setIsUpdatingIp(true);
        turn();
        check(language, "main, updating");
        vm->_setIsUpdatingIp(false);

        vm->deleteVideo();
        check(language, "index question");
        Navigator::instance().back();
        vm->clearAllVideo();
        check(language, "clear question");
        Navigator::instance().back();

        // Rows in each state: done, failed, running.
        DeviceProgressRun::Options options;
        options.titleKey = "deleteVideo";
        options.step = [&left](const DeviceProgressRun::Device& device, const DeviceProgressRun::Report& report) {
            report.setProgress(device->name == left.name() ? 100 : 30);
            report.setResult(device->name == left.name());
        };
        vm->showDeviceProgressDialog(options);
        check(language, "progress");
        Navigator::instance().back();
        for (const QString& title : {"clearVideos", "fileUpload", "ucp", "dcp", "oneKeyReset", "maskSetting", "closeMask"}) {
            options.titleKey = title;
            vm->showDeviceProgressDialog(options);
            check(language, "progress titled " + title);
            Navigator::instance().back();
        }
        DeviceManager::instance().releaseAllDevice();
    }
    EXPECT_TRUE(problems.isEmpty()) << "at " << GetParam().width() << "x" << GetParam().height() << ":\n"
                                    << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, UnionTextFitTest, ::testing::Values(QSize(800, 600), QSize(1200, 1000)),
                         [](const auto& info) {
                             return QStringLiteral("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
                         });

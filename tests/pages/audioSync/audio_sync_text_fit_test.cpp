// Lays out the audio sync screen in Home's pane, with copies present, failed and on
// their way, and its clear box, in each of the 13 languages of the translation table at
// the smallest and the default window size; fails on any text that is cut, lies over
// another or has characters no installed font can draw.
#include "audio_sync_support.h"

#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/navigator.h"
#include "common/translation/translation_manager.h"
#include "common/view/widget/tap_area.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/ui/text_fit.h"
#include "utils/screen_util.h"
#include "utils/zyr_file_util.h"

#include <QPointer>

using namespace audiosync_test;

namespace {
class AudioSyncTextFitTest : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        const auto table = ZyrFileUtil::readAsset("assets/translation/" + GlobalConfig::translationFileName);
        ASSERT_TRUE(table.has_value());
        csv = QString::fromUtf8(*table);
        GlobalConfig::netDeviceList.clear();
        GlobalConfig::splashVideoPath.clear();  // no player: the video areas stay black
    }
    void TearDown() override {
        Navigator::instance().back(true, true);
        delete root.data();
        turn();
        ScreenUtil::setWindowWidth(1200);
        TranslationManager::instance().clear();
    }

    void start(const QString& language) {
        const QStringList codes = GlobalConfig::countryLanguageCodeOf(language);
        GlobalConfig::currentLanguage = language;
        TranslationManager::instance().clear();
        TranslationManager::instance().setCountryAndLanguage(codes[1], codes[0]);
        TranslationManager::instance().setTranslationString(csv);
        const QSize size = GetParam();
        ScreenUtil::setWindowWidth(size.width());
        auto* home = new HomePage;
        root = new CommonGetMaterialApp(home);
        root->resize(size);
        root->show();
        vm = findViewModel<HomeViewModel>();
        turn();
    }

    void check(const QString& language, const QString& view) {
        turn();
        QList<TextProblem> found = textProblems(root);
        found += overlappingTexts(root, Navigator::instance().topDialog());
        for (const TextProblem& p : found) {
            problems << QStringLiteral("%1 %2x%3 (%4): %5 \"%6\": %7")
                            .arg(language)
                            .arg(GetParam().width())
                            .arg(GetParam().height())
                            .arg(view, p.where.section('/', -2), p.text, p.what);
        }
    }

    QString csv;
    QPointer<CommonGetMaterialApp> root;
    std::shared_ptr<HomeViewModel> vm;
    QStringList problems;
};
}  // namespace

TEST_P(AudioSyncTextFitTest, EveryTextFitsInEveryLanguage) {
    ScreenBench d({"welcome.mp4,12M,1", "logo_spin.mp4,4M,-1",
                   "product_launch_2024_final_version_with_a_long_name.mp4,186M,3", "holiday_sale.mp4,22M,2"},
                  3000);
    d.setDownloadStall(120000);
    d.download.setItem(1, FakeDownloadServer::message(13, 50, "logo_spin.mp4", "x"));
    DownloadScript half;
    half.pauseAt = 4000;  // the rest never comes
    d.serve(2, "product_launch_2024_final_version_with_a_long_name.mp4", clipBytes(8000, 1), half);
    for (const QString& language : GlobalConfig::languageNames()) {
        SCOPED_TRACE(language.toStdString());
        ScreenBench::putCopy("welcome.mp4");
        ASSERT_NO_FATAL_FAILURE(start(language));
        vm->setDevice(d.device);
        vm->gotoAudioSyncPage();
        ASSERT_TRUE(waitUntil([&] { return shown<TapArea>(root, "openAudioSyncButton") && d.settle(100); }, 10000));
        shown<TapArea>(root, "openAudioSyncButton")->tap();
        ASSERT_TRUE(waitUntil([&] {
            return markOf(root, 0) == "present" && markOf(root, 1) == "failed" && markOf(root, 2) == "downloading";
        }, 10000)) << "the rows do not show the copies' states";
        check(language, "audio sync");

        shown<TapArea>(root, "clearVideosButton")->tap();
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        check(language, "clear box");
        Navigator::instance().back();

        delete root.data();
        turn();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " texts do not fit or cannot be drawn:\n"
                                    << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, AudioSyncTextFitTest, ::testing::Values(QSize(800, 600), QSize(1200, 1000)),
                         [](const auto& info) {
                             return QStringLiteral("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
                         });

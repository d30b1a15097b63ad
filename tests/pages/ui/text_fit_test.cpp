// Lays out Home's menu, the settings screen, the union screen, every view of the
// connect screen, the play list, the parameters and the named play lists (with their delete boxes),
// the password dialog and the serial-port tool with its dialog in each of the 13 languages
// of the translation table, at the smallest and the default window size, and fails on any
// text that is cut, lies over another or has characters no installed font can draw.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "common/translation/translation_manager.h"
#include "common/view/widget/expanded_tile.h"
#include "config/global_config.h"
#include "pages/connectDevice/connect_device_view_model.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/home/password_dialog.h"
#include "pages/multiPlayList/multi_play_list_support.h"
#include "pages/tool/tool_support.h"
#include "pages/tool/tool_ui_support.h"
#include "screen_steps.h"
#include "text_fit.h"
#include "utils/screen_util.h"
#include "utils/zyr_file_util.h"

#include <QTemporaryDir>

using namespace testing_support;

namespace {
class TextFitTest : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        const auto table = ZyrFileUtil::readAsset("assets/translation/" + GlobalConfig::translationFileName);
        ASSERT_TRUE(table.has_value());
        csv = QString::fromUtf8(*table);
        GlobalConfig::netDeviceList.clear();
        GlobalConfig::splashVideoPath.clear();  // no player: the splash box stays black
        GlobalConfig::logoImagePath = "assets/images/ic_orvanta_logo.png";
    }
    void TearDown() override {
        Navigator::instance().back(true, true);
        delete root.data();
        turn();
        ScreenUtil::setWindowWidth(1200);
    }

    void start(const QString& language) {
        const QStringList codes = GlobalConfig::countryLanguageCodeOf(language);
        GlobalConfig::currentLanguage = language;
        TranslationManager::instance().clear();
        TranslationManager::instance().setCountryAndLanguage(codes[1], codes[0]);
        TranslationManager::instance().setTranslationString(csv);
        const QSize size = GetParam();
        ScreenUtil::setWindowWidth(size.width());
        home = new HomePage;
        root = new CommonGetMaterialApp(home);
        root->resize(size);
        root->show();
        vm = findViewModel<HomeViewModel>();
        turn();
        home->singleControlController()->_setExpanded(true);
        auto* tile = root->findChild<ExpandedTile*>("menu_singleControl");
        ASSERT_TRUE(waitUntil([&] { return !tile->isAnimating(); }, 3000));
    }

    // Every problem of the window as it is now, in `view`; one seen before in
    // another view of the same language is not told again.
    void check(const QString& language, const QString& view) {
        turn();
        QList<TextProblem> found = textProblems(root);
        found += overlappingTexts(root, Navigator::instance().topDialog());
        for (const TextProblem& p : found) {
            const QString line = QStringLiteral("%1 %2x%3: %4 \"%5\": %6")
                                     .arg(language)
                                     .arg(GetParam().width())
                                     .arg(GetParam().height())
                                     .arg(p.where.section('/', -2), p.text, p.what);
            if (seen.contains(line)) continue;
            seen.insert(line);
            problems << line + " (" + view + ")";
        }
    }

    // Taps `button`, checks the box it opens, closes the box.
    void checkBoxOf(const QString& button, const QString& language, const QString& view) {
        auto* tapped = root->findChild<TapArea*>(button);
        ASSERT_NE(tapped, nullptr) << button.toStdString();
        tapped->tap();
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        check(language, view);
        Navigator::instance().back();
    }

    void jump(RightPageType type) {
        vm->setPageJumpType(PageJumpType(type));
        turn();
    }

    QString csv;
    QPointer<CommonGetMaterialApp> root;
    HomePage* home = nullptr;
    std::shared_ptr<HomeViewModel> vm;
    QStringList problems;
    QSet<QString> seen;
};
}  // namespace

TEST_P(TextFitTest, EveryTextFitsAndHasGlyphsInEveryLanguage) {
    multilist_test::MultiScreen multi;
    playlist_test::Screen& display = multi.s;
    display.display->state().playList = {"welcome.mp4,12M,1", "a_very_long_file_name_for_the_play_list_row.mp4,186M,3"};
    // The serial-port tool lists a port and the videos of a folder of this test's own.
    QTemporaryDir data;
    GlobalConfig::setAppSupportPath(data.path());
    auto serialLine = std::make_shared<tool_test::SerialLine>();
    serialLine->ports = {"/dev/ttyUSB0"};
    auto serialPorts = std::make_shared<tool_test::FakeSerialPorts>(serialLine);
    PlatformRegistry::instance().add<SerialPortFactory>("serial_port", serialPorts);
    ASSERT_NO_FATAL_FAILURE(tool_test::writeVideoList({"a_very_long_file_name_for_the_serial_list.mp4", "logo.mp4"}));
    ASSERT_EQ(GlobalConfig::languageNames().size(), 13);
    for (const QString& language : GlobalConfig::languageNames()) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_NO_FATAL_FAILURE(start(language));
        check(language, "home");

        jump(RightPageType::setting);
        check(language, "settings");

        jump(RightPageType::union_);
        check(language, "union");

        jump(RightPageType::connectDevice);
        check(language, "connect");
        auto connect = findViewModel<ConnectDeviceViewModel>();
        ASSERT_NE(connect, nullptr);
        for (auto [type, name] : {std::pair{ConnectDeviceViewModel::PageType::normalMode, "connect general"},
                                  std::pair{ConnectDeviceViewModel::PageType::netMode, "connect network"},
                                  std::pair{ConnectDeviceViewModel::PageType::help, "connect help"}}) {
            connect->setPageType(type);
            turn();
            check(language, name);
        }
        connect->setSearchingNetDevice(true);
        turn();
        connect->setPageType(ConnectDeviceViewModel::PageType::netMode);
        turn();
        check(language, "connect network, searching");
        connect->setSearchingNetDevice(false);

        vm->setDevice(display.device);
        vm->gotoPlayListPage();
        ASSERT_TRUE(waitUntil([&] { return display.configReads() > 0 && display.settle(100); }, 10000));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("playRow_1") != nullptr; }));
        check(language, "play list");
        ASSERT_NO_FATAL_FAILURE(checkBoxOf("rowDelete_0", language, "delete box"));

        ASSERT_NO_FATAL_FAILURE(openParams(root, *vm, display));
        check(language, "parameters");

        vm->setPageJumpType(PageJumpType(RightPageType::multiPlayList, display.device, false));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("multiRow_1") && display.settle(100); }, 10000));
        check(language, "named play lists");
        ASSERT_NO_FATAL_FAILURE(checkBoxOf("multiDelete_1", language, "named play list delete box"));

        PasswordDialog::show(PasswordRequest(display.device->name, 8, [](const QString&) { return true; }, [] {}), vm);
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        check(language, "password dialog");
        Navigator::instance().back();

        jump(RightPageType::tool);
        check(language, "tool");
        ASSERT_NO_FATAL_FAILURE(checkBoxOf("portControlButton", language, "serial-port dialog"));

        delete root.data();
        turn();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " texts do not fit or cannot be drawn:\n"
                                    << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, TextFitTest, ::testing::Values(QSize(800, 600), QSize(1200, 1000)),
                         [](const auto& info) {
                             return QStringLiteral("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
                         });

// Every key has a text in every language, and breaks its lines where the English one
// does (a line-break token spelt otherwise would show as text).
TEST(TranslationTableTest, EveryLanguageHasEveryTextWithTheSameLineBreaks) {
    const auto table = ZyrFileUtil::readAsset("assets/translation/" + GlobalConfig::translationFileName);
    ASSERT_TRUE(table.has_value());
    const QStringList lines = QString::fromUtf8(*table).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 1);
    const QStringList header = lines.first().split(',');
    ASSERT_EQ(header.size(), 14) << "the key and 13 languages";
    const int english = int(header.indexOf("en"));
    QStringList faults;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(',');
        if (fields.size() != header.size()) {
            faults << QStringLiteral("%1: %2 fields").arg(fields.first()).arg(fields.size());
            continue;
        }
        const int breaks = int(fields[english].count(TranslationManager::lineBreak));
        for (int i = 1; i < fields.size(); ++i) {
            if (fields[i].trimmed().isEmpty()) faults << fields.first() + " has no " + header[i] + " text";
            else if (fields[i].count(TranslationManager::lineBreak) != breaks)
                faults << fields.first() + " breaks its " + header[i] + " text otherwise than the English one";
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

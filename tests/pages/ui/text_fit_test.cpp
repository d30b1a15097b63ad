// Lays out Home's menu (each of its texts whole on one line or two), the settings
// screen, the union screen, every view of the connect screen, the play list, the
// parameters and the named play lists (with their delete boxes), the password dialog
// and the serial-port tool with its dialog in each of the 13 languages of the
// translation table, at the smallest and the default window size, and fails on any
// text that is cut, lies over another or has characters no installed font can draw.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "common/translation/translation_manager.h"
#include "common/view/widget/expanded_tile.h"
#include "common/view/widget/marquee_text.h"
#include "config/global_config.h"
#include "pages/connectDevice/connect_device_view_model.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "pages/home/password_dialog.h"
#include "pages/paramsConfig/params_config_view_model.h"
#include "pages/multiPlayList/multi_play_list_support.h"
#include "pages/tool/tool_support.h"
#include "pages/tool/tool_ui_support.h"
#include "screen_steps.h"
#include "home_text_fit.h"
#include "utils/screen_util.h"
#include "utils/zyr_file_util.h"

#include <QTemporaryDir>

using namespace testing_support;

namespace {
class TextFitTest : public HomeTextFitTest {
protected:
    void SetUp() override {
        HomeTextFitTest::SetUp();
        GlobalConfig::logoImagePath = "assets/images/ic_orvanta_logo.png";
    }
    void start(const QString& language) {
        startHome(language);
        home->singleControlController()->_setExpanded(true);
        auto* tile = root->findChild<ExpandedTile*>("menu_singleControl");
        ASSERT_TRUE(waitUntil([&] { return !tile->isAnimating(); }, 3000));
    }

    // Taps `button`, checks the box it opens, closes the box.
    void checkBoxOf(const QString& button, const QString& view) {
        auto* tapped = root->findChild<TapArea*>(button);
        ASSERT_NE(tapped, nullptr) << button.toStdString();
        tapped->tap();
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        check(view);
        Navigator::instance().back();
    }

    // Home's side menu shows each of its texts whole inside its column, on one line or
    // two, never as a marquee.
    void expectWholeSideMenu() {
        auto* column = root->findChild<QWidget*>("homeLeftColumn");
        ASSERT_NE(column, nullptr);
        const QRect inside(column->mapTo(root, QPoint(0, 0)), column->size());
        for (const char* key : {"singleControl", "connectDevice", "playList", "paramsConfig", "audioSync", "tool",
                                "unionScreen", "setting"}) {
            QLabel* text = nullptr;
            for (QLabel* l : root->findChildren<QLabel*>(QStringLiteral("menuText_") + key))
                if (l->isVisible()) text = l;
            ASSERT_NE(text, nullptr) << key << " shows no plain text";
            const QRect space = text->contentsRect();
            const QSizeF need = laidOut(text->text(), text->font(), text->wordWrap() ? space.width() : 0);
            EXPECT_LE(need.width(), space.width() + 0.5) << key << " \"" << text->text().toStdString() << "\" is cut";
            EXPECT_LE(need.height(), space.height() + 0.5) << key << " \"" << text->text().toStdString() << "\" is cut";
            EXPECT_LE(need.height(), 2 * QFontMetrics(text->font()).lineSpacing() + 0.5) << key << " takes over two lines";
            EXPECT_TRUE(inside.contains(QRect(text->mapTo(root, QPoint(0, 0)), text->size()))) << key << " leaves the column";
        }
    }

    // The parameter header's display name is shown whole, not run as a marquee.
    void expectWholeDisplayName() {
        MarqueeText* name = nullptr;
        for (QWidget* header : root->findChildren<QWidget*>("paramsHeader"))
            if (header->isVisible()) name = header->findChild<MarqueeText*>("deviceName");
        ASSERT_NE(name, nullptr);
        EXPECT_GE(name->width(), QFontMetrics(name->font()).horizontalAdvance(name->text()))
            << "\"" << name->text().toStdString() << "\" runs as a marquee";
        EXPECT_FALSE(name->isScrolling());
    }

    // Every play list toolbar button lies whole inside the screen, its text uncut.
    void expectWholeToolbar() {
        QWidget* bar = nullptr;
        for (QWidget* w : root->findChildren<QWidget*>("playListToolbarBody"))
            if (w->isVisible()) bar = w;
        ASSERT_NE(bar, nullptr);
        QWidget* screen = bar->parentWidget();
        const QRect inside = QRect(screen->mapTo(root, QPoint(0, 0)), screen->size()) & root->rect();
        const QList<TapArea*> buttons = bar->findChildren<TapArea*>();
        EXPECT_GE(buttons.size(), 8);  // previous, play or pause, next and five with texts
        for (TapArea* button : buttons) {
            const QRect at(button->mapTo(root, QPoint(0, 0)), button->size());
            EXPECT_TRUE(inside.contains(at)) << button->objectName().toStdString() << " lies outside the screen";
            EXPECT_EQ(cutBy(button, root), nullptr) << button->objectName().toStdString() << " is cut";
            for (QLabel* text : button->findChildren<QLabel*>()) {
                if (text->text().isEmpty()) continue;
                EXPECT_GE(text->contentsRect().width(), QFontMetrics(text->font()).horizontalAdvance(text->text()))
                    << "\"" << text->text().toStdString() << "\" is cut";
            }
        }
    }

    void jump(RightPageType type) {
        vm->setPageJumpType(PageJumpType(type));
        turn();
    }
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
        check("home");
        ASSERT_NO_FATAL_FAILURE(expectWholeSideMenu());

        jump(RightPageType::setting);
        check("settings");

        jump(RightPageType::union_);
        check("union");

        jump(RightPageType::connectDevice);
        check("connect");
        auto connect = findViewModel<ConnectDeviceViewModel>();
        ASSERT_NE(connect, nullptr);
        for (auto [type, name] : {std::pair{ConnectDeviceViewModel::PageType::normalMode, "connect general"},
                                  std::pair{ConnectDeviceViewModel::PageType::netMode, "connect network"},
                                  std::pair{ConnectDeviceViewModel::PageType::help, "connect help"}}) {
            connect->setPageType(type);
            turn();
            check(name);
        }
        connect->setSearchingNetDevice(true);
        turn();
        connect->setPageType(ConnectDeviceViewModel::PageType::netMode);
        turn();
        check("connect network, searching");
        connect->setSearchingNetDevice(false);

        vm->setDevice(display.device);
        vm->gotoPlayListPage();
        ASSERT_TRUE(waitUntil([&] { return display.configReads() > 0 && display.settle(100); }, 10000));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("playRow_1") != nullptr; }));
        check("play list");
        if (GetParam().width() >= 1200) expectWholeToolbar();
        ASSERT_NO_FATAL_FAILURE(checkBoxOf("rowDelete_0", "delete box"));

        ASSERT_NO_FATAL_FAILURE(openParams(root, *vm, display));
        check("parameters");
        if (GetParam().width() >= 1200) {
            ASSERT_NO_FATAL_FAILURE(expectWholeDisplayName());
        }
        auto params = findViewModel<ParamsConfigViewModel>();
        ASSERT_NE(params, nullptr);
        params->showTimePickerDialog(QTime(7, 15), {});
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        check("time picker");
        Navigator::instance().back();

        vm->setPageJumpType(PageJumpType(RightPageType::multiPlayList, display.device, false));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("multiRow_1") && display.settle(100); }, 10000));
        check("named play lists");
        ASSERT_NO_FATAL_FAILURE(checkBoxOf("multiDelete_1", "named play list delete box"));

        PasswordDialog::show(PasswordRequest(display.device->name, 8, [](const QString&) { return true; }, [] {}), vm);
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        check("password dialog");
        Navigator::instance().back();

        jump(RightPageType::tool);
        check("tool");
        ASSERT_NO_FATAL_FAILURE(checkBoxOf("portControlButton", "serial-port dialog"));

        delete root.data();
        turn();
    }
    EXPECT_EQ(run.report(), "");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, TextFitTest, textFitWindowSizes(), windowSizeName);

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

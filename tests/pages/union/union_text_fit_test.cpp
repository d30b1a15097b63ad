// Lays out every view of the union page, its menus, its questions, the host choice and
// the progress dialog in each of the 13 languages of the translation table, at the smallest and
// the default window size, and fails on any text that is cut, lies over another or
// has characters no installed font can draw.
#include "common/translation/translation_manager.h"
#include "pages/union/union_editor_dialog.h"
#include "pages/union/union_editor_view_model.h"
#include "pages/union/union_menus.h"
#include "pages/union/union_page.h"
#include "pages/ui/text_fit_run.h"
#include "union_page_support.h"
#include "utils/screen_util.h"
#include "utils/zyr_file_util.h"

#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

using namespace union_test;

namespace {
// Runs once per window size, given as the QSize parameter. Findings gather in `run` over all
// languages and views, and the test reads them once at its end.
class UnionTextFitTest : public UnionPageFixture, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        UnionPageFixture::SetUp();
        ASSERT_TRUE(run.hasTable());
        // Comes after the base SetUp, which has to create the window before it can take the size
        // under test.
        host->resize(GetParam());
    }
    // The language is set before the page is shown, so the page is built with that language's
    // texts.
    void start(const QString& language) {
        run.useLanguage(language);
        showPage();
    }

    // Records what is wrong in `view` now.
    void check(const QString& view) {
        turn();
        // An open menu lies over the view by design: its own texts must stand apart.
        QWidget* layer = Navigator::instance().topDialog();
        // A dialog takes precedence over a menu. With neither open, `layer` stays null and the
        // view is checked without one on top.
        if (!layer && page->menuLayer() && !page->menuLayer()->boxes().isEmpty()) layer = page->menuLayer()->boxes().first();
        run.check(host, layer, view);
    }

    // The open menu of `menu` lies inside the page, below the row of buttons, and holds
    // its entries.
    void expectMenuInPaneBelowButtons(UnionMenu menu) {
        // Listed in the order the menu must show them: the joined strings compared below differ on
        // a swapped entry as well as on a missing one.
        static const QMap<UnionMenu, QStringList> entries{
            {UnionMenu::upload, {"cutUpload", "uploadVideo"}},
            {UnionMenu::background, {"openPureWhite", "closePureWhite"}},
            {UnionMenu::screenCorrect, {"oneKeyReset", "ucp", "dcp"}},
            {UnionMenu::mask, {"maskSetting", "closeMask"}},
        };
        ASSERT_EQ(page->menuLayer()->boxes().size(), 1);
        QWidget* box = page->menuLayer()->boxes().first();
        // Here `host` is the parent of the menu box, not the fixture's window. The box, the pane
        // and the button row are all mapped into it, so that their coordinates can be compared.
        QWidget* host = box->parentWidget();
        const QRect at(box->mapTo(host, QPoint(0, 0)), box->size());
        const QRect pane(page->mapTo(host, QPoint(0, 0)), page->size());
        auto* buttons = page->findChild<QWidget*>("unionControls");
        ASSERT_NE(buttons, nullptr);
        // The lower edge of the button row. A menu whose top equals it still passes, as it touches
        // the row without covering it.
        const int rowBottom = buttons->mapTo(host, QPoint(0, buttons->height())).y();
        const std::string name = UnionMenus::buttonKey(menu).toStdString();
        EXPECT_TRUE(pane.contains(at)) << name << " menu leaves the pane";
        EXPECT_GE(at.top(), rowBottom) << name << " menu covers the buttons";
        QStringList shown;
        for (TapArea* entry : box->findChildren<TapArea*>(QRegularExpression("^unionMenuEntry_")))
            shown << entry->objectName().mid(QStringLiteral("unionMenuEntry_").size());
        EXPECT_EQ(shown.join(' ').toStdString(), entries.value(menu).join(' ').toStdString()) << name;
    }

    // GetParam() can be used in this initialiser because gtest sets the parameter before it builds
    // the fixture.
    testing_support::TextFitRun run{GetParam()};
};
}  // namespace

// One pass per language through list, main view, menus, questions, editor and progress dialog.
// Each step has to close what it opened, or the next check would look at the wrong layer.
TEST_P(UnionTextFitTest, EveryTextFitsAndHasGlyphsInEveryLanguage) {
    LoopDisplay& left = addDisplay("Orvanta_KE51_hall_left", "127.0.0.101");
    LoopDisplay& right = addDisplay("Orvanta_KE51_hall_right", "127.0.0.102");
    const UnionDataModel layout = rowLayout({&left, &right}, "Exhibition hall");
    writeFile("Exhibition hall.txt", UnionLayoutFile::compose(layout).text.toUtf8());
    // Pins the number of languages, so that a shortened list cannot make the loop below pass with
    // less work.
    ASSERT_EQ(GlobalConfig::languageNames().size(), 13);
    for (const QString& language : GlobalConfig::languageNames()) {
        SCOPED_TRACE(language.toStdString());
        // An ASSERT inside a helper returns from the helper alone; this wrapper ends the test too.
        ASSERT_NO_FATAL_FAILURE(start(language));
        check("list");

        ASSERT_TRUE(vm->setCurrentUnionDataModel(vm->unionDataList.value().first()));
        vm->setUnionPageType(UnionPageType::main);
        ASSERT_TRUE(waitUntil([&] { return vm->deviceRunning.value(); }));
        turn();
        check("main");
        for (UnionMenu menu : UnionMenus::all()) {
            auto* button = page->findChild<TapArea*>("unionMain_" + UnionMenus::buttonKey(menu));
            ASSERT_NE(button, nullptr);
            button->tap();
            turn();
            check(UnionMenus::buttonKey(menu) + " menu");
            ASSERT_NO_FATAL_FAILURE(expectMenuInPaneBelowButtons(menu));
        }
        // Closes the last menu; otherwise check() would take its box as the layer instead of the
        // main view.
        vm->clearAllEntries();
        vm->_setIsUpdatingIp(true);
        turn();
        check("main, updating");
        vm->_setIsUpdatingIp(false);

        vm->deleteVideo();
        check("index question");
        Navigator::instance().back();
        vm->clearAllVideo();
        check("clear question");
        Navigator::instance().back();
        auto editor = std::make_shared<UnionEditorViewModel>(vm, false);
        UnionEditorDialog::show(editor, *vm);
        turn();
        // The name field keeps room for 16 characters.
        auto* name = Navigator::instance().topDialog()->findChild<QLineEdit*>("unionNameField");
        ASSERT_NE(name, nullptr);
        // With an average character width of 8 pixels, for example, the field must be at least 128
        // pixels wide.
        EXPECT_GE(name->width(), QFontMetrics(name->font()).averageCharWidth() * 16);
        check("editor");
        UnionEditorDialog::showHostDialog(editor, Navigator::instance().topDialog());
        check("host choice");
        Navigator::instance().back();  // the editor closes with it
        // A single back() must have closed both the host choice and the editor, so the progress
        // dialog opens over the bare page.
        ASSERT_EQ(Navigator::instance().dialogCount(), 0);

        // Rows in each state: done, failed, running.
        DeviceProgressRun::Options options;
        options.titleKey = "deleteVideo";
        // The left display ends at 100 % with success and the right one at 30 % with failure, so
        // both kinds of row get laid out.
        options.step = [&left](const DeviceProgressRun::Device& device, const DeviceProgressRun::Report& report) {
            report.setProgress(device->name == left.name() ? 100 : 30);
            report.setResult(device->name == left.name());
        };
        vm->showDeviceProgressDialog(options);
        check("progress");
        Navigator::instance().back();
        // Only the title changes from here on. The same step runs again, so the rows keep their
        // states under each title.
        for (const char* title : {"clearVideos", "fileUpload", "ucp", "dcp", "oneKeyReset", "maskSetting", "closeMask"}) {
            options.titleKey = title;
            vm->showDeviceProgressDialog(options);
            check(QStringLiteral("progress titled ") + title);
            Navigator::instance().back();
        }
        // Drops this pass's connections before the next language builds its page.
        DeviceManager::instance().releaseAllDevice();
    }
    // An empty report means no finding in any language or view of this window size; one comparison
    // at the end lists them all together.
    EXPECT_EQ(run.report(), "");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, UnionTextFitTest, testing_support::textFitWindowSizes(),
                         testing_support::windowSizeName);

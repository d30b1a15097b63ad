// Shows the named play lists screen and each of its dialogs in Home's pane, in
// Chinese, English and Russian, and checks the dark look of each picture and the
// colour and light title of each dialog: the program's real start-up, a fake display
// on loopback and the real media player.
#include "multi_play_list_support.h"

#include "pages/screenshot_support.h"

using namespace multilist_test;
using namespace testing_support;

namespace {
class MultiPlayListScreenshotTest : public ScreenshotFixture {
protected:
    TapArea* visible(const QString& name) const {
        for (TapArea* a : root->findChildren<TapArea*>(name)) {
            if (a->isVisibleTo(root)) return a;
        }
        return nullptr;
    }
    void tap(const QString& name) {
        TapArea* area = visible(name);
        ASSERT_NE(area, nullptr) << name.toStdString();
        area->tap();
        turn();
    }
    void tick(const QString& name) {
        auto* box = Navigator::instance().topDialog()->findChild<QCheckBox*>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        box->click();
        turn();
    }
    template <class T>
    bool waitForDialog() {
        return waitUntil([&] {
            QWidget* top = Navigator::instance().topDialog();
            return top && !top->findChildren<T*>().isEmpty() && !BusyOverlay::isShowing();
        }, 10000);
    }
    void shoot(const QString& name) {
        turn();
        turn();
        QImage shot;
        ASSERT_NO_FATAL_FAILURE(saveWindow(name, shot));
        const bool underDialog = Navigator::instance().topDialog() != nullptr;
        expectHomeLook(shot, name, underDialog);
        if (underDialog) expectDialogLook(shot, name);
        else expectPlaced(window(), {"multiRow_0", "multiRow_1", "multiRow_2", "multiRow_3"}, Order::down, name.toStdString(), true);
    }

    void shootAll(MultiScreen& m, const QString& lang) {
        vm->setPageJumpType(PageJumpType(RightPageType::multiPlayList, m.s.device, false));
        ASSERT_TRUE(waitUntil([&] { return visible("multiInfo_2") && !m.s.busy() && !BusyOverlay::isShowing(); },
                              10000));
        ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
        shoot("multilist_" + lang);

        // Row 1 is the list in use and has no delete icon, so the delete question is shown for row
        // 2, "Weekend".
        tap("multiDelete_2");
        shoot("multilist_delete_" + lang);
        Navigator::instance().back();

        tap("multiInfo_1");
        ASSERT_TRUE(waitForDialog<PlayListEditorDialog>());
        // Takes the first video's count from 3 to 2, which also highlights "save" in the picture.
        tap("editorMinus_0");
        shoot("multilist_edit_" + lang);
        tap("editorAddVideo");
        ASSERT_TRUE(waitForDialog<VideoSelectionDialog>());
        tick("selectionTick_3");
        tick("selectionTick_1");
        shoot("multilist_select_" + lang);
        // Two dialogs are open here, the selection over the editor, and the next tap needs the
        // page; a plain back() takes off only the top one.
        Navigator::instance().back(true, true);

        tap("multiAdd");
        ASSERT_TRUE(waitForDialog<PlayListEditorDialog>());
        tap("editorAddVideo");
        ASSERT_TRUE(waitForDialog<VideoSelectionDialog>());
        tick("selectAllBox");
        tap("selectionSure");
        shoot("multilist_add_" + lang);
        // In the add dialog clearing asks first, so this picture has the question over the five
        // rows just added.
        tap("editorClear");
        shoot("multilist_add_clear_" + lang);
        Navigator::instance().back(true, true);

        tap("multiVideoList");
        ASSERT_TRUE(waitForDialog<VideoLibraryDialog>());
        shoot("multilist_library_" + lang);
        tap("libraryDelete_0");
        shoot("multilist_library_delete_" + lang);
        Navigator::instance().back();
        tap("libraryClear");
        shoot("multilist_library_clear_" + lang);
        Navigator::instance().back(true, true);
        ASSERT_TRUE(m.s.settle());
    }
};
}  // namespace

TEST_F(MultiPlayListScreenshotTest, ScreenAndDialogsInChineseEnglishAndRussian) {
    MultiScreen m(QStringLiteral("Orvanta_KE51_0001"),
                  {{"Morning", {"welcome.mp4,12M,1"}},
                   {"Evening show with a very long name for the spring festival", {
                       "product_launch_2024_final_version_with_a_long_name.mp4,186M,3", "logo_spin.mp4,4M,-1",
                       "holiday_sale.mp4,22M,2"}},
                   {"Weekend", {}}, {"Exhibition hall", {}}},
                  1,
                  {"welcome.mp4;12M", "product_launch_2024_final_version_with_a_long_name.mp4;186M",
                   "logo_spin.mp4;4M", "holiday_sale.mp4", "intro.mp4;9M"});
    // The first round chooses no language and counts on Chinese being set, so the test ends by
    // choosing Chinese again.
    shootAll(m, "zh");
    chooseLanguage("English");
    shootAll(m, "en");
    chooseLanguage(QStringLiteral("Русский язык"));
    shootAll(m, "ru");
    chooseLanguage(QStringLiteral("简体中文"));
}

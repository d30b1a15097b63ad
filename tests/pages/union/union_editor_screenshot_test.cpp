// Shows the union editor and its host choice over the union pane, in Chinese,
// English and Russian, and checks what the pictures show: the editor's parts in
// their order inside the window, its dialog colour and light title. The program's
// real start-up with the real media player playing the splash video.
#include "pages/screenshot_support.h"
#include "pages/union/union_editor_grid.h"
#include "union_ui_support.h"
#include "pages/union/union_view_model.h"

#include "common/mvvm/navigator.h"

#include <QLineEdit>
#include <QPushButton>

using namespace testing_support;
using namespace union_test;

namespace {
DeviceInfo display(const QString& name, const QString& ip) {
    DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(name);
    d.ip = ip;
    return d;
}

class UnionEditorScreenshotTest : public ScreenshotFixture {
protected:
    // The editor of a 3 x 4 layout, partly filled, with the known displays beside it.
    void showEditor(const QString& shot) {
        jump(RightPageType::union_);
        auto unionVm = findViewModel<UnionViewModel>();
        ASSERT_NE(unionVm, nullptr);
        GlobalConfig::netDeviceList = {
            display("Orvanta_KE51_hall_left", "192.168.1.21"), display("Orvanta_KE51_hall_right", "192.168.1.22"),
            display("Orvanta_KJ4_entrance", "192.168.1.23"), display("Orvanta_KH81_stage_a", "192.168.1.24"),
            display("Orvanta_KH81_stage_b", "192.168.1.25")};
        unionVm->addOrEditUnionData();
        QWidget* dialog = Navigator::instance().topDialog();
        ASSERT_NE(dialog, nullptr);
        auto type = [&](const char* field, const QString& text) {
            auto* edit = dialog->findChild<QLineEdit*>(field);
            ASSERT_NE(edit, nullptr) << field;
            edit->setText(text);
            emit edit->textEdited(text);
        };
        type("unionNameField", "Exhibition hall");
        type("unionRowsField", "3");
        type("unionColumnsField", "4");
        turn();
        // Fill a few places as a user does: a display in the list, then its place.
        const QList<UnionPosition> places = {{1, 1}, {1, 2}, {2, 2}, {3, 4}};
        for (int i = 0; i < places.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(clickDeviceRow(dialog, i));
            ASSERT_NO_FATAL_FAILURE(clickPlace(dialog, places[i]));
        }
        ASSERT_NO_FATAL_FAILURE(clickDeviceRow(dialog, 4));
        ASSERT_NO_FATAL_FAILURE(settleScreen());
        ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
        QImage image;
        ASSERT_NO_FATAL_FAILURE(saveWindow(shot, image));
        const std::string where = shot.toStdString();
        expectHomeLook(image, shot, true);
        expectDialogLook(image, shot);
        expectLightText(image, dialog, "unionEditorTitle", Theme::Color::dialogText, where);
        expectPlaced(dialog, {"unionEditorClose", "unionEditorTitle", "unionEditorSave"}, Order::across, where);
        expectPlaced(dialog, {"unionEditorTopBar", "unionEditorInputs"}, Order::down, where);
        expectPlaced(dialog, {"unionNameField", "unionRowsField", "unionColumnsField"}, Order::reading, where);
        // The grid scrolls: part of it may lie beyond the window.
        expectPlaced(dialog, {"unionDeviceList", "unionEditorGrid"}, Order::across, where, true);
        expectPlaced(dialog, {"unionEditorInputs", "unionEditorGrid"}, Order::down, where, true);

        // The rest of the grid, then the host choice.
        for (int row = 1; row <= 3; ++row) {
            for (int column = 1; column <= 4; ++column) {
                if (places.contains(UnionPosition{row, column})) continue;
                ASSERT_NO_FATAL_FAILURE(clickDeviceRow(dialog, (row + column) % 5));
                ASSERT_NO_FATAL_FAILURE(clickPlace(dialog, {row, column}));
            }
        }
        auto* save = dialog->findChild<TapArea*>("unionEditorSave");
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_EQ(Navigator::instance().dialogCount(), 2) << "the host choice is open";
        ASSERT_NO_FATAL_FAILURE(settleScreen());
        ASSERT_NO_FATAL_FAILURE(saveWindow(shot + "_host", image));
        expectHomeLook(image, shot + "_host", true);
        expectDialogLook(image, shot + "_host");
    }
    void closeDialogs() {
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
        turn();
    }
};
}  // namespace

TEST_F(UnionEditorScreenshotTest, EditorInChineseEnglishAndRussian) {
    showEditor("union_editor_zh");
    closeDialogs();
    chooseLanguage("English");
    showEditor("union_editor_en");
    closeDialogs();
    chooseLanguage(QStringLiteral("Русский язык"));
    showEditor("union_editor_ru");
    closeDialogs();
    chooseLanguage(QStringLiteral("简体中文"));
}

// Renders the parameter screen's dialogs over the program's real window in Chinese,
// English and Russian, and checks that no text in them is cut, nothing sticks out of
// its box, and each picture shows the dialog's colour and its light title over the
// dimmed window.
#include "common/mvvm/navigator.h"
#include "pages/paramsConfig/params_config_view_model.h"
#include "pages/screenshot_support.h"

#include <QLabel>
#include <QPushButton>

using namespace testing_support;

namespace {

// The single test runs shootDialogs once per language. Within a run one view model serves all the
// cases, and each dialog is opened, measured, photographed and closed before the next, so
// topDialog() gives the one the case has just opened.
class ParamsDialogsScreenshotTest : public ScreenshotFixture {
protected:
    // Every label and button of `box` shows its whole text inside the box.
    static void expectFits(QWidget* box) {
        const QRect inside = box->rect();
        for (QWidget* w : box->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            // mapTo gives the child's place in the box's own coordinates; its geometry() counts
            // from its direct parent and would be wrong for nested widgets.
            const QRect r(w->mapTo(box, QPoint(0, 0)), w->size());
            EXPECT_TRUE(inside.contains(r)) << w->metaObject()->className() << " " << w->objectName().toStdString()
                                            << " sticks out of its box";
        }
        for (QLabel* l : box->findChildren<QLabel*>()) {
            // A wrapped label grows downwards, so its height at the present width has to suffice;
            // a one-line label is measured across instead.
            if (l->wordWrap()) {
                EXPECT_LE(l->heightForWidth(l->width()), l->height())
                    << l->text().toStdString();
            } else {
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                    << l->text().toStdString();
            }
        }
        for (QPushButton* b : box->findChildren<QPushButton*>()) {
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
        }
    }

    void shootDialogs(const QString& language) {
        auto params = std::make_shared<ParamsConfigViewModel>();
        const struct {
            const char* name;
            int hotspotState;  // what the display last reported
            std::function<void(ParamsConfigViewModel&)> open;
        } dialogs[] = {
            {"reboot", 0, [](ParamsConfigViewModel& v) { v.reboot(); }},
            {"close_hotspot", 0, [](ParamsConfigViewModel& v) { v.setHotSpot(false, true); }},
            {"open_hotspot", 2, [](ParamsConfigViewModel& v) { v.setHotSpot(true, true); }},
            {"close_4g", 2, [](ParamsConfigViewModel& v) { v.set4gState(false, true); }},
            {"cannot_close_4g", 0, [](ParamsConfigViewModel& v) { v.set4gState(false, true); }},
            {"hotspot_password", 0,
             [](ParamsConfigViewModel& v) {
                 v.hotspotPasswordController.setText("12345678");
                 v.modify4gSpotPassword();
             }},
            {"time_picker", 0, [](ParamsConfigViewModel& v) { v.showTimePickerDialog(QTime(7, 15), {}); }},
        };
        for (const auto& d : dialogs) {
            SCOPED_TRACE(d.name);
            // Set before opening, because the same call can lead to different dialogs:
            // set4gState(false, true) is the close_4g case with state 2 and the cannot_close_4g
            // case with 0.
            params->deviceConfig.value().hotspotState = d.hotspotState;
            d.open(*params);
            turn();
            QWidget* box = Navigator::instance().topDialog();
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
            expectFits(box);
            QImage shot;
            const QString name = QStringLiteral("params_%1_%2").arg(d.name, language);
            // A fatal failure inside a helper only leaves the helper. The wrapper ends this
            // function too, so the look checks do not run on a picture that was not taken.
            ASSERT_NO_FATAL_FAILURE(saveWindow(name, shot));
            expectHomeLook(shot, name, true);
            expectDialogLook(shot, name);
            // Closes the dialog before the next case; left open, it would lie beneath the next one
            // and could show in its picture.
            Navigator::instance().back();
            turn();
        }
    }
};

}  // namespace

TEST_F(ParamsDialogsScreenshotTest, DialogsInChineseEnglishAndRussian) {
    ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
    inChineseEnglishAndRussian([this](const QString& language) { shootDialogs(language); });
}

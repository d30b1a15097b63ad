// Shows the tool page and its serial-port control dialog, running with a local
// video, in Chinese, English and Russian, and checks the dark look, the dialog's
// colour and that no text is cut or over another: the program's real start-up with
// the real media player.
#include "pages/screenshot_support.h"
#include "pages/ui/text_fit.h"
#include "pages/tool/port_control_dialog.h"
#include "tool_support.h"
#include "tool_ui_support.h"
#include "widget/video/clip_maker.h"

#include "common/mvvm/navigator.h"

using namespace testing_support;
using namespace tool_test;

namespace {
class ToolScreenshotTest : public ScreenshotFixture {
protected:
    void SetUp() override {
        ScreenshotFixture::SetUp();
        line->ports = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
        PlatformRegistry::instance().add<SerialPortFactory>("serial_port", std::make_shared<FakeSerialPorts>(line));
        const QString folder = GlobalConfig::serialPortVideoPath;
        ASSERT_TRUE(makeClip(folder, "exhibition_hall_opening_loop_final_version.mp4", "teal", QSize(160, 120), 20.0));
        ASSERT_NO_FATAL_FAILURE(writeVideoList({"exhibition_hall_opening_loop_final_version.mp4", "logo.mp4",
                                                "产品介绍.mp4", "winter_sale.mp4"},
                                               {"12.40 M", "0.95 M", "5.00 M", "0.00 M"}));
    }

    QWidget* dialog() const { return Navigator::instance().topDialog(); }

    void shoot(const QString& language) {
        jump(RightPageType::tool);
        QImage image;
        ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
        ASSERT_NO_FATAL_FAILURE(saveWindow("tool_page_" + language, image));
        expectHomeLook(image, "tool_page_" + language);

        auto* button = root->findChild<TapArea*>("portControlButton");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
        ASSERT_NE(dialog(), nullptr);
        auto* content = dialog()->findChild<PortControlDialog*>("portControlDialog");
        ASSERT_NE(content, nullptr);
        auto control = content->control();
        control->start();
        // Shot once continue has gone out and the local video shows its picture.
        ASSERT_TRUE(waitUntil([&] {
            auto* video = dialog()->findChild<VideoPlay*>("portControlVideo");
            return line->writes.size() >= 2 && video && video->player() && video->player()->framesRendered() > 1;
        }, 15000)) << "the local video shows no picture";
        line->writes.clear();
        ASSERT_NO_FATAL_FAILURE(settleScreen());
        ASSERT_NO_FATAL_FAILURE(saveWindow("tool_dialog_" + language, image));
        expectHomeLook(image, "tool_dialog_" + language, true);
        expectDialogLook(image, "tool_dialog_" + language);
        // Nothing cut or lying over another text while the video plays.
        QList<TextProblem> problems = textProblems(root);
        problems += overlappingTexts(root, dialog());
        EXPECT_TRUE(problems.isEmpty()) << language.toStdString() << ":\n" << describe(problems).toStdString();
        Navigator::instance().back();
        turn();
    }

    std::shared_ptr<SerialLine> line = std::make_shared<SerialLine>();
};
}  // namespace

TEST_F(ToolScreenshotTest, ToolPageAndDialogInChineseEnglishAndRussian) {
    ASSERT_NO_FATAL_FAILURE(shoot("zh"));
    chooseLanguage("English");
    ASSERT_NO_FATAL_FAILURE(shoot("en"));
    chooseLanguage(QStringLiteral("Русский язык"));
    ASSERT_NO_FATAL_FAILURE(shoot("ru"));
    chooseLanguage(QStringLiteral("简体中文"));
}

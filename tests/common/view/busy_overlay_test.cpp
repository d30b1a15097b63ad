#include "common/mvvm/navigator.h"
#include "common/view/widget/busy_overlay.h"
#include "common/view/widget/ring_spinner.h"
#include "pages/home/home_view_model.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "utils/screen_util.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
class BusyOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(600, 400);
        button = new QPushButton("under", &host);
        button->setGeometry(10, 10, 100, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        host.show();
        Navigator::instance().setHost(&host);
    }
    void TearDown() override {
        BusyOverlay::dismiss();
        BusyOverlay::setClock(nullptr);
        Navigator::instance().setHost(nullptr);
    }
    FakePlatform platform;
    QWidget host;
    QPushButton* button = nullptr;
    int clicks = 0;
};
}  // namespace

TEST_F(BusyOverlayTest, ItCoversTheWindowTakesItsClicksAndGoesOnDismiss) {
    BusyOverlay::show("loading");
    QWidget* overlay = BusyOverlay::widget();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_NE(overlay->findChild<RingSpinner*>("busyOverlayRing"), nullptr);
    auto* text = overlay->findChild<QLabel*>("busyOverlayText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "loading");

    QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(50, 30));  // lands on the overlay
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_EQ(clicks, 0);

    host.resize(800, 500);
    turn();
    EXPECT_EQ(overlay->geometry(), host.rect());

    BusyOverlay::dismiss();
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_FALSE(overlay->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(BusyOverlayTest, ANewShowReplacesTheFormAndText) {
    BusyOverlay::show("transcoding");
    BusyOverlay::showProgress(0.3, "T:30%");
    EXPECT_TRUE(BusyOverlay::isProgress());
    EXPECT_DOUBLE_EQ(BusyOverlay::progress(), 0.3);
    QWidget* overlay = BusyOverlay::widget();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->findChild<RingSpinner*>("busyOverlayRing"), nullptr);
    EXPECT_NE(overlay->findChild<QWidget*>("busyOverlayProgress"), nullptr);
    EXPECT_EQ(overlay->findChild<QLabel*>("busyOverlayText")->text(), "T:30%");
    BusyOverlay::showProgress(7, "over");
    EXPECT_DOUBLE_EQ(BusyOverlay::progress(), 1.0);
    BusyOverlay::show();
    EXPECT_FALSE(BusyOverlay::isProgress());
    EXPECT_EQ(BusyOverlay::widget()->findChild<QLabel*>("busyOverlayText"), nullptr);
    EXPECT_EQ(host.findChildren<QWidget*>("busyOverlay").size(), 1) << "one overlay at a time";
}

TEST_F(BusyOverlayTest, ANewPercentRedrawsTheShownFormInPlaceAtMostFourTimesASecond) {
    auto clock = std::make_shared<ManualClock>();
    BusyOverlay::setClock(clock);
    BusyOverlay::showProgress(0.1, "up:10%");
    QWidget* overlay = BusyOverlay::widget();
    ASSERT_NE(overlay, nullptr);
    QPointer<QWidget> ring = overlay->findChild<QWidget*>("busyOverlayProgress");
    QPointer<QLabel> text = overlay->findChild<QLabel*>("busyOverlayText");
    ASSERT_TRUE(ring && text);
    const int draws = BusyOverlay::draws();

    BusyOverlay::showProgress(0.11, "up:11%");
    EXPECT_EQ(text->text(), "up:11%") << "the first change after a quiet time shows at once";
    for (int p = 12; p <= 50; ++p) BusyOverlay::showProgress(p / 100.0, QStringLiteral("up:%1%").arg(p));
    EXPECT_DOUBLE_EQ(BusyOverlay::progress(), 0.5);
    EXPECT_EQ(BusyOverlay::status(), "up:50%");
    EXPECT_EQ(text->text(), "up:11%");
    clock->advance(249);
    EXPECT_EQ(text->text(), "up:11%");
    clock->advance(1);
    EXPECT_EQ(text->text(), "up:50%") << "the last value when the gap ends";
    clock->runAll();
    EXPECT_EQ(BusyOverlay::draws() - draws, 2);
    EXPECT_TRUE(ring && text) << "the same ring and text, changed in place";

    // Another form, or the text coming or going, is built at once.
    BusyOverlay::showProgress(0.6);
    EXPECT_FALSE(text);
    EXPECT_EQ(BusyOverlay::widget()->findChild<QLabel*>("busyOverlayText"), nullptr);
    BusyOverlay::show("transcoding");
    EXPECT_FALSE(ring);
    EXPECT_EQ(BusyOverlay::widget()->findChild<QLabel*>("busyOverlayText")->text(), "transcoding");
    EXPECT_FALSE(clock->nextDue()) << "a build ends the gap";
}

TEST_F(BusyOverlayTest, ItStaysOverADialogOpenedWhileItShows) {
    BusyOverlay::show("loading");
    auto* dialog = new QLabel("dialog");
    dialog->resize(200, 100);
    Navigator::instance().showDialog(dialog, true, {});
    turn();
    const QObjectList children = host.children();
    EXPECT_EQ(children.last(), BusyOverlay::widget()) << "the overlay is the topmost child";
    Navigator::instance().back();
}

TEST_F(BusyOverlayTest, HomeSetsItsLookInDesignUnits) {
    ScreenUtil::setWindowWidth(1500);  // two pixels per unit
    HomeViewModel vm;
    vm.initEasyLoading();
    const BusyOverlayStyle& s = BusyOverlay::style();
    EXPECT_EQ(s.indicatorSize, 140);
    EXPECT_EQ(s.indicatorColor, QColor("#329CFF"));
    EXPECT_EQ(s.progressColor, QColor("#329CFF"));
    EXPECT_EQ(s.radius, 30);
    EXPECT_EQ(s.fontPx, 40);
    EXPECT_EQ(s.textBottomGap, 60);
    EXPECT_EQ(s.contentPadding, QMargins(100, 60, 100, 30));
    EXPECT_EQ(s.maskColor.alpha(), 127);
    EXPECT_EQ(s.textColor, QColor(Qt::black));
    ScreenUtil::setWindowWidth(1200);
}

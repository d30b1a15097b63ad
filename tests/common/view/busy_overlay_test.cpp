/*
 * Drives the busy overlay over a real host window and checks what it covers, how its forms replace
 * each other, when it redraws, how it stacks with dialogs and toasts, how a cancel ends, and its
 * look. BusyOverlay and Navigator are reached through static calls, so their state outlives a test
 * and the fixture resets the host, the overlay and its clock. Tests about timing put in a hand
 * clock before the first show. Where a change is allowed to wait for the event loop, turn() comes
 * before the check.
 */
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/busy_overlay.h"
#include "common/view/widget/ring_spinner.h"
#include "pages/home/home_view_model.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "support/manual_delays.h"
#include "utils/toast_util.h"
#include "utils/screen_util.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// The window under the overlay, with a button whose click count tells whether a click got through.
// The host owns the button.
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
    // Runs while `host` still exists, so the overlay and the navigator let go of it before it is
    // destroyed. The clock is reset as well, or the next test would run on this one's hand clock.
    void TearDown() override {
        BusyOverlay::dismiss();
        BusyOverlay::setClock(nullptr);
        Navigator::instance().setHost(nullptr);
    }
    // Declared before the host, so it is made first and destroyed last.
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
    // The point lies within the button's 10..109 by 10..49, so a click the overlay let through
    // would be counted.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_EQ(clicks, 0);

    host.resize(800, 500);
    // Lets the overlay follow the host's new size before the two are compared.
    turn();
    EXPECT_EQ(overlay->geometry(), host.rect());

    BusyOverlay::dismiss();
    EXPECT_FALSE(BusyOverlay::isShowing());
    // No turn() since dismiss(): the overlay has to be hidden at once, while its object must still
    // exist for this read.
    EXPECT_FALSE(overlay->isVisible());
    // The same button counts a click now, which shows that the zero above came from the overlay.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// Each form is checked without a turn() in between, so the old ring, text or overlay must already
// be gone from the tree, not waiting for a later deletion.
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
    // Progress is held to at most 1, so 7 reads back as 1.0.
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
    // A QPointer turns null when its widget is destroyed, so these two tell a redraw in place from
    // a build of new widgets.
    QPointer<QWidget> ring = overlay->findChild<QWidget*>("busyOverlayProgress");
    QPointer<QLabel> text = overlay->findChild<QLabel*>("busyOverlayText");
    ASSERT_TRUE(ring && text);
    // Building the form may count as drawing, so the redraws are counted from here.
    const int draws = BusyOverlay::draws();

    BusyOverlay::showProgress(0.11, "up:11%");
    EXPECT_EQ(text->text(), "up:11%") << "the first change after a quiet time shows at once";
    // 39 calls within the same instant. progress() and status() follow each call, while the label
    // keeps 11 % until the 250 ms gap that its redraw began has ended.
    for (int p = 12; p <= 50; ++p) BusyOverlay::showProgress(p / 100.0, QStringLiteral("up:%1%").arg(p));
    EXPECT_DOUBLE_EQ(BusyOverlay::progress(), 0.5);
    EXPECT_EQ(BusyOverlay::status(), "up:50%");
    EXPECT_EQ(text->text(), "up:11%");
    clock->advance(249);
    EXPECT_EQ(text->text(), "up:11%");
    clock->advance(1);
    EXPECT_EQ(text->text(), "up:50%") << "the last value when the gap ends";
    clock->runAll();
    // One draw for 11 % and one for 50 %; the values between them are never drawn, and running the
    // clock out adds none.
    EXPECT_EQ(BusyOverlay::draws() - draws, 2);
    EXPECT_TRUE(ring && text) << "the same ring and text, changed in place";

    // Another form, or the text coming or going, is built at once.
    BusyOverlay::showProgress(0.6);
    EXPECT_FALSE(text);
    EXPECT_EQ(BusyOverlay::widget()->findChild<QLabel*>("busyOverlayText"), nullptr);
    BusyOverlay::show("transcoding");
    EXPECT_FALSE(ring);
    EXPECT_EQ(BusyOverlay::widget()->findChild<QLabel*>("busyOverlayText")->text(), "transcoding");
    // A timer left over from the gap could otherwise write an old percent into the new form.
    EXPECT_FALSE(clock->nextDue()) << "a build ends the gap";
}

// The dialog is added to the host after the overlay and would cover it unless the overlay is
// raised again.
TEST_F(BusyOverlayTest, ItStaysOverADialogOpenedWhileItShows) {
    BusyOverlay::show("loading");
    auto* dialog = new QLabel("dialog");
    dialog->resize(200, 100);
    Navigator::instance().showDialog(dialog, true, {});
    turn();
    // Qt keeps this list in stacking order, as raising a widget moves it to the end; the last
    // child is the topmost.
    const QObjectList children = host.children();
    EXPECT_EQ(children.last(), BusyOverlay::widget()) << "the overlay is the topmost child";
    // Closes the dialog, so the shared navigator starts the next test without it.
    Navigator::instance().back();
}

// Bottom to top over the host: dialogs, the busy overlay, toasts, whatever order they came in.
TEST_F(BusyOverlayTest, ToastsDrawAboveTheOverlayAndTheOverlayAboveDialogs) {
    // Toasts appear after a delay; with the delays driven by hand the toast is up at a known
    // point, before the second dialog opens.
    ManualDelays delays;
    auto* first = new QLabel("first dialog");
    first->resize(200, 100);
    Navigator::instance().showDialog(first, true, {});
    BusyOverlay::show("loading");
    ToastUtil::showPcToast(&host, "Upload successful", true);
    delays.advance(ToastUtil::showDelayMs);
    auto* second = new QLabel("second dialog");  // opened while the overlay and the toast show
    second->resize(200, 100);
    Navigator::instance().showDialog(second, true, {});
    BusyOverlay::showProgress(0.5, "uploading:50%");  // a new form keeps its layer
    turn();

    QList<QWidget*> order;  // the host's overlays, bottom to top
    for (QObject* child : host.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Leaves out the fixture's button and hidden widgets. Four remain: a layer for each
        // dialog, the overlay and the toast.
        if (w && w->isVisible() && w != button) order.append(w);
    }
    QWidget* toast = host.findChild<QWidget*>("toast");
    ASSERT_NE(toast, nullptr);
    ASSERT_EQ(order.size(), 4);
    // A dialog is not a direct child of the host but sits inside a layer widget, hence the
    // ancestor check.
    EXPECT_TRUE(order[0]->isAncestorOf(first));
    EXPECT_TRUE(order[1]->isAncestorOf(second));
    EXPECT_EQ(order[2], BusyOverlay::widget());
    EXPECT_EQ(order[3], toast);
    Navigator::instance().back();
    Navigator::instance().back();
}

// A cancel belongs to the overlay, not to one form of it: it survives a change of form, and is
// used up by the first click or Escape or forgotten on dismiss.
TEST_F(BusyOverlayTest, CancelIsAButtonAndEscapeAndHappensOnce) {
    int cancels = 0;
    BusyOverlay::show("transcoding");
    EXPECT_EQ(BusyOverlay::widget()->findChild<QPushButton*>("busyOverlayCancel"), nullptr) << "nothing to cancel";
    // Without a cancel Escape must do nothing; the overlay has to be there still for the calls
    // that follow.
    QTest::keyClick(BusyOverlay::widget(), Qt::Key_Escape);
    BusyOverlay::allowCancel([&] { ++cancels; });
    auto* cancel = BusyOverlay::widget()->findChild<QPushButton*>("busyOverlayCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), StringExtension::tr("cancel"));
    BusyOverlay::showProgress(0.4, "transcoding:40%");
    // Looked up again, since the new form has its own button and the old pointer no longer holds.
    cancel = BusyOverlay::widget()->findChild<QPushButton*>("busyOverlayCancel");
    ASSERT_NE(cancel, nullptr) << "kept by a new form";
    cancel->click();
    EXPECT_EQ(cancels, 1);
    // The cancel is gone at once, but the button only after the event loop has turned: a button
    // must not be destroyed while its own click is being delivered.
    EXPECT_FALSE(BusyOverlay::canCancel());
    turn();
    EXPECT_EQ(BusyOverlay::widget()->findChild<QPushButton*>("busyOverlayCancel"), nullptr) << "the button goes";
    QTest::keyClick(BusyOverlay::widget(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1) << "once";

    // A used cancel does not bar a new one, so the count can go on to 2.
    BusyOverlay::allowCancel([&] { ++cancels; });
    ASSERT_TRUE(BusyOverlay::widget()->hasFocus());
    ToastUtil::showPcToast(&host, "Transcoded. Uploading", true);  // leaves the overlay its focus
    QTest::keyClick(BusyOverlay::widget(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 2) << "Escape is cancel";

    // The work keeps the returned Cancellation and asks it whether to stop. Dismissing means the
    // work has ended, so a cancel() that comes after it must not mark the work as cancelled.
    const Cancellation c = BusyOverlay::showCancellable("uploading");
    BusyOverlay::dismiss();
    EXPECT_FALSE(BusyOverlay::canCancel()) << "dismiss forgets the cancel";
    BusyOverlay::cancel();
    EXPECT_FALSE(c.isCancelled());
    EXPECT_EQ(cancels, 2);
}

// The progress form redrawn in place still gains and loses its cancel button.
TEST_F(BusyOverlayTest, ACancelComingOrGoingBuildsTheProgressFormAgain) {
    auto clock = std::make_shared<ManualClock>();
    BusyOverlay::setClock(clock);
    BusyOverlay::showProgress(0.2, "up:20%");
    // Searches on each call, because a build replaces the button and a kept pointer would go
    // stale.
    const auto button = [] { return BusyOverlay::widget()->findChild<QPushButton*>("busyOverlayCancel"); };
    EXPECT_EQ(button(), nullptr);
    int cancels = 0;
    BusyOverlay::allowCancel([&] { ++cancels; });
    ASSERT_NE(button(), nullptr) << "allowed while the progress form shows";
    // Taken after allowCancel(), whose build made a new label; one taken earlier would be null and
    // say nothing about the next percent.
    QPointer<QLabel> text = BusyOverlay::widget()->findChild<QLabel*>("busyOverlayText");
    BusyOverlay::showProgress(0.3, "up:30%");
    EXPECT_TRUE(text) << "a new percent alone stays in place";
    ASSERT_NE(button(), nullptr);
    button()->click();
    EXPECT_EQ(cancels, 1);
    turn();
    EXPECT_EQ(button(), nullptr) << "the button goes with the cancel";
    // The build that drops the button has to carry over the latest text.
    EXPECT_EQ(BusyOverlay::widget()->findChild<QLabel*>("busyOverlayText")->text(), "up:30%");
}

// The box is drawn dark like the dialogs, its text light, over the dimmed window.
TEST_F(BusyOverlayTest, TheBoxIsDarkWithLightText) {
    // Sizes in the style are worked out from this width when initEasyLoading() runs, so it has to
    // be set first.
    ScreenUtil::setWindowWidth(1200);
    host.resize(1200, 900);
    // The view model is a temporary; the style it sets is kept by BusyOverlay and is put back at
    // the end of this test.
    HomeViewModel().initEasyLoading();
    BusyOverlay::showCancellable("transcoding:40%");
    // Before the label is visible and laid out, its geometry and the picture would not yet agree.
    ASSERT_TRUE(waitUntil([] {
        auto* text = BusyOverlay::widget()->findChild<QLabel*>("busyOverlayText");
        return text && text->isVisible();
    }));
    const QImage shot = host.grab().toImage();
    if (!qEnvironmentVariableIsEmpty("ORVANTA_SAVE_SHOTS")) shot.save(qEnvironmentVariable("ORVANTA_SAVE_SHOTS") + "/busy.png");
    QWidget* box = BusyOverlay::widget()->findChild<QWidget*>("busyOverlayBox");
    ASSERT_NE(box, nullptr);
    const QRect r = box->geometry();
    // The picture is in device pixels and the widgets' geometry in logical ones, so each point is
    // multiplied: with a ratio of 2, (2, 897) is read at (4, 1794).
    const int dpr = int(shot.devicePixelRatio());
    // The middle of the box, 3 px below its top edge: inside the padding, clear of the rounded
    // corners and the text.
    EXPECT_EQ(shot.pixelColor(QPoint(r.left() + r.width() / 2, r.top() + 3) * dpr).rgb(), Theme::Color::dialog.rgb())
        << "the box's ground";
    auto* text = box->findChild<QLabel*>("busyOverlayText");
    ASSERT_NE(text, nullptr);
    // The label lies deeper in the tree, so its place is mapped to the host, whose coordinates the
    // picture has.
    const QRect t(text->mapTo(&host, QPoint(0, 0)), text->size());
    // Counts bright pixels over the whole label, because letters are thin and smoothed and no
    // single point is sure to hit one.
    int light = 0;
    for (int y = t.top(); y <= t.bottom(); ++y)
        for (int x = t.left(); x <= t.right(); ++x) light += qGray(shot.pixel(QPoint(x, y) * dpr)) > 200;
    EXPECT_GT(light, 10) << "light letters on the dark box";
    // Near the bottom left corner, far from the centred box, so just the window and the mask over
    // it are seen.
    const QColor outside = shot.pixelColor(QPoint(2, host.height() - 3) * dpr);
    EXPECT_LT(outside.lightness(), 140) << "the window is dimmed";
    BusyOverlay::setStyle(BusyOverlayStyle());
}

// Sizes are given in design units and turned into pixels by the window width. At two pixels a
// unit, the 140 px indicator is 70 units and the 30 px radius 15.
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
    // Half of 255, cut to a whole number, as for other 50 % colours.
    EXPECT_EQ(s.maskColor.alpha(), 127);
    // Dark like the dialogs, not a white box with black text.
    EXPECT_EQ(s.backgroundColor, Theme::Color::dialog);
    EXPECT_EQ(s.textColor, Theme::Color::dialogText);
    // The default style is dark too, so an overlay shown before the home page has set its look
    // does not differ in ground.
    EXPECT_EQ(BusyOverlayStyle().backgroundColor, Theme::Color::dialog);
    // The width is shared by the whole program; later tests would otherwise lay out at two pixels
    // a unit.
    ScreenUtil::setWindowWidth(1200);
}

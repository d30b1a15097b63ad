/*
 * Checks where toasts are placed and how long they stay. The placement rule is tested as a pure
 * calculation on rectangles. The timing tests put real toasts in a window while ManualDelays
 * stands in for the clock, so a test moves time on by exact milliseconds and then looks up the
 * visible toast by its text. The window must be shown and registered with Navigator before a toast
 * is asked for.
 */
#include "common/mvvm/navigator.h"
#include "support/event_loop.h"
#include "support/manual_delays.h"
#include "utils/toast_util.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace testing_support;

// The x comes from the centre line: 650 - 300/2 = 500. The lowest y is 600 - 20 - 50 = 530, and
// stacking above a toast there gives 530 - 10 - 50 = 470. In the last case the bottom spot spans
// 280 to 580 and meets the one showing, while above it y would be 300 - 10 - 300 = -10, outside
// the window.
TEST(ToastPlacement, GoesAboveTheToastsItWouldTouch) {
    const QSize window(1000, 600);
    const QSize toast(300, 50);
    const int centre = 650, bottom = 20, gap = 10;
    const QRect atBottom(500, 530, 300, 50);
    struct Case {
        const char* what;
        QSize size;
        int centre;
        QList<QRect> shown;
        std::optional<QRect> expected;
    } cases[] = {
        {"alone: at the bottom, centred on 65 %", toast, centre, {}, atBottom},
        {"above one showing", toast, centre, {atBottom}, QRect(500, 470, 300, 50)},
        {"above two showing", toast, centre, {atBottom, QRect(500, 470, 300, 50)}, QRect(500, 410, 300, 50)},
        {"a narrower one below is still under it", toast, centre, {QRect(600, 530, 100, 50)}, QRect(500, 470, 300, 50)},
        {"one that is not under it leaves the bottom free", toast, centre, {QRect(0, 530, 200, 50)}, atBottom},
        {"the room left by one that has gone is used", toast, centre, {QRect(500, 400, 300, 50)}, atBottom},
        {"kept inside the window's right edge", toast, 950, {}, QRect(700, 530, 300, 50)},
        {"no room left above", QSize(300, 300), centre, {QRect(500, 300, 300, 280)}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToastUtil::place(window, c.size, c.centre, c.shown, bottom, gap), c.expected) << c.what;
    }
}

namespace {
class ToastTest : public ::testing::Test {
protected:
    void open(QSize size) {
        window.resize(size);
        window.show();
        Navigator::instance().setHost(&window);
    }
    // Navigator is a singleton that outlives the fixture, so it must let go of the window before
    // the window member is destroyed.
    void TearDown() override { Navigator::instance().setHost(nullptr); }

    // The toast showing `text`, or null when none shows it.
    QWidget* shown(const QString& text) {
        // Finding a toast widget is not enough, because one may exist while hidden; visibility
        // decides.
        for (QWidget* t : window.findChildren<QWidget*>("toast")) {
            auto* label = t->findChild<QLabel*>("toastText");
            if (t->isVisible() && label && label->text() == text) return t;
        }
        return nullptr;
    }

    ManualDelays delays;  // the toasts' one-second wait and their time on screen
    QWidget window;
};
}  // namespace

TEST_F(ToastTest, TwoToastsAskedFor100MsApartDoNotOverlapAndEachShowsItsFullTime) {
    open(QSize(1200, 1000));
    ToastUtil::showPcToast(&window, "Transcoded. Uploading");
    delays.advance(100);
    ToastUtil::showPcToast(&window, "Upload successful", true);
    delays.advance(ToastUtil::showDelayMs);  // 1.1 s: both show
    QWidget* first = shown("Transcoded. Uploading");
    QWidget* second = shown("Upload successful");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->geometry().intersects(second->geometry()));
    EXPECT_LT(second->geometry().bottom(), first->geometry().top()) << "the later one stacks above";
    EXPECT_TRUE(window.rect().contains(first->geometry()));
    EXPECT_TRUE(window.rect().contains(second->geometry()));

    // The clock stands at 1100 ms and the first toast appeared at 1000, so it ends at 2500.
    // Advancing 1399 reaches 2499. The second appeared at 1100 and ends at 2600, hence the steps
    // of 1, 99 and 1 below.
    delays.advance(ToastUtil::visibleMs - 101);  // 1 ms before the first has had its time
    EXPECT_NE(shown("Transcoded. Uploading"), nullptr);
    delays.advance(1);
    EXPECT_EQ(shown("Transcoded. Uploading"), nullptr);
    EXPECT_EQ(shown("Upload successful"), second) << "the later one stays where it is";
    delays.advance(99);
    EXPECT_NE(shown("Upload successful"), nullptr);
    delays.advance(1);
    EXPECT_EQ(shown("Upload successful"), nullptr);
}

TEST_F(ToastTest, AToastWithoutRoomWaitsForTheOneShowingAndThenShowsItsFullTime) {
    open(QSize(600, 100));  // room for one toast only
    ToastUtil::showPcToast(&window, "first");
    delays.advance(100);
    ToastUtil::showPcToast(&window, "second");
    delays.advance(ToastUtil::showDelayMs);
    ASSERT_NE(shown("first"), nullptr);
    EXPECT_EQ(shown("second"), nullptr) << "it waits";

    // This reaches 2500 ms, when the first toast ends. The second was due at 1100, but its 1500 ms
    // count from now, when it really appears, so it lasts until 4000.
    delays.advance(ToastUtil::visibleMs - 100);  // the first has had its time
    EXPECT_EQ(shown("first"), nullptr);
    QWidget* second = shown("second");
    ASSERT_NE(second, nullptr) << "it shows as soon as there is room";
    EXPECT_TRUE(window.rect().contains(second->geometry()));
    delays.advance(ToastUtil::visibleMs - 1);
    EXPECT_NE(shown("second"), nullptr);
    delays.advance(1);
    EXPECT_EQ(shown("second"), nullptr);
}

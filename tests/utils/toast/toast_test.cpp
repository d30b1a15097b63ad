#include "common/mvvm/navigator.h"
#include "support/event_loop.h"
#include "utils/toast_util.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testing_support;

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
// Records when each toast of a window shows and hides, and what was showing then.
class ToastWatch : public QObject {
public:
    struct Seen {
        QPointer<QWidget> toast;
        QString text;
        QRect geometry;
        qint64 shownAt = -1, hiddenAt = -1;
        QList<QRect> othersShowing;
    };
    explicit ToastWatch(QWidget* window) { window->installEventFilter(this); clock.start(); }
    bool allGone(int count) const {
        if (seen.size() < count) return false;
        for (const Seen& s : seen)
            if (s.hiddenAt < 0) return false;
        return true;
    }
    QList<Seen> seen;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ChildAdded && o->objectName() != "toast") {
            auto* child = static_cast<QChildEvent*>(e)->child();
            if (child->objectName() == "toast") child->installEventFilter(this);
        }
        if (o->objectName() == "toast" && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (e->type() == QEvent::Show) {
                Seen s;
                s.toast = w;
                s.text = w->findChild<QLabel*>("toastText")->text();
                s.geometry = w->geometry();
                s.shownAt = clock.elapsed();
                for (const Seen& other : seen)
                    if (other.shownAt >= 0 && other.hiddenAt < 0) s.othersShowing.append(other.geometry);
                seen.append(s);
            } else if (e->type() == QEvent::Hide) {
                for (Seen& s : seen)
                    if (s.toast == w && s.hiddenAt < 0) s.hiddenAt = clock.elapsed();
            }
        }
        return false;
    }

private:
    QElapsedTimer clock;
};

class ToastTest : public ::testing::Test {
protected:
    void open(QSize size) {
        window.resize(size);
        window.show();
        Navigator::instance().setHost(&window);
    }
    void TearDown() override { Navigator::instance().setHost(nullptr); }
    // A toast asked for `delayMs` after the first.
    void toastLater(int delayMs, const QString& text) {
        QTimer::singleShot(delayMs, &window, [this, text] { ToastUtil::showPcToast(&window, text, true); });
    }

    QWidget window;
};
}  // namespace

TEST_F(ToastTest, TwoToastsAskedForCloseTogetherDoNotOverlapAndEachShowsItsFullTime) {
    open(QSize(1200, 1000));
    ToastWatch watch(&window);
    ToastUtil::showPcToast(&window, "Transcoded. Uploading");
    toastLater(100, "Upload successful");
    ASSERT_TRUE(waitUntil([&] { return watch.allGone(2); }, 8000));
    ASSERT_EQ(watch.seen.size(), 2);
    const auto& first = watch.seen[0];
    const auto& second = watch.seen[1];
    EXPECT_EQ(first.text, "Transcoded. Uploading");
    EXPECT_EQ(second.othersShowing, QList<QRect>{first.geometry}) << "both show at once";
    EXPECT_FALSE(first.geometry.intersects(second.geometry));
    EXPECT_LT(second.geometry.bottom(), first.geometry.top()) << "the later one stacks above";
    for (const auto& s : watch.seen) {
        EXPECT_TRUE(window.rect().contains(s.geometry)) << s.text.toStdString();
        EXPECT_GE(s.hiddenAt - s.shownAt, ToastUtil::visibleMs - 5) << s.text.toStdString();
    }
}

TEST_F(ToastTest, AToastWithoutRoomWaitsForTheOneShowingAndThenShowsItsFullTime) {
    open(QSize(600, 100));  // room for one toast only
    ToastWatch watch(&window);
    ToastUtil::showPcToast(&window, "first");
    toastLater(100, "second");
    ASSERT_TRUE(waitUntil([&] { return watch.allGone(2); }, 10000));
    ASSERT_EQ(watch.seen.size(), 2);
    EXPECT_TRUE(watch.seen[1].othersShowing.isEmpty()) << "never two at once";
    EXPECT_GE(watch.seen[1].shownAt, watch.seen[0].hiddenAt);
    for (const auto& s : watch.seen) {
        EXPECT_TRUE(window.rect().contains(s.geometry)) << s.text.toStdString();
        EXPECT_GE(s.hiddenAt - s.shownAt, ToastUtil::visibleMs - 5) << s.text.toStdString();
    }
}

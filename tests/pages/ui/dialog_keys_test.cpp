// Escape and Enter in the dialogs the dialog service shows, typed on the window the
// way a user types them: they reach whatever has the focus, so they also show that
// the dialog on top has it.
#include "common/mvvm/navigator.h"
#include "pages/home/home_view_model.h"
#include "pages/home/password_dialog.h"
#include "pages/paramsConfig/params_config_view_model.h"
#include "pages/union/union_delete_index_dialog.h"
#include "pages/union/union_view_model.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/toast_recorder.h"
#include "utils/dialog_util.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Adds nothing to its base; it is the view model handed to dialogs whose own state doesn't matter
// here.
class BoxViewModel : public ViewModelBase {};

// Puts the dialog service on a real, active window with one field of its own. Tests send keys to
// that window, dialog callbacks add to the log, and the field shows where the focus goes once the
// dialogs are gone.
class DialogKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(1200, 1000);
        pageField = new QLineEdit(&host);
        pageField->setObjectName("pageField");
        host.show();
        host.activateWindow();
        Navigator::instance().setHost(&host);
        // Activation is answered by the window system later, so the test waits for it; without an
        // active window, setting the focus on a widget has no effect yet.
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == host.windowHandle(); }));
        pageField->setFocus();
    }
    // Dialogs are closed while their host is still set, since a test may end with some open.
    void TearDown() override {
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
        // The navigator is a singleton and outlives the fixture, so it must not keep a pointer to
        // this window.
        Navigator::instance().setHost(nullptr);
    }

    // A key pressed and released on the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sent to the window, not to a widget, so that Qt picks the receiver by focus; a dialog
        // without the focus would miss the key.
        QTest::keyClick(host.windowHandle(), key, modifiers);
        turn();
    }
    void type(const QString& text) {
        // Suits plain digits and letters; a character outside Latin-1 would be typed as something
        // else.
        for (const char c : text.toLatin1()) QTest::keyClick(host.windowHandle(), c);
        turn();
    }
    static QWidget* top() { return Navigator::instance().topDialog(); }

    // Declared first, so it is built before the window and the view models and destroyed after
    // them.
    FakePlatform platform;
    QWidget host;
    // Owned by host as its child.
    QLineEdit* pageField = nullptr;
    BoxViewModel box;
    std::shared_ptr<HomeViewModel> home = std::make_shared<HomeViewModel>();
    std::shared_ptr<ParamsConfigViewModel> params = std::make_shared<ParamsConfigViewModel>();
    std::shared_ptr<UnionViewModel> unions = std::make_shared<UnionViewModel>();
    QStringList log;  // what the dialogs did
};

TEST_F(DialogKeysTest, EscapeCancelsOrClosesAndEnterPressesTheDefault) {
    const QDate today(2030, 1, 2);
    // A fixed day makes the picker's result predictable: 07:15 becomes 2030-01-02T07:15:00.
    params->setToday([today] { return today; });
    // The flag decides what Escape reports: "cancel" when it is true, "dismissed" when it is
    // false. The sure callback closes the dialog itself, while the other two just log, and the
    // dialog is expected to be gone after them as well.
    auto confirm = [this](bool cancel) {
        DialogUtil::showDialog(
            "message", 210,
            [this] {
                log << "sure";
                Navigator::instance().back();
            },
            "title", box, 400, [this] { log << "cancel"; }, cancel, [this] { log << "dismissed"; });
    };
    // Logs the text before judging it, so a refused one shows too: "123" has 3 characters, not 8,
    // the callback returns false and the dialog stays. The typing relies on the entry having the
    // focus as soon as the dialog is shown.
    auto password = [this](const QString& typed) {
        PasswordDialog::show(PasswordRequest(
                                 "Orvanta_KE51_0001", 8,
                                 [this](const QString& text) {
                                     log << "submitted " + text;
                                     return text.size() == 8;
                                 },
                                 [this] { log << "cancelled"; }),
                             home);
        type(typed);
    };
    struct Case {
        const char* what;
        std::function<void()> open;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Callback entries come first, then one "a toast" for each toast recorded.
        QStringList log;  // after the key
        int dialogsLeft;
    };
    const Case cases[] = {
        {"confirmation, Escape", [&] { confirm(true); }, Qt::Key_Escape, {}, {"cancel"}, 0},
        {"confirmation, Return", [&] { confirm(true); }, Qt::Key_Return, {}, {"sure"}, 0},
        {"confirmation, Enter on the keypad", [&] { confirm(true); }, Qt::Key_Enter, Qt::KeypadModifier, {"sure"}, 0},
        {"confirmation, Return with Control does nothing", [&] { confirm(true); }, Qt::Key_Return,
         Qt::ControlModifier, {}, 1},
        {"confirmation, Return on a focused cancel",
         [&] {
             confirm(true);
             // With the focus on cancel, Return must press that button and not the default, which
             // would log "sure".
             top()->findChild<QPushButton*>("cancelButton")->setFocus();
         },
         Qt::Key_Return, {}, {"cancel"}, 0},
        {"confirmation without cancel, Escape closes it", [&] { confirm(false); }, Qt::Key_Escape, {},
         {"dismissed"}, 0},
        {"confirmation without cancel, Return", [&] { confirm(false); }, Qt::Key_Return, {}, {"sure"}, 0},
        {"password, Escape", [&] { password("1234"); }, Qt::Key_Escape, {}, {"cancelled"}, 0},
        {"password, Return", [&] { password("12345678"); }, Qt::Key_Return, {}, {"submitted 12345678"}, 0},
        {"password, Return on a refused text stays open", [&] { password("123"); }, Qt::Key_Return, {},
         {"submitted 123"}, 1},
        {"time picker, Escape", [&] { params->showTimePickerDialog(QTime(7, 15), [this](QDateTime t) {
             // Must not run on Escape; the expected log is empty.
             log << t.toString(Qt::ISODate); }); },
         Qt::Key_Escape, {}, {}, 0},
        {"time picker, Return", [&] { params->showTimePickerDialog(QTime(7, 15), [this](QDateTime t) {
             log << t.toString(Qt::ISODate); }); },
         Qt::Key_Return, {}, {"2030-01-02T07:15:00"}, 0},
        {"union delete index, Escape", [&] { UnionDeleteIndexDialog::show(unions); }, Qt::Key_Escape, {}, {}, 0},
        {"union delete index, Return hands the empty text over", [&] { UnionDeleteIndexDialog::show(unions); },
         Qt::Key_Return, {}, {"a toast"}, 0},
        {"content without buttons, Escape closes it even when a tap outside does not",
         [&] {
             // The false turns off closing by a tap outside; Escape has to work regardless.
             DialogUtil::showCustomDialog(new QLabel("rows"), 200, box, 300, false,
                                          [this](QVariant) { log << "closed"; });
         },
         Qt::Key_Escape, {}, {"closed"}, 0},
        {"content without buttons, Return does nothing",
         [&] {
             DialogUtil::showCustomDialog(new QLabel("rows"), 200, box, 300, false,
                                          [this](QVariant) { log << "closed"; });
         },
         Qt::Key_Return, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closing leftovers of the previous case may have logged something, such as "closed".
        log.clear();
        // Sets the starting point for the last check of the loop, and takes the focus back if a
        // toast took it in the case before.
        pageField->setFocus();
        ToastRecorder toasts;
        c.open();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        // Checked before the key is sent, so that a key lost to the page is reported as a focus
        // problem.
        ASSERT_TRUE(top()->isAncestorOf(QApplication::focusWidget())) << "the dialog has the focus";
        press(c.key, c.modifiers);
        for (int i = 0; i < toasts.list.size(); ++i) log << "a toast";
        EXPECT_EQ(log, c.log);
        // Counted before the loop below closes what the key left open.
        EXPECT_EQ(Navigator::instance().dialogCount(), c.dialogsLeft);
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
        turn();
        // A toast takes the focus away on purpose.
        if (toasts.list.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), pageField) << "the focus goes back to the page";
        }
    }
}

// Tab goes round the dialog's own controls, never to the page under it.
TEST_F(DialogKeysTest, TabStaysInsideTheTopDialog) {
    DialogUtil::showDialog("message", 210, {}, "title", box, 400);
    auto* cancel = top()->findChild<QPushButton*>("cancelButton");
    auto* sure = top()->findChild<QPushButton*>("sureButton");
    QList<QWidget*> seen;
    // Four presses go round the two buttons twice, so both wraps from sure to cancel are seen and
    // the page's field would show up if Tab could reach it.
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Tab);
        seen << QApplication::focusWidget();
    }
    EXPECT_EQ(seen, (QList<QWidget*>{cancel, sure, cancel, sure}));
    // Qt reports Shift+Tab as a key of its own, with Shift still held. The focus was on sure, so
    // one step back is cancel.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), cancel);
}

// A held Escape repeats: only the first press counts, so it closes the top box alone.
TEST_F(DialogKeysTest, AHeldEscapeClosesOnlyTheTopBox) {
    for (const char* name : {"below", "above"}) {
        // The name is captured by value because the loop variable is gone when the callback runs;
        // it points to a literal, which stays valid.
        DialogUtil::showDialog(name, 210, {}, name, box, 400, [this, name] { log << name; });
    }
    ASSERT_EQ(Navigator::instance().dialogCount(), 2);
    press(Qt::Key_Escape);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat, which a key click does not produce,
        // so it is built by hand.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        // Looked up anew each time, so a repeat goes to whatever has the focus after "above" has
        // closed. If repeats counted, "below" would close and be logged as well.
        QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    }
    turn();
    EXPECT_EQ(log, QStringList{"above"});
    EXPECT_EQ(Navigator::instance().dialogCount(), 1);
}

// Two displays ask for their passwords at once: the dialogs stack, and whichever is
// on top has its entry focused, so typing goes to it.
TEST_F(DialogKeysTest, StackedPasswordDialogsEachTakeTheTypingWhenOnTop) {
    QStringList submitted;
    // Accepts whatever text it gets, so Return closes the dialog. The name is copied into the
    // callbacks, which run after this helper has returned.
    auto ask = [&](const QString& name) {
        PasswordDialog::show(PasswordRequest(
                                 name, 8,
                                 [&submitted, name](const QString& text) {
                                     submitted << name + ":" + text;
                                     return true;
                                 },
                                 [&submitted, name] { submitted << name + " cancelled"; }),
                             home);
    };
    // Searches inside one dialog, because stacked password dialogs use the same object name for
    // their entries.
    auto entryOf = [](QWidget* dialog) { return dialog->findChild<QLineEdit*>("passwordEntry"); };

    // Over one another: the second takes the typing, then the first again.
    ask("first");
    QWidget* first = top();
    // Half a password, left unsent: it has to survive the second dialog and is completed to
    // 11111111 later.
    type("1111");
    ask("second");
    QWidget* second = top();
    ASSERT_NE(first, second);
    EXPECT_EQ(QApplication::focusWidget(), entryOf(second));
    type("22222222");
    EXPECT_EQ(entryOf(second)->text(), "22222222");
    EXPECT_EQ(entryOf(first)->text(), "1111") << "nothing typed reaches the dialog below";
    press(Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{"second:22222222"});
    // Fatal, since the rest of the test types into the first dialog.
    ASSERT_EQ(top(), first);
    EXPECT_EQ(QApplication::focusWidget(), entryOf(first));
    type("1111");
    press(Qt::Key_Return);
    EXPECT_EQ(submitted, (QStringList{"second:22222222", "first:11111111"}));
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);

    // One after the other: the second opens as the first closes.
    submitted.clear();
    ask("third");
    type("33333333");
    press(Qt::Key_Return);
    ask("fourth");
    // The focus belongs to the new dialog, not to the page that regained it when the third one
    // closed.
    EXPECT_EQ(QApplication::focusWidget(), entryOf(top()));
    type("44444444");
    press(Qt::Key_Return);
    EXPECT_EQ(submitted, (QStringList{"third:33333333", "fourth:44444444"}));

    // Escape cancels the top one only; a password dialog under another box keeps
    // the typing once that box closes.
    submitted.clear();
    ask("fifth");
    DialogUtil::showDialog("message", 210, {}, "title", box, 400);
    // Reaches the message box on top, so the password request below must not be reported as
    // cancelled.
    press(Qt::Key_Escape);
    EXPECT_TRUE(submitted.isEmpty());
    ASSERT_EQ(Navigator::instance().dialogCount(), 1);
    type("55555555");
    EXPECT_EQ(entryOf(top())->text(), "55555555");
    // Now the password dialog is on top, and the same key cancels it; the eight typed characters
    // are not submitted.
    press(Qt::Key_Escape);
    EXPECT_EQ(submitted, QStringList{"fifth cancelled"});
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
}

}  // namespace

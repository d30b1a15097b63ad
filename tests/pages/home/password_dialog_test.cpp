// The password dialog that Home installs for the device link, against a display on
// loopback: what it shows, its buttons and keys, and that closing it any other way
// cancels the attempt.
#include "common/mvvm/common_get_material_app.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/view_model_registry.h"
#include "config/global_config.h"
#include "pages/home/home_page.h"
#include "pages/home/home_view_model.h"
#include "common/translation/translation_manager.h"
#include "common/view/theme/theme.h"
#include "pages/home/password_dialog.h"
#include "support/fake_devices.h"
#include "support/fake_platform.h"
#include "support/shipped_table.h"
#include "support/toast_recorder.h"
#include "utils/pc_sp_util.h"
#include "utils/screen_util.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace testing_support;

namespace {

const QString kName = QStringLiteral("Orvanta_KE51_0009");
// Exactly eight characters, the length the dialog takes, so left(5) of it serves as a text that is
// too short.
const QString kSecret = QStringLiteral("24681357");

// Each test begins in the middle of a connection attempt: the device has asked for a password and
// the dialog is open.
class PasswordDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(800, 600);
        host.show();
        // The entry can only receive the keyboard focus in an active window.
        host.activateWindow();
        // The host has to be set before the connection starts, since the dialog is opened on it.
        Navigator::instance().setHost(&host);
        display = startFake(kName, kSecret);
        device = std::make_shared<HoloDevice>(display->host(), true, kName, false, configFor(*display));
        // Installed before connectDevice, which needs the prompt because no password is stored
        // yet.
        device->setPasswordPrompt(PasswordDialog::prompt(home));
        // Collects the result of each attempt. As long as codes is empty, the attempt is still
        // waiting.
        device->connectDevice([this](int code) { codes.push_back(code); });
        ASSERT_TRUE(waitUntil([] { return Navigator::instance().dialogCount() == 1; }));
        dialog = Navigator::instance().topDialog();
        ASSERT_TRUE(dialog);
        entry = dialog->findChild<QLineEdit*>(QStringLiteral("passwordEntry"));
        sure = dialog->findChild<QPushButton*>(QStringLiteral("sureButton"));
        cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        ASSERT_TRUE(entry && sure && cancel);
    }
    // Navigator outlives the fixture, so it must let go of the host widget before that is
    // destroyed.
    void TearDown() override { Navigator::instance().setHost(nullptr); }

    FakePlatform platform;
    QWidget host;
    std::shared_ptr<HomeViewModel> home = std::make_shared<HomeViewModel>();
    std::unique_ptr<fake::FakeDisplay> display;
    std::shared_ptr<HoloDevice> device;
    std::vector<int> codes;
    // This and the three pointers below belong to the open dialog and must not be used once it has
    // closed.
    QWidget* dialog = nullptr;
    QLineEdit* entry = nullptr;
    QPushButton* sure = nullptr;
    QPushButton* cancel = nullptr;
};

TEST_F(PasswordDialogTest, OpensEmptyWithTheEntryFocused) {
    EXPECT_TRUE(entry->text().isEmpty()) << "never pre-filled";
    // Focus arrives through the event loop, so it is waited for rather than checked at once.
    EXPECT_TRUE(waitUntil([&] { return entry->hasFocus(); }));
    EXPECT_EQ(entry->maxLength(), 8);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
}

// Qt hides a focused, centred field's placeholder: this one still shows its hint in the
// middle, with the caret at the hint's start, and the typed bullets stay centred.
TEST_F(PasswordDialogTest, ShowsItsHintAndCaretWhileEmptyAndFocused) {
    ASSERT_TRUE(waitUntil([&] { return entry->hasFocus(); }));
    // The columns of the field's picture that hold pixels near `colour`.
    auto columns = [&](const QColor& colour) {
        const QImage shot = entry->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QList<int> xs;
        for (int x = 0; x < shot.width(); ++x) {
            for (int y = 0; y < shot.height(); ++y) {
                const QColor c(shot.pixel(x, y));
                if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 30) {
                    xs << x;
                    break;
                }
            }
        }
        return xs;
    };
    const QList<int> hint = columns(Theme::Color::mutedText);
    ASSERT_GT(hint.size(), entry->width() / 8) << "the hint shows";
    const int left = hint.first();
    const int right = entry->width() - 1 - hint.last();
    EXPECT_LE(qAbs(left - right), entry->width() / 20) << "centred: " << left << " | " << right;
    // The caret: what changes inside the field when the focus leaves it (the ring aside)
    // is a narrow upright bar at the hint's start; it shows at once on focus.
    const int inset = ScreenUtil::w(6);
    const QRect inside = entry->rect().adjusted(inset, inset, -inset, -inset);
    const QImage focused = entry->grab().toImage().convertToFormat(QImage::Format_RGB32);
    sure->setFocus();
    ASSERT_TRUE(waitUntil([&] { return !entry->hasFocus(); }));
    const QImage unfocused = entry->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect caret;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) caret |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(caret.isEmpty()) << "a caret";
    EXPECT_LE(caret.width(), ScreenUtil::w(4));
    EXPECT_GE(caret.height(), entry->fontMetrics().ascent());
    EXPECT_NEAR(caret.left(), left, ScreenUtil::w(8)) << "at the hint's start";
    EXPECT_EQ(columns(Theme::Color::mutedText), hint) << "the hint stays where it is without the focus";
    entry->setFocus();
    ASSERT_TRUE(waitUntil([&] { return entry->hasFocus(); }));

    QTest::keyClicks(entry, "2468");
    const QList<int> bullets = columns(Theme::Color::dialogText);
    ASSERT_FALSE(bullets.isEmpty());
    EXPECT_LE(qAbs(bullets.first() - (entry->width() - 1 - bullets.last())), entry->width() / 20) << "typed: centred";
    EXPECT_TRUE(columns(Theme::Color::mutedText).size() < hint.size() / 4) << "no hint once typed";
}

TEST_F(PasswordDialogTest, EightCharactersLogInAndCloseIt) {
    // The ten characters "2468135799" become "24681357", which is the right password, so the login
    // below also proves where the text was cut.
    entry->setText(kSecret + QStringLiteral("99"));  // typing beyond 8 is cut off
    EXPECT_EQ(entry->text().size(), 8);
    sure->click();
    ASSERT_TRUE(waitUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::connected});
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    // A successful login stores the password under the display's name and address.
    EXPECT_TRUE(platform.secrets->values.value(PcSpUtil::displayPasswordKey(kName, display->host())) == kSecret);
}

// Enter in the entry presses "sure", Escape presses "cancel": the same outcomes as
// the buttons.
TEST_F(PasswordDialogTest, EnterPressesSureAndEscapeCancel) {
    struct Case {
        const char* what;
        QString typed;
        Qt::Key key;
        // Empty when the attempt is expected to go on waiting.
        std::vector<int> codes;  // once the attempt has ended
        int dialogsLeft;
    };
    // The case that leaves its dialog open has to stay last: the others start by waiting for
    // exactly one dialog, and the one left over is closed after the loop.
    const Case cases[] = {
        {"Enter with eight characters", kSecret, Qt::Key_Return, {HoloDevice::connected}, 0},
        {"Enter on the keypad", kSecret, Qt::Key_Enter, {HoloDevice::connected}, 0},
        {"Escape", kSecret, Qt::Key_Escape, {HoloDevice::noConnection}, 0},
        {"Enter with five characters stays open", kSecret.left(5), Qt::Key_Return, {}, 1},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case uses the dialog opened by SetUp. Later ones drop the old connection and
        // start a new attempt.
        if (!first) {
            device->release();
            platform.secrets->values.clear();  // so the next attempt asks again
            codes.clear();
            device->connectDevice([this](int code) { codes.push_back(code); });
            ASSERT_TRUE(waitUntil([] { return Navigator::instance().dialogCount() == 1; }));
            // The former entry went away with its dialog, so the pointer is fetched again from the
            // new one.
            entry = Navigator::instance().topDialog()->findChild<QLineEdit*>(QStringLiteral("passwordEntry"));
            ASSERT_TRUE(entry);
        }
        first = false;
        entry->setText(c.typed);
        QTest::keyClick(entry, c.key);
        // Where no result is expected there is nothing to wait for, and the checks follow
        // directly.
        if (!c.codes.empty()) {
            ASSERT_TRUE(waitUntil([&] { return !codes.empty(); }));
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(Navigator::instance().dialogCount(), c.dialogsLeft);
    }
    // Closes the dialog that the last case left open.
    Navigator::instance().back();
}

TEST_F(PasswordDialogTest, ShortTextStaysOpenWithAToast) {
    ToastRecorder toasts;
    entry->setText(kSecret.left(5));
    sure->click();
    // The text was refused by the dialog itself: one toast, the dialog still there and no result
    // for the attempt.
    EXPECT_EQ(toasts.list.size(), 1);
    EXPECT_EQ(Navigator::instance().dialogCount(), 1);
    EXPECT_TRUE(codes.empty());
    cancel->click();
    // Checked without waiting, so cancelling has to report its result during the click.
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::noConnection});
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    // The display saw no connection at all: the password is asked for before the device connects.
    EXPECT_EQ(display->connectionCount(), 0);
}

TEST_F(PasswordDialogTest, ClosingItOtherwiseCancels) {
    Navigator::instance().back();  // as a click outside does
    ASSERT_TRUE(waitUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::noConnection});
    EXPECT_EQ(display->connectionCount(), 0);
    // The attempt must have ended as well, not just its dialog, or the device would stay in the
    // connecting state.
    EXPECT_FALSE(device->isConnecting());
}

// The Home screen installs the dialog as the device link's prompt for as long as it lives.
TEST(HomePasswordPrompt, HomeInstallsTheDialogWhileItLives) {
    FakePlatform platform;
    GlobalConfig::splashVideoPath.clear();
    // A prompt left behind by another test would make the check after start-up meaningless.
    ASSERT_FALSE(PasswordPrompts::current());
    QPointer<CommonGetMaterialApp> root = new CommonGetMaterialApp(new HomePage);
    root->resize(1200, 1000);
    root->show();
    turn();
    const PasswordPrompt prompt = PasswordPrompts::current();
    ASSERT_TRUE(prompt);
    bool cancelled = false;
    // Calls the prompt directly, without a device: a name, a length of 8, a callback that accepts
    // the text and one that notes the cancellation.
    prompt(PasswordRequest(kName, 8, [](const QString&) { return true; }, [&] { cancelled = true; }));
    ASSERT_EQ(Navigator::instance().dialogCount(), 1);
    EXPECT_TRUE(Navigator::instance().topDialog()->findChild<QLineEdit*>(QStringLiteral("passwordEntry")));
    // Going back must run the cancel callback before it returns, as the flag is read on the next
    // line.
    Navigator::instance().back();
    EXPECT_TRUE(cancelled);
    delete root.data();
    turn();
    EXPECT_FALSE(PasswordPrompts::current());
    // This test has no fixture, so it empties the shared registry itself; otherwise later lookups
    // could find its view models.
    ViewModelRegistry::instance().clear();
}

}  // namespace

// The prompt is one translated sentence with the display's name in its place, in
// every language (not words joined round the name).
TEST(PasswordPromptText, IsOneSentenceWithTheNameInEveryLanguage) {
    const QHash<QString, QString> expected = {
        {"en", "Please enter the password of " + kName},
        {"ru", QString::fromUtf8("Введите пароль устройства ") + kName},
        {"zh", QString::fromUtf8("请输入 ") + kName + QString::fromUtf8(" 的设备密码")},
    };
    TranslationManager& tm = TranslationManager::instance();
    for (const QString& language : GlobalConfig::languageNames()) {
        SCOPED_TRACE(language.toStdString());
        loadShippedTable(language);
        const QStringList codes = GlobalConfig::countryLanguageCodeOf(language);
        std::unique_ptr<QWidget> dialog(PasswordDialog::build(PasswordRequest(kName, 8, [](const QString&) { return true; }, [] {})));
        auto* prompt = dialog->findChild<QLabel*>("passwordPrompt");
        ASSERT_NE(prompt, nullptr);
        const QString text = prompt->text();
        EXPECT_EQ(text.count(kName), 1) << text.toStdString();
        EXPECT_FALSE(text.contains('%')) << text.toStdString();
        if (expected.contains(codes[0]) && (codes[0] != "zh" || codes[1] == "CN")) {
            EXPECT_EQ(text, expected.value(codes[0]));
        }
    }
    tm.setCountryAndLanguage("CN", "zh");
}

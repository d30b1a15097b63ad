/*
 * Connects HoloDevice to a fake display on a loopback address and checks the result code, the
 * failure reason, the stored secrets and the frames the display saw. Two kinds of time are at
 * work: links and callbacks run on the Qt event loop, while login silences and time-outs run on a
 * ManualClock handed over in the link config. LoginDriver joins them, turning the loop until a
 * login frame arrives and then moving the clock. A table of cases covers single attempts from
 * start to end; the Login fixture covers prompts, shared attempts, repeated logins and how long a
 * password stays in memory.
 */
#include "support/fake_devices.h"
#include "support/fake_platform.h"
#include "utils/pc_sp_util.h"

#include "support/fail_reasons.h"
#include "support/manual_clock.h"
#include "support/user_message_recorder.h"

#include <QMutex>

using namespace testing_support;
using fake::FakeFault;
using fake::LoginAnswer;

namespace {

const QString kName = QStringLiteral("Orvanta_KE51_0007");
const QString kSecret = QStringLiteral("31415926");
// As long as kSecret, so it passes the prompt's length check and only the display can refuse it.
const QString kWrong = QStringLiteral("27182818");

// Every message logged while a test runs, to prove no password reaches the log.
QStringList& capturedMessages() {
    // A Qt message handler is a plain function and can carry no state, so the list lives in a
    // static that both the handler and the tests reach.
    static QStringList messages;
    return messages;
}

// Messages are only collected, not passed on to the previous handler, so nothing is printed while
// this one is installed.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedMessages().append(message);
}

// What the secret store holds for the display's name before: at its address, or kept
// in a way that must never be sent (under the name alone, or for another address).
enum class Stored { none, empty, correct, wrong, nameOnly, otherAddress, wrongHereRightElsewhere };
// `notExpected` requires that the prompt never opens; each of the others requires that it opens
// exactly once.
enum class Prompt { notExpected, typeCorrect, typeWrong, cancel };
enum class Display { check, silent, close, acceptThenClose, portClosed };
enum class Left { nothing, empty, correct, wrong };

// The fields up to `display` set the scene, the last three are the expected outcome. The codes are
// those of HoloDevice: 0 connected, 1 login refused, 2 no connection.
struct LoginCase {
    const char* what;
    // False for a hot spot, which is given no password and must receive no login frame.
    bool isNet;
    Stored stored;
    Prompt prompt;
    Display display;
    int code;
    Left left;  // what the secret store holds for the display afterwards
    FailReason reason;  // why the attempt failed, as the connection tells it
};

// googletest prints a failing parameter through this operator; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const LoginCase& c) { return os << c.what; }

// Runs a login on the hand-driven engine clock to its end: the silence after the
// display's answer, or the time-out when it answers nothing. Connects and refusals
// that need no login end without the clock.
struct LoginDriver {
    // The lambda is polled until `done` holds. With `moveClock` false it only waits, for attempts
    // that must end by events on the link alone.
    bool run(HoloDevice& device, fake::FakeDisplay& display, bool displayAnswers, const std::function<bool()>& done,
             int timeoutMs, bool moveClock = true) {
        return waitUntil([&] {
            if (done() || !moveClock) return done();
            // The clock may move only once a new login frame has reached the display and the
            // device has nothing but that login pending. Moved earlier, the time would pass before
            // the login's own timers are running.
            if (display.framesWithCode(0xFF).size() > loginsSeen && device.pendingCommands() == QList<quint8>{0xFF}) {
                // The end of an answer is recognised by silence, so at least one byte must have
                // arrived before the gap is run off. Otherwise the login would be counted as
                // handled with no answer to complete.
                if (displayAnswers && device.receivedBytes() > 0) {
                    ++loginsSeen;
                    clock->advance(device.receiveGap());
                } else if (!displayAnswers) {
                    // Counted before the clock moves, so later polls do not run the same time-out
                    // again.
                    ++loginsSeen;
                    // The time-out is pinned to the millisecond: with 3000 the login must still be
                    // open at 2999 and may end at 3000.
                    clock->advance(timeoutMs - 1);
                    EXPECT_FALSE(done()) << "the login ended before its time-out";
                    clock->advance(1);
                }
            }
            return done();
        }, 10000);
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Kept across calls of `run`. After a first login it is 1, so a second call waits until the
    // display has seen two login frames instead of reacting to the old one.
    qsizetype loginsSeen = 0;
};

// Runs each row of the table with a message handler of its own. The handler belongs to the whole
// process, so TearDown has to put the previous one back.
class ConnectMatrix : public ::testing::TestWithParam<LoginCase> {
protected:
    void SetUp() override {
        capturedMessages().clear();
        previousHandler = qInstallMessageHandler(captureMessage);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    QtMessageHandler previousHandler = nullptr;
    FakePlatform platform;
    LoginDriver driver;
};

TEST_P(ConnectMatrix, CodeAndWhatIsStored) {
    const LoginCase& c = GetParam();
    const QString key = PcSpUtil::displayPasswordKey(kName, QStringLiteral("127.0.0.2"));
    QString unsendable;  // an entry that stays as it is and is never sent
    switch (c.stored) {
    case Stored::none: break;
    case Stored::empty: platform.secrets->values[key] = QString(); break;
    case Stored::correct: platform.secrets->values[key] = kSecret; break;
    case Stored::wrong: platform.secrets->values[key] = kWrong; break;
    case Stored::nameOnly: unsendable = QStringLiteral("display-password:") + kName; break;
    case Stored::otherAddress: unsendable = PcSpUtil::displayPasswordKey(kName, QStringLiteral("127.0.0.9")); break;
    case Stored::wrongHereRightElsewhere:
        platform.secrets->values[key] = kWrong;
        unsendable = PcSpUtil::displayPasswordKey(kName, QStringLiteral("127.0.0.9"));
        break;
    }
    // The entry that must not be used holds the right password on purpose. If the device sent it,
    // the login would succeed and the row's expected code would not match.
    if (!unsendable.isEmpty()) platform.secrets->values[unsendable] = kSecret;

    // The address is fixed because the key above was built with it; a display on another address
    // would never find the entry.
    auto display = startFake(kName, c.isNet ? kSecret : QString(), QStringLiteral("127.0.0.2"));
    DeviceLinkConfig config = configFor(*display);
    config.steadyClock = driver.clock;
    if (c.display == Display::silent) display->setLoginAnswer(LoginAnswer::silent);
    if (c.display == Display::close) display->setLoginAnswer(LoginAnswer::close);
    if (c.display == Display::acceptThenClose) {
        FakeFault closing;
        closing.closeLink = true;
        // The fault is tied to the login frame, so the link opens normally and breaks only once
        // the login is under way.
        display->addFault(closing, 0xFF);
    }
    if (c.display == Display::portClosed) {
        // The fake display keeps running and only the command port is replaced, so the link itself
        // fails and the display sees no login.
        config.setPort(display->host(), DeviceLinkKind::command, closedPort(display->host()));
    }

    auto device = std::make_shared<HoloDevice>(display->host(), c.isNet, kName, false, config);
    int prompts = 0;
    device->setPasswordPrompt([&](PasswordRequest request) {
        ++prompts;
        EXPECT_EQ(request.deviceName(), kName);
        EXPECT_EQ(request.length(), 8);
        switch (c.prompt) {
        case Prompt::typeCorrect: EXPECT_TRUE(request.submit(kSecret)); break;
        // True although the password is wrong: submit judges the length alone, and the display
        // decides the rest.
        case Prompt::typeWrong: EXPECT_TRUE(request.submit(kWrong)); break;
        case Prompt::cancel:
        // An unexpected prompt is cancelled too, so the attempt ends at once and the count below
        // reports it, instead of the test hanging until its limit.
        case Prompt::notExpected: request.cancel(); break;
        }
    });

    std::vector<int> codes;
    const qint64 clockAtStart = driver.clock->nowMs();
    device->connectDevice([&](int code) { codes.push_back(code); });
    EXPECT_TRUE(codes.empty()) << "the result comes on a later turn";
    // A display that answers and closes at once ends the attempt without any clock.
    ASSERT_TRUE(driver.run(*device, *display, c.display == Display::check, [&] { return !codes.empty(); },
                           config.passwordReplyTimeoutMs, c.display != Display::acceptThenClose));
    // One more turn of the loop gives a wrongly repeated callback the chance to show up in the
    // count below.
    turn();

    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes.at(0), c.code);
    EXPECT_EQ(device->connectFailure(), c.reason);
    EXPECT_EQ(device->isConnected, c.code == HoloDevice::connected);
    EXPECT_FALSE(device->isConnecting());
    EXPECT_EQ(prompts, c.prompt == Prompt::notExpected ? 0 : 1);
    if (c.display == Display::portClosed) {
        EXPECT_EQ(driver.clock->nowMs(), clockAtStart) << "a closed port fails without waiting for a login";
    }

    // What the secret store holds afterwards: only the display's own entry, if any.
    const bool present = platform.secrets->values.contains(key);
    // value() gives an empty string for a missing key as well, so `present` is needed to tell an
    // erased entry, which stays with empty text, from one that never existed.
    const QString value = platform.secrets->values.value(key);
    switch (c.left) {
    case Left::nothing: EXPECT_FALSE(present); break;
    case Left::empty: EXPECT_TRUE(present && value.isEmpty()); break;
    case Left::correct: EXPECT_TRUE(present && value == kSecret) << "the accepted password is not what is stored"; break;
    case Left::wrong: EXPECT_TRUE(present && value == kWrong) << "the stored password changed"; break;
    }
    for (const QString& other : platform.secrets->values.keys()) {
        if (other != key) {
            // With no extra entry in the scene `unsendable` is empty, so any other key in the
            // store fails here.
            EXPECT_EQ(other, unsendable);
        }
    }
    if (!unsendable.isEmpty()) {
        EXPECT_TRUE(platform.secrets->values.value(unsendable) == kSecret) << "another entry changed";
    }

    const auto logins = display->framesWithCode(0xFF);
    // No login frame is due from a hot spot, a closed port or a cancelled prompt. In the other
    // rows, silent displays included, exactly one is due, so a hidden second try would fail the
    // row.
    const bool triedLogin = c.isNet && c.display != Display::portClosed && c.prompt != Prompt::cancel;
    EXPECT_EQ(logins.size(), triedLogin ? 1 : 0);
    if (c.code == HoloDevice::connected && c.isNet) {
        EXPECT_EQ(device->receiveGap(), 1000);
        EXPECT_EQ(device->minReceiveGap(), 500);
        EXPECT_EQ(device->receiveGapStep(), 200);
    }
    if (c.code != HoloDevice::connected) {
        // The display notices the closing on a later turn, so this waits instead of checking once.
        // A failed attempt must leave no link behind.
        EXPECT_TRUE(waitUntil([&] { return display->openConnections() == 0; }, 3000));
    }
    for (const QString& message : capturedMessages()) {
        EXPECT_FALSE(message.contains(kSecret) || message.contains(kWrong)) << "a password reached the log";
    }
}

// Two rules run through the rows. Only a refusal erases a stored password; a time-out or a lost
// link leaves it, as with "stored password, silent display": code 2, entry still correct. A typed
// password is stored only after the whole login has succeeded, so one that was accepted before the
// link closed leaves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectMatrix,
    ::testing::Values(
        LoginCase{"hot spot connects without a login", false, Stored::none, Prompt::notExpected, Display::check, 0, Left::nothing, FailReason::none},
        LoginCase{"hot spot, port closed", false, Stored::none, Prompt::notExpected, Display::portClosed, 2, Left::nothing, FailReason::noLink},
        LoginCase{"stored password accepted", true, Stored::correct, Prompt::notExpected, Display::check, 0, Left::correct, FailReason::none},
        LoginCase{"stored password refused is erased", true, Stored::wrong, Prompt::notExpected, Display::check, 1, Left::empty, FailReason::refused},
        LoginCase{"stored password, silent display", true, Stored::correct, Prompt::notExpected, Display::silent, 2, Left::correct, FailReason::timeout},
        LoginCase{"stored password, display closes", true, Stored::correct, Prompt::notExpected, Display::close, 2, Left::correct, FailReason::noLink},
        LoginCase{"stored password accepted, then the link closes", true, Stored::correct, Prompt::notExpected,
                  Display::acceptThenClose, 2, Left::correct, FailReason::noLink},
        LoginCase{"typed password accepted, then the link closes", true, Stored::none, Prompt::typeCorrect,
                  Display::acceptThenClose, 2, Left::nothing, FailReason::noLink},
        LoginCase{"stored password, port closed", true, Stored::correct, Prompt::notExpected, Display::portClosed, 2, Left::correct, FailReason::noLink},
        LoginCase{"typed password accepted is stored", true, Stored::none, Prompt::typeCorrect, Display::check, 0, Left::correct, FailReason::none},
        LoginCase{"empty entry counts as none", true, Stored::empty, Prompt::typeCorrect, Display::check, 0, Left::correct, FailReason::none},
        LoginCase{"typed password refused is not stored", true, Stored::none, Prompt::typeWrong, Display::check, 1, Left::nothing, FailReason::refused},
        LoginCase{"typed password, silent display", true, Stored::none, Prompt::typeCorrect, Display::silent, 2, Left::nothing, FailReason::timeout},
        LoginCase{"typed password, port closed", true, Stored::none, Prompt::typeCorrect, Display::portClosed, 2, Left::nothing, FailReason::noLink},
        LoginCase{"prompt cancelled", true, Stored::none, Prompt::cancel, Display::check, 2, Left::nothing, FailReason::cancelled},
        LoginCase{"an entry under the name alone is not sent", true, Stored::nameOnly, Prompt::cancel, Display::check, 2,
                  Left::nothing, FailReason::cancelled},
        LoginCase{"an entry of another address is not sent", true, Stored::otherAddress, Prompt::typeCorrect,
                  Display::check, 0, Left::correct, FailReason::none},
        LoginCase{"a refusal erases only this address's entry", true, Stored::wrongHereRightElsewhere,
                  Prompt::notExpected, Display::check, 1, Left::empty, FailReason::refused}));

// Starts a password display and a device for it, but does not connect. Each test first puts in
// place the prompt or entry it needs, then calls connectDevice and lets `finish` run the login.
class Login : public ::testing::Test {
protected:
    void SetUp() override {
        display = startFake(kName, kSecret);
        config = configFor(*display);
        config.steadyClock = driver.clock;
        device = std::make_shared<HoloDevice>(display->host(), true, kName, false, config);
    }
    // Drives the login until `done` holds.
    bool finish(const std::function<bool()>& done, bool displayAnswers = true) {
        return driver.run(*device, *display, displayAnswers, done, config.passwordReplyTimeoutMs);
    }

    // Members go in reverse order, so the fixture lets go of the device before the display, the
    // clock and the platform it works with.
    FakePlatform platform;
    LoginDriver driver;
    std::unique_ptr<fake::FakeDisplay> display;
    DeviceLinkConfig config;
    std::shared_ptr<HoloDevice> device;
};

TEST_F(Login, SevenCharactersKeepThePromptOpenUntilEight) {
    UserMessageRecorder told;
    // The request is copied out of the callback and answered later, as a dialog would do it.
    std::optional<PasswordRequest> open;
    device->setPasswordPrompt([&](PasswordRequest request) { open = request; });
    std::vector<int> codes;
    device->connectDevice([&](int code) { codes.push_back(code); });
    ASSERT_TRUE(waitUntil([&] { return open.has_value(); }));

    EXPECT_FALSE(open->submit(kSecret.left(7)));
    EXPECT_EQ(told.list, (QList<UserMessage>{{QStringLiteral("plzInput8Password"), QString(), false}}));
    EXPECT_FALSE(device->passwordLogin) << "a refused entry is not taken";
    EXPECT_TRUE(device->isConnecting());
    EXPECT_TRUE(codes.empty());

    EXPECT_TRUE(open->submit(kSecret));
    ASSERT_TRUE(finish([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::connected});
    EXPECT_TRUE(open->isSettled());
    EXPECT_TRUE(open->submit(kWrong)) << "a settled prompt only closes";
    open->cancel();
    // Running off all remaining timers and turning the loop once more would bring out a late
    // second result from the calls on the settled request.
    driver.clock->runAll();
    turn();
    EXPECT_EQ(codes.size(), 1u);
    // Only the eight characters opened a connection: the seven never did.
    EXPECT_EQ(display->connectionCount(), 1);
    EXPECT_EQ(display->framesWithCode(0xFF).size(), 1);
}

TEST_F(Login, CallersOfOneAttemptShareItsResultInOrder) {
    int prompts = 0;
    device->setPasswordPrompt([&](PasswordRequest request) {
        ++prompts;
        request.submit(kSecret);
    });
    // Each pair is the caller's number and its code, so {1, 0}, {2, 0} shows both the order and
    // the shared success.
    std::vector<std::pair<int, int>> codes;
    device->connectDevice([&](int code) { codes.push_back({1, code}); });
    device->connectDevice([&](int code) { codes.push_back({2, code}); });
    ASSERT_TRUE(finish([&] { return codes.size() == 2; }));
    EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(display->connectionCount(), 1);
}

TEST_F(Login, CancelAnswersEveryWaitingCallerAndOnlyThem) {
    std::optional<PasswordRequest> open;
    device->setPasswordPrompt([&](PasswordRequest request) { open = request; });
    std::vector<int> first;
    device->connectDevice([&](int code) { first.push_back(code); });
    device->connectDevice([&](int code) { first.push_back(code); });
    ASSERT_TRUE(waitUntil([&] { return open.has_value(); }));
    open->cancel();
    // Checked without a wait: cancel has answered both callers by the time it returns.
    EXPECT_EQ(first, (std::vector<int>{2, 2}));

    // Without the reset the next wait would be satisfied by the request that is already settled.
    open.reset();
    std::vector<int> second;
    device->connectDevice([&](int code) { second.push_back(code); });
    ASSERT_TRUE(waitUntil([&] { return open.has_value(); }));
    open->cancel();
    EXPECT_EQ(second, std::vector<int>{2});
    // Still two: the callers of the first attempt are forgotten once answered and hear nothing of
    // the second.
    EXPECT_EQ(first.size(), 2u);
}

TEST_F(Login, RefusedStoredPasswordMakesTheNextAttemptAsk) {
    platform.secrets->values[PcSpUtil::displayPasswordKey(kName, display->host())] = kWrong;
    int prompts = 0;
    device->setPasswordPrompt([&](PasswordRequest request) {
        ++prompts;
        request.submit(kSecret);
    });
    std::vector<int> codes;
    device->connectDevice([&](int code) { codes.push_back(code); });
    ASSERT_TRUE(finish([&] { return codes.size() == 1; }));
    EXPECT_EQ(codes.at(0), HoloDevice::loginRefused);
    // The prompt was installed from the start but stays closed, since a refusal ends the attempt
    // instead of asking at once. It leaves the entry empty, which counts as none, so the next
    // attempt has to ask.
    EXPECT_EQ(prompts, 0);

    device->connectDevice([&](int code) { codes.push_back(code); });
    ASSERT_TRUE(finish([&] { return codes.size() == 2; }));
    EXPECT_EQ(codes.at(1), HoloDevice::connected);
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(platform.secrets->values.value(PcSpUtil::displayPasswordKey(kName, display->host())) == kSecret);
}

// Bytes that arrived on the old link, unasked, must not complete the login on the
// new link, nor may a silence they could have armed.
TEST_F(Login, StaleSilenceCannotCompleteTheNextLogin) {
    platform.secrets->values[PcSpUtil::displayPasswordKey(kName, display->host())] = kSecret;
    std::vector<int> codes;
    device->connectDevice([&](int code) { codes.push_back(code); });
    ASSERT_TRUE(finish([&] { return codes.size() == 1; }));
    ASSERT_EQ(codes.at(0), HoloDevice::connected);

    display->setLoginAnswer(LoginAnswer::silent);
    display->push(QByteArray("\x35\xA4\x99", 3));  // unasked bytes
    // The bytes must have reached the device before the second connect; otherwise they could not
    // play the part of leftovers.
    ASSERT_TRUE(waitUntil([&] { return device->bytesSinceLastFrame() >= 1 + 3; }));
    device->connectDevice([&](int code) { codes.push_back(code); });
    // `false` makes the driver run the time-out, with its check that the login is still open one
    // millisecond earlier. A login completed by the old bytes would fail there or by its code.
    ASSERT_TRUE(finish([&] { return codes.size() == 2; }, false));
    EXPECT_EQ(codes.at(1), HoloDevice::noConnection) << "only the login's time-out may end it";
    EXPECT_TRUE(platform.secrets->values.value(PcSpUtil::displayPasswordKey(kName, display->host())) == kSecret);
}

// A secret store that keeps its own copies and remembers every string it handed out,
// so a test sees whether anyone still holds one of them.
class HandingSecretStore : public SecretStore {
public:
    void write(const QString& key, const QString& value, std::function<void(bool)> done) override {
        // Built from the raw characters to force a real copy. A plain assignment would share the
        // caller's buffer, and the typed password would then look held because of this store.
        values[key] = QString(value.constData(), value.size());
        QTimer::singleShot(0, [done] { if (done) done(true); });
    }
    void read(const QString& key, std::function<void(bool, QString)> done) override {
        const bool found = values.contains(key);
        // Each string sits in its own allocation, so its address stays valid for the delayed
        // callback while the vector grows.
        handed.push_back(std::make_unique<QString>(values.value(key).constData(), values.value(key).size()));
        // The timer captures a pointer, since a captured QString would itself count as a holder.
        // Passing `*text` shares the buffer, so the string stays undetached for as long as a
        // receiver keeps its copy.
        QTimer::singleShot(0, [done, found, text = handed.back().get()] { done(found, *text); });
    }
    // Nobody but this store holds what it handed out.
    bool nothingHandedIsHeld() const {
        // Empty strings are skipped: they have no buffer of their own to hold, and may report
        // themselves as shared.
        for (const auto& text : handed)
            if (!text->isEmpty() && !text->isDetached()) return false;
        return true;
    }
    QHash<QString, QString> values;
    std::vector<std::unique_ptr<QString>> handed;
};

// A login reads the password from the store when it needs it, and neither the device
// nor its requests hold it once the login is answered.
TEST_F(Login, KeepsNoPasswordAfterTheLogin) {
    auto store = std::make_shared<HandingSecretStore>();
    // Takes the place of the fixture's store under the same name, and must be there before the
    // first login reads or writes a password.
    PlatformRegistry::instance().add<SecretStore>("secret_store", store);
    const QString key = PcSpUtil::displayPasswordKey(kName, display->host());

    // Typed: kept in the store, and the typed text is let go.
    QString typed(kSecret.constData(), kSecret.size());
    // `typed` is captured by reference, so the prompt holds no copy. Whatever keeps sharing the
    // buffer after submit belongs to the login.
    device->setPasswordPrompt([&](PasswordRequest request) { request.submit(typed); });
    std::vector<int> codes;
    device->connectDevice([&](int code) { codes.push_back(code); });
    ASSERT_TRUE(finish([&] { return codes.size() == 1; }));
    ASSERT_EQ(codes.at(0), HoloDevice::connected);
    EXPECT_TRUE(store->values.value(key) == kSecret);
    EXPECT_TRUE(device->passwordLogin);
    EXPECT_TRUE(waitUntil([&] { return typed.isDetached(); }, 2000)) << "the typed password is still held";

    // Stored: read again for the next login, and let go after it.
    device->setPasswordPrompt([&](PasswordRequest request) {
        ADD_FAILURE() << "the stored password is asked for";
        // Cancelled even after the failure is recorded, so the attempt ends instead of leaving the
        // wait below to run out.
        request.cancel();
    });
    // The first login has already read the store and found nothing, so the check counts from here.
    const size_t readsBefore = store->handed.size();
    device->connectDevice([&](int code) { codes.push_back(code); });
    ASSERT_TRUE(finish([&] { return codes.size() == 2; }));
    EXPECT_EQ(codes.at(1), HoloDevice::connected);
    EXPECT_EQ(store->handed.size(), readsBefore + 1) << "each login reads the store";
    EXPECT_TRUE(waitUntil([&] { return store->nothingHandedIsHeld(); }, 2000)) << "a stored password is still held";
    EXPECT_EQ(display->framesWithCode(0xFF).size(), 2);
}

TEST_F(Login, NoPromptInstalledCancels) {
    // Nothing installed a prompt (the Home screen does): the attempt ends.
    std::vector<int> codes;
    device->connectDevice([&](int code) { codes.push_back(code); });
    ASSERT_TRUE(waitUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{HoloDevice::noConnection});
    EXPECT_EQ(device->connectFailure(), FailReason::cancelled);
    // The password is settled before any link is opened, so an attempt cancelled at that point
    // never reaches the display.
    EXPECT_EQ(display->connectionCount(), 0);
}

// A request that has to connect first fails with the reason of that attempt.
TEST_F(Login, ARequestFailsWithTheReasonOfItsConnect) {
    platform.secrets->values[PcSpUtil::displayPasswordKey(kName, display->host())] = kWrong;
    std::vector<DeviceResponse> answers;
    device->setVolume(3, [&](const DeviceResponse& r) { answers.push_back(r); });
    ASSERT_TRUE(finish([&] { return !answers.empty(); }));
    EXPECT_FALSE(answers.at(0).ok);
    EXPECT_EQ(answers.at(0).reason, FailReason::refused);
    // The request itself must not be sent once the login it depends on has been refused.
    EXPECT_TRUE(display->framesWithCode(0x14).isEmpty());

    // Now nothing is stored and nobody answers the prompt.
    device->setPasswordPrompt([](PasswordRequest request) { request.cancel(); });
    device->readDeviceConfig([&](const DeviceResponse& r) {
        answers.push_back(r);
        return true;
    });
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    // No clock is needed, as no login frame goes out. The reason must be that of this second
    // connect, not `refused` left over from the first.
    EXPECT_EQ(answers.at(1).reason, FailReason::cancelled);
}

}  // namespace

// Programming one display's masks against fake displays on loopback, with the
// engine's clock and the pause moved by hand: what each layer sends and when, the
// long reply silence held while it runs, failed codes, and retries of some codes.
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "mvvm/common_model.h"
#include "mvvm/mask_sequence.h"
#include "support/devices.h"
#include "support/fake_platform.h"
#include "support/hand_driven_displays.h"
#include "utils/pc_sp_util.h"

#include <gtest/gtest.h>

#include <deque>

using namespace testing_support;

namespace {

using Device = CommonModel::Device;
using Sent = QList<std::pair<int, int>>;  // code, data

const QString kPassword = QStringLiteral("12345678");

// What one run answered, with the hand time of each answer.
struct MaskRun {
    // Percentages in the order they came. The last answer brings the result instead of a
    // percentage, so a run of n commands leaves n - 1 entries here.
    QList<int> progress;
    // Filled by progress and result answers alike, so the last entry belongs to the result and the
    // differences between neighbours are the times between replies.
    QList<qint64> answeredAt;
    QList<bool> heldAtAnswer;  // the connection's silence was held when it answered
    // Stays empty until the run ends; finish() waits for it to be filled.
    std::optional<ResponseModel<QList<int>>> result;
    bool resultInCall = false;
};

// Runs CommonModel's mask calls against fake displays in hand-moved time. Each test adds a
// display, starts a run with setMask() or setFullMask(), drives the clock with finish(), then
// compares the frames the display received with what the callbacks stored in the MaskRun.
class MaskSequenceTest : public ::testing::Test {
protected:
    void SetUp() override { DeviceManager::instance().releaseAllDevice(); }
    // Connections are released here rather than by the destructors, because their late answers
    // still write into runs and read hand, which must exist at that point.
    void TearDown() override {
        DeviceManager::instance().releaseAllDevice();
        turn();
    }

    // The same password goes into the stored secrets and into the fake display, so the login that
    // precedes the mask commands can succeed.
    fake::FakeDisplay& add(const QString& name, const QString& address) {
        platform.secrets->values[PcSpUtil::displayPasswordKey(name, address)] = kPassword;
        return hand.add(name, address, kPassword);
    }
    static Device device(const QString& name, const QString& address, bool front) {
        return std::make_shared<HoloDevice>(address, true, name, front);
    }
    // Looks the device up among the connected ones, which is a different object from the one
    // device() makes. Gives null when nothing is registered under the name, so the callbacks test
    // it before reading the flag.
    static std::shared_ptr<HoloDevice> registered(const QString& name) {
        return DeviceManager::instance().deviceMap.value(name);
    }
    // Login frames are dropped, so the expected lists hold mask commands only, in the order of
    // arrival.
    static Sent sent(const fake::FakeDisplay& display) {
        Sent out;
        for (const fake::ReceivedFrame& f : display.frames()) {
            if (!f.login) out.append({f.code, f.data});
        }
        return out;
    }

    // The callback keeps a reference to run, so the run has to outlive the connection. The device
    // is looked up when the answer comes, which records the flag as a caller would see it at that
    // moment.
    CommonModel::MaskResult resultTo(MaskRun& run, const QString& name) {
        return [this, &run, name](const ResponseModel<QList<int>>& r) {
            run.result = r;
            run.resultInCall = inCall;
            run.answeredAt.append(hand.nowMs());
            const auto d = registered(name);
            run.heldAtAnswer.append(d && d->isSettingMask);
        };
    }
    CommonModel::MaskProgress progressTo(MaskRun& run, const QString& name) {
        return [this, &run, name](int percent) {
            run.progress.append(percent);
            run.answeredAt.append(hand.nowMs());
            const auto d = registered(name);
            run.heldAtAnswer.append(d && d->isSettingMask);
        };
    }
    // inCall is true only while the model's method is on the stack, so a result that arrives with
    // resultInCall set was delivered synchronously.
    void setMask(const Device& d, MaskRun& run, const QList<int>& codes = {}) {
        inCall = true;
        model.setMask(d, resultTo(run, d->name), progressTo(run, d->name), codes);
        inCall = false;
    }
    void setFullMask(const Device& d, MaskRun& run, const QList<int>& codes = {}) {
        inCall = true;
        model.setFullMask(d, resultTo(run, d->name), progressTo(run, d->name), codes);
        inCall = false;
    }
    // Runs live as long as the fixture: a failed test's connections still answer them
    // when they are released.
    MaskRun& newRun() { return runs.emplace_back(); }
    // Moves the hand clock until the result is in; false means the run did not end, so callers
    // assert on it before they dereference result.
    bool finish(const MaskRun& run) { return hand.driveUntil([&] { return run.result.has_value(); }); }

    // A deque keeps references to its elements valid when more are added at the end. The callbacks
    // hold such references, and tests start a second run while the first is under way.
    std::deque<MaskRun> runs;
    FakePlatform platform;
    DeviceLinkConfig link;
    // Built from link, which therefore has to be declared above it.
    HandDrivenDisplays hand{link};
    CommonModel model;
    bool inCall = false;
};

// Left side first, then right. The test that uses this list sets no left neighbour, so that side
// gets 0 and 1023, while the right neighbour's offsets give 2045 and 743.
const Sent kBackAfterPause{{0x2A, 0}, {0x2B, 1023}, {0x26, 2045}, {0x27, 743}};

TEST_F(MaskSequenceTest, TheFrontLayerGetsItsModeInnerDiameterAndBlurWithoutAPause) {
    const QString name = QStringLiteral("Orvanta_kt5_front");
    fake::FakeDisplay& display = add(name, "127.0.0.31");
    MaskRun& run = newRun();
    setMask(device(name, "127.0.0.31", true), run);
    ASSERT_TRUE(finish(run));

    EXPECT_EQ(sent(display), (Sent{{0x22, 1}, {0x24, 325}, {0x25, 50}}));
    // Three commands: 100 * 1 / 3 = 33 and 100 * 2 / 3 = 66, rounded down. The third reply is the
    // result.
    EXPECT_EQ(run.progress, (QList<int>{33, 66}));
    ASSERT_TRUE(run.result->isSuccess());
    EXPECT_TRUE(run.result->data->isEmpty());
    EXPECT_TRUE(hand.delays.asked().isEmpty()) << "no pause for the front layer";
    EXPECT_EQ(display.state().maskMode, 1);
    // The last value is false because the flag is cleared before the result callback runs, so a
    // caller may start something new from inside it.
    EXPECT_EQ(run.heldAtAnswer, (QList<bool>{true, true, false})) << "held while it runs, let go at the end";
    for (qsizetype i = 1; i < run.answeredAt.size(); ++i) {
        EXPECT_GE(run.answeredAt[i] - run.answeredAt[i - 1], 3000) << "each reply ends after the long silence";
    }
    EXPECT_FALSE(registered(name)->isSettingMask);
}

TEST_F(MaskSequenceTest, TheBackLayerSendsTopAndBottomThenPausesForTheSides) {
    const QString name = QStringLiteral("Orvanta_KE51_back");
    fake::FakeDisplay& display = add(name, "127.0.0.32");
    Device d = device(name, "127.0.0.32", false);
    // The offsets of the display and its neighbours shape the numbers: the top side becomes 508
    // and 729 here. Bottom and left have no neighbour and send 0 and 1023.
    d->moveX = 10;
    auto top = device(QStringLiteral("Orvanta_KE51_top"), "127.0.0.33", true);
    top->moveX = 20;
    auto right = device(QStringLiteral("Orvanta_KE51_right"), "127.0.0.34", true);
    right->moveX = 20;
    right->moveY = 5;
    d->topDevice = top;
    d->rightDevice = right;
    MaskRun& run = newRun();
    setMask(d, run);
    // The pause is already pending when the call returns, so it is counted from the start of the
    // run and not from the last reply of the first half.
    EXPECT_EQ(hand.delays.pending(), (QList<int>{MaskSequence::pauseMs}));

    ASSERT_TRUE(hand.driveFor(MaskSequence::pauseMs - 1));
    const Sent before{{0x22, 2}, {0x24, 313}, {0x25, 50}, {0x28, 508}, {0x29, 729}, {0x2C, 0}, {0x2D, 1023}};
    // Checks membership only, since some commands of the first half may still wait for their turn.
    // What matters is that no code of the left or right side is out one millisecond early.
    for (const auto& [code, data] : sent(display)) {
        EXPECT_TRUE(before.contains(std::pair{code, data})) << "before the pause: " << code;
    }
    ASSERT_TRUE(finish(run));
    EXPECT_EQ(sent(display), before + kBackAfterPause);
    // Eleven commands in steps of 100 / 11, rounded down: the first answer gives 9 and the tenth
    // 1000 / 11 = 90.
    EXPECT_EQ(run.progress, (QList<int>{9, 18, 27, 36, 45, 54, 63, 72, 81, 90}));
    ASSERT_TRUE(run.result->isSuccess());
    EXPECT_TRUE(run.result->data->isEmpty());
    EXPECT_FALSE(registered(name)->isSettingMask);
    EXPECT_TRUE(run.heldAtAnswer.first());
}

TEST_F(MaskSequenceTest, FailedCodesAreReportedInAnswerOrderAndTheRestStillGoOut) {
    const QString name = QStringLiteral("Orvanta_KE51_fails");
    fake::FakeDisplay& display = add(name, "127.0.0.35");
    // Two kinds of failure: 0x29 gets no reply at all, and 0x26 gets a reply that carries another
    // code.
    display.addFault(fake::FakeFault::silence(), 0x29);
    display.addFault(fake::FakeFault::wrongCode(0x44), 0x26);
    MaskRun& run = newRun();
    setMask(device(name, "127.0.0.35", false), run);
    ASSERT_TRUE(finish(run));
    QList<int> codes;
    for (const auto& frame : sent(display)) codes.append(frame.first);
    EXPECT_EQ(codes, (QList<int>{0x22, 0x24, 0x25, 0x28, 0x29, 0x2C, 0x2D, 0x2A, 0x2B, 0x26, 0x27}))
        << "every command is sent";
    // A failed command counts as answered, so the percentages match those of a run without faults.
    EXPECT_EQ(run.progress, (QList<int>{9, 18, 27, 36, 45, 54, 63, 72, 81, 90}));
    ASSERT_EQ(run.result->type, ResponseType::fail);
    // The codes in decimal: 0x29 is 41 and 0x26 is 38. 41 comes first because it belongs to the
    // half before the pause.
    EXPECT_EQ(*run.result->data, (QList<int>{41, 38}));
    EXPECT_FALSE(registered(name)->isSettingMask);
}

TEST_F(MaskSequenceTest, ARetrySendsOnlyTheCodesAskedFor) {
    struct Case {
        const char* what;
        bool front;
        QList<int> codes;
        Sent frames;
        bool afterPause;
    };
    // The codes asked for are decimal and the frames hexadecimal: 34 is 0x22, 36 is 0x24, 37 is
    // 0x25, 39 is 0x27 and 43 is 0x2B.
    const Case cases[] = {
        {"the right distance alone, after the pause", false, {39}, {{0x27, 1023}}, true},
        {"codes from both sides of the pause, in the layer's order", false, {43, 36, 34}, {{0x22, 2}, {0x24, 313}, {0x2B, 1023}},
         true},
        {"duplicates go once", true, {37, 37}, {{0x25, 50}}, false},
        {"a back-layer code in a front-layer list is left out", true, {39, 34}, {{0x22, 1}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Orvanta_KE51_retry%1").arg(n);
        const QString address = QStringLiteral("127.0.0.%1").arg(40 + n++);
        fake::FakeDisplay& display = add(name, address);
        const qint64 start = hand.nowMs();
        MaskRun& run = newRun();
        setMask(device(name, address, c.front), run, c.codes);
        ASSERT_TRUE(finish(run));
        EXPECT_EQ(sent(display), c.frames);
        ASSERT_TRUE(run.result->isSuccess());
        EXPECT_EQ(run.progress.size(), c.frames.size() - 1) << "done after the last answer";
        // The comparison with the pause is evaluated first and its truth is then matched with
        // afterPause, so a run that waits without need fails as well as one that does not wait.
        EXPECT_EQ(run.answeredAt.last() - start >= MaskSequence::pauseMs, c.afterPause);
        EXPECT_FALSE(registered(name)->isSettingMask);
    }
}

TEST_F(MaskSequenceTest, NothingToSendEndsOnTheNextTurn) {
    const QString name = QStringLiteral("Orvanta_KE51_none");
    fake::FakeDisplay& display = add(name, "127.0.0.36");
    MaskRun& run = newRun();
    // None of these codes belongs to the back layer's list, so nothing is left after filtering.
    // The run succeeds without opening a connection.
    setMask(device(name, "127.0.0.36", false), run, {0x01, 0x2E, 99});
    EXPECT_FALSE(run.result) << "not inside the call";
    ASSERT_TRUE(finish(run));
    EXPECT_TRUE(run.result->isSuccess());
    EXPECT_TRUE(sent(display).isEmpty());
    EXPECT_EQ(display.connectionCount(), 0);
    EXPECT_FALSE(registered(name)->isSettingMask);

    MaskRun& none = newRun();
    // Calls the model directly because the setMask() helper reads the device's name. Without a
    // device the run fails, and its list of failed codes is empty but present.
    model.setMask(nullptr, resultTo(none, name), progressTo(none, name));
    ASSERT_TRUE(finish(none));
    EXPECT_EQ(none.result->type, ResponseType::fail);
    EXPECT_TRUE(none.result->data->isEmpty());
}

TEST_F(MaskSequenceTest, ADisplayThatCannotBeReachedFailsEveryCode) {
    struct Case {
        bool front;
        QList<int> failed;
    };
    const Case cases[] = {
        {true, {34, 36, 37}},
        {false, {34, 36, 37, 40, 41, 44, 45, 42, 43, 38, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.front);
        const QString name = QStringLiteral("Orvanta_KE51_gone%1").arg(c.front);
        const QString address = QStringLiteral("127.0.0.%1").arg(37 + int(c.front));
        // add() is not used, since no fake display may listen here. The password is stored all the
        // same, and the command port is pointed at a closed one.
        platform.secrets->values[PcSpUtil::displayPasswordKey(name, address)] = kPassword;
        link.setPort(address, DeviceLinkKind::command, closedPort(address));
        DeviceLinkConfig::setCurrent(link);
        MaskRun& run = newRun();
        setMask(device(name, address, c.front), run);
        ASSERT_TRUE(finish(run));
        ASSERT_EQ(run.result->type, ResponseType::fail);
        EXPECT_EQ(*run.result->data, c.failed);
        EXPECT_FALSE(registered(name)->isSettingMask);
    }
}

TEST_F(MaskSequenceTest, TheSilenceStaysHeldUntilTheLastRunOnTheDisplayEnds) {
    const QString name = QStringLiteral("Orvanta_KE51_twice");
    fake::FakeDisplay& display = add(name, "127.0.0.39");
    MaskRun& front = newRun();
    MaskRun& back = newRun();
    setMask(device(name, "127.0.0.39", true), front);
    // The second run asks only for 0x27, which waits for the pause, so it is sure to outlast the
    // front run. Both share the flag of one registered device, and the first to end must not clear
    // it.
    setMask(device(name, "127.0.0.39", false), back, {39});
    ASSERT_TRUE(finish(front));
    EXPECT_TRUE(registered(name)->isSettingMask) << "the second run still has its side to send";
    ASSERT_TRUE(finish(back));
    EXPECT_TRUE(back.result->isSuccess());
    EXPECT_EQ(sent(display).last(), (std::pair{0x27, 1023}));
    EXPECT_FALSE(registered(name)->isSettingMask);
}

TEST_F(MaskSequenceTest, TheFullMaskOpensEverySideWhateverTheNeighbours) {
    const QString back = QStringLiteral("Orvanta_KE52_full");
    const QString front = QStringLiteral("Orvanta_KE52_fullfront");
    fake::FakeDisplay& backDisplay = add(back, "127.0.0.50");
    fake::FakeDisplay& frontDisplay = add(front, "127.0.0.51");
    Device b = device(back, "127.0.0.50", false);
    b->moveX = 40;
    auto neighbour = device(QStringLiteral("Orvanta_KE51_n"), "127.0.0.52", true);
    neighbour->moveY = -60;
    // Offsets and neighbours are set only to show that they change nothing: each side still gets
    // its full distance of 1023, with starts of 512, 1536, 1024 and 0 for top, bottom, left and
    // right.
    b->topDevice = b->leftDevice = neighbour;
    MaskRun& backRun = newRun();
    MaskRun& frontRun = newRun();
    setFullMask(b, backRun);
    setFullMask(device(front, "127.0.0.51", true), frontRun);
    ASSERT_TRUE(finish(backRun) && finish(frontRun));

    EXPECT_EQ(sent(backDisplay), (Sent{{0x22, 2}, {0x24, 333}, {0x25, 50}, {0x28, 512}, {0x29, 1023}, {0x2C, 1536},
                                       {0x2D, 1023}, {0x2A, 1024}, {0x2B, 1023}, {0x26, 0}, {0x27, 1023}}));
    EXPECT_EQ(sent(frontDisplay), (Sent{{0x22, 1}, {0x24, 330}, {0x25, 50}}));
    EXPECT_TRUE(backRun.result->isSuccess() && frontRun.result->isSuccess());
    EXPECT_EQ(frontRun.progress, (QList<int>{33, 66}));

    // A retry of the top side: two answers, done before any pause would end.
    const qsizetype earlier = sent(backDisplay).size();
    MaskRun& retry = newRun();
    const qint64 start = hand.nowMs();
    setFullMask(b, retry, {40, 41});
    ASSERT_TRUE(finish(retry));
    // Skips the frames of the full run, which the display still remembers.
    EXPECT_EQ(sent(backDisplay).mid(earlier), (Sent{{0x28, 512}, {0x29, 1023}}));
    EXPECT_EQ(retry.progress, (QList<int>{50}));
    EXPECT_LT(retry.answeredAt.last() - start, MaskSequence::pauseMs);
}

}  // namespace

// Every device operation of the screens against the fake display: the exact frame of
// each, the readers behind the reading ones, and the ways a request fails.
#include "commands_test_support.h"

#include "device/command_frames.h"
#include "support/fail_reasons.h"
#include "utils/pc_sp_util.h"

#include <QLoggingCategory>
#include <stdexcept>

using namespace commands_test;
using fake::FakeFault;
using frames::fixed;
using testing_support::driveUntil;
using testing_support::turn;
using testing_support::waitUntil;

namespace {

using Done = std::function<void(bool ok)>;
using Operation = std::function<void(CommonModel&, const Device&, Done)>;

// The reasons of the failures that ok() has seen.
std::vector<FailReason>& failReasons() {
    // The list lives for the whole process and is shared by every test that wraps its callback in
    // ok(). Entries are only appended there, so a test that compares the list has to clear it
    // first, as the bad-argument test does for each row.
    static std::vector<FailReason> reasons;
    return reasons;
}

// Any operation's answer as success or failure.
auto ok(Done done) {
    // The generic parameter lets one wrapper serve operations that answer with a bool, an index, a
    // name or a list. done is captured by copy because most answers arrive after the call that
    // passed the wrapper has ended. The answer's data is dropped here, so tests built on ok()
    // check success and reason, not the value.
    return [done](const auto& response) {
        // The reason is stored before done runs, so a caller woken by done already finds it in
        // failReasons().
        if (!response.isSuccess()) failReasons().push_back(response.reason);
        done(response.isSuccess());
    };
}

using frames::timer;

// Adds nothing to the fixture. It gives these tests their suite name and serves as the base of the
// reading tests further down, which therefore run with the same model, display, clock and config.
class CommandSet : public HandDrivenOperations {};

// One row per operation and argument: the frame the display receives. Every
// operation answers success once.
TEST_F(CommandSet, EveryOperationSendsItsFrame) {
    // run takes the model and the device as arguments, so the rows need no captures and the table
    // can be built before any device exists. what is used only to name the row in a failure.
    struct Case {
        const char* what;
        Operation run;
        QByteArray frame;
    };
    using M = CommonModel;
    using D = Device;
    // Where a value needs two bytes, the last two arguments of fixed() are its high and low byte:
    // 300 is 0x012C, so 0x01 and 0x2C, and -1 becomes 0xFF, 0xFF. setAngle keeps the low 16 bits,
    // so 0x12345 goes out as 0x23, 0x45. The switches do not share one polarity: true is 1 for
    // deviceAutoPlay but 0 for deviceBreath and deviceRemote, and the rows pin that down.
    const Case cases[] = {
        {"deviceRun true", [](M& m, const D& d, Done f) { m.deviceRun(true, ok(f), d); }, fixed(0x01, 0, 0)},
        {"deviceRun false", [](M& m, const D& d, Done f) { m.deviceRun(false, ok(f), d); }, fixed(0x02, 0, 0)},
        {"setDeviceLight 15", [](M& m, const D& d, Done f) { m.setDeviceLight(15, ok(f), d); }, fixed(0x03, 0, 0x0F)},
        {"deleteVideo 0", [](M& m, const D& d, Done f) { m.deleteVideo(0, ok(f), d); }, fixed(0x04, 0, 0)},
        {"deleteDeviceVideo 0", [](M& m, const D& d, Done f) { m.deleteDeviceVideo(0, ok(f), d); }, fixed(0x04, 1, 0)},
        {"deleteDeviceVideo 255", [](M& m, const D& d, Done f) { m.deleteDeviceVideo(255, ok(f), d); },
         fixed(0x04, 1, 0xFF)},
        {"clearVideo", [](M& m, const D& d, Done f) { m.clearVideo(ok(f), d); }, fixed(0x05, 0, 0)},
        {"clearAllVideo", [](M& m, const D& d, Done f) { m.clearAllVideo(ok(f), d); }, fixed(0x05, 1, 0)},
        {"devicePlay true", [](M& m, const D& d, Done f) { m.devicePlay(true, ok(f), d); }, fixed(0x07, 0, 0)},
        {"devicePlay false", [](M& m, const D& d, Done f) { m.devicePlay(false, ok(f), d); }, fixed(0x06, 0, 0)},
        {"playIndex 3", [](M& m, const D& d, Done f) { m.playIndex(3, ok(f), d); }, fixed(0x08, 0, 3)},
        {"playIndex 300", [](M& m, const D& d, Done f) { m.playIndex(300, ok(f), d); }, fixed(0x08, 0x01, 0x2C)},
        {"playIndex -1 (previous on an empty list)", [](M& m, const D& d, Done f) { m.playIndex(-1, ok(f), d); },
         fixed(0x08, 0xFF, 0xFF)},
        {"deleteVideo 255", [](M& m, const D& d, Done f) { m.deleteVideo(255, ok(f), d); }, fixed(0x04, 0, 0xFF)},
        {"readConfig", [](M& m, const D& d, Done f) { m.readConfig(ok(f), d); }, fixed(0x0A, 0, 0)},
        {"readDevicePlayList", [](M& m, const D& d, Done f) { m.readDevicePlayList(ok(f), d); }, fixed(0x0B, 0, 0)},
        {"readDevicePlayListByIndex 2", [](M& m, const D& d, Done f) { m.readDevicePlayListByIndex(2, ok(f), d); },
         fixed(0x0B, 1, 2)},
        {"readMultiPlayList", [](M& m, const D& d, Done f) { m.readMultiPlayList(ok(f), d); }, fixed(0x0B, 2, 0)},
        {"readVideoList", [](M& m, const D& d, Done f) { m.readVideoList(ok(f), d); }, fixed(0x0B, 3, 0)},
        {"readCurrentPlayListIndex", [](M& m, const D& d, Done f) { m.readCurrentPlayListIndex(ok(f), d); },
         fixed(0x0C, 2, 0)},
        {"readCurrentPlayListName", [](M& m, const D& d, Done f) { m.readCurrentPlayListName(ok(f), d); },
         fixed(0x0C, 3, 0)},
        {"openTime", [](M& m, const D& d, Done f) { m.openTime("08:30:00,22:15:00", ok(f), d); },
         timer("2026-03-07 09:05:03", "08:30:00", "22:15:00")},
        {"openTime with a third part", [](M& m, const D& d, Done f) { m.openTime("07:00:00,23:00:00,x", ok(f), d); },
         timer("2026-03-07 09:05:03", "07:00:00", "23:00:00")},
        {"closeTime", [](M& m, const D& d, Done f) { m.closeTime(ok(f), d); }, fixed(0x0E, 0, 0)},
        {"setAngle 270", [](M& m, const D& d, Done f) { m.setAngle(270, ok(f), d); }, fixed(0x11, 0x01, 0x0E)},
        {"setAngle 0x12345", [](M& m, const D& d, Done f) { m.setAngle(0x12345, ok(f), d); }, fixed(0x11, 0x23, 0x45)},
        // The fake keeps the Wi-Fi frame's head only; the rest is checked below.
        {"configWifi", [](M& m, const D& d, Done f) { m.configWifi("home:test1234", ok(f), d); },
         QByteArray("\x12\x35\xA4\x12\x04\x08", 6)},
        {"setVolume 7", [](M& m, const D& d, Done f) { m.setVolume(7, ok(f), d); }, fixed(0x14, 0, 7)},
        {"deviceBreath true", [](M& m, const D& d, Done f) { m.deviceBreath(true, ok(f), d); }, fixed(0x15, 0, 0)},
        {"deviceBreath false", [](M& m, const D& d, Done f) { m.deviceBreath(false, ok(f), d); }, fixed(0x15, 0, 1)},
        {"deviceAutoPlay true", [](M& m, const D& d, Done f) { m.deviceAutoPlay(true, ok(f), d); }, fixed(0x17, 0, 1)},
        {"deviceAutoPlay false", [](M& m, const D& d, Done f) { m.deviceAutoPlay(false, ok(f), d); },
         fixed(0x17, 0, 0)},
        {"setAp", [](M& m, const D& d, Done f) { m.setAp(ok(f), d); }, fixed(0x18, 0, 0)},
        {"moveX 128", [](M& m, const D& d, Done f) { m.moveX(128, ok(f), d); }, fixed(0x20, 0, 0x80)},
        {"moveY 1", [](M& m, const D& d, Done f) { m.moveY(1, ok(f), d); }, fixed(0x21, 0, 1)},
        {"setMaskMode 3", [](M& m, const D& d, Done f) { m.setMaskMode(3, ok(f), d); }, fixed(0x22, 0, 3)},
        {"setPureWhiteBg true", [](M& m, const D& d, Done f) { m.setPureWhiteBg(true, ok(f), d); }, fixed(0x23, 0, 1)},
        {"setPureWhiteBg false", [](M& m, const D& d, Done f) { m.setPureWhiteBg(false, ok(f), d); },
         fixed(0x23, 0, 0)},
        {"setInnerDiameterLength 360", [](M& m, const D& d, Done f) { m.setInnerDiameterLength(360, ok(f), d); },
         fixed(0x24, 0x01, 0x68)},
        {"setBlurLength 255", [](M& m, const D& d, Done f) { m.setBlurLength(255, ok(f), d); }, fixed(0x25, 0, 0xFF)},
        {"setRightMaskAngle 1600", [](M& m, const D& d, Done f) { m.setRightMaskAngle(1600, ok(f), d); },
         fixed(0x26, 0x06, 0x40)},
        {"setRightMaskDistance 1023", [](M& m, const D& d, Done f) { m.setRightMaskDistance(1023, ok(f), d); },
         fixed(0x27, 0x03, 0xFF)},
        {"setTopMaskAngle 512", [](M& m, const D& d, Done f) { m.setTopMaskAngle(512, ok(f), d); },
         fixed(0x28, 0x02, 0x00)},
        {"setTopMaskDistance 360", [](M& m, const D& d, Done f) { m.setTopMaskDistance(360, ok(f), d); },
         fixed(0x29, 0x01, 0x68)},
        {"setLeftMaskAngle 1024", [](M& m, const D& d, Done f) { m.setLeftMaskAngle(1024, ok(f), d); },
         fixed(0x2A, 0x04, 0x00)},
        {"setLeftMaskDistance 700", [](M& m, const D& d, Done f) { m.setLeftMaskDistance(700, ok(f), d); },
         fixed(0x2B, 0x02, 0xBC)},
        {"setBottomMaskAngle 1536", [](M& m, const D& d, Done f) { m.setBottomMaskAngle(1536, ok(f), d); },
         fixed(0x2C, 0x06, 0x00)},
        {"setBottomMaskDistance 400", [](M& m, const D& d, Done f) { m.setBottomMaskDistance(400, ok(f), d); },
         fixed(0x2D, 0x01, 0x90)},
        {"readMaskConfig", [](M& m, const D& d, Done f) { m.readMaskConfig(ok(f), d); }, fixed(0x2E, 0, 0)},
        {"readBluetoothList", [](M& m, const D& d, Done f) { m.readBluetoothList(ok(f), d); }, fixed(0x2F, 0, 0)},
        {"connectBluetooth", [](M& m, const D& d, Done f) { m.connectBluetooth("AA:BB:CC:DD:EE:FF", ok(f), d); },
         QByteArray("\x15\x35\xA4\x30\x11" "AA:BB:CC:DD:EE:FF", 22)},
        {"setServerType 2", [](M& m, const D& d, Done f) { m.setServerType(2, ok(f), d); }, fixed(0x31, 0, 2)},
        {"deviceAudioSync true", [](M& m, const D& d, Done f) { m.deviceAudioSync(true, ok(f), d); },
         fixed(0x32, 0, 1)},
        {"deviceAudioSync false", [](M& m, const D& d, Done f) { m.deviceAudioSync(false, ok(f), d); },
         fixed(0x32, 0, 0)},
        {"rebootDevice", [](M& m, const D& d, Done f) { m.rebootDevice(ok(f), d); }, fixed(0x33, 0, 0)},
        {"deletePlayList 1", [](M& m, const D& d, Done f) { m.deletePlayList(1, ok(f), d); }, fixed(0x34, 0, 1)},
        {"setUsingPlayList 2", [](M& m, const D& d, Done f) { m.setUsingPlayList(2, ok(f), d); }, fixed(0x35, 0, 2)},
        {"setPlayGap 6", [](M& m, const D& d, Done f) { m.setPlayGap(6, ok(f), d); }, fixed(0x36, 0, 6)},
        {"setRotateSpeed 2", [](M& m, const D& d, Done f) { m.setRotateSpeed(2, ok(f), d); }, fixed(0x37, 0, 2)},
        {"deviceRemote true", [](M& m, const D& d, Done f) { m.deviceRemote(true, ok(f), d); }, fixed(0x38, 0, 0)},
        {"deviceRemote false", [](M& m, const D& d, Done f) { m.deviceRemote(false, ok(f), d); }, fixed(0x38, 0, 1)},
        {"deviceSetHotspot true", [](M& m, const D& d, Done f) { m.deviceSetHotspot(true, ok(f), d); },
         fixed(0x43, 0, 1)},
        {"deviceSetHotspot false", [](M& m, const D& d, Done f) { m.deviceSetHotspot(false, ok(f), d); },
         fixed(0x43, 0, 0)},
        {"deviceSet4G true", [](M& m, const D& d, Done f) { m.deviceSet4G(true, ok(f), d); }, fixed(0x44, 0, 1)},
        {"deviceSet4G false", [](M& m, const D& d, Done f) { m.deviceSet4G(false, ok(f), d); }, fixed(0x44, 0, 0)},
    };
    // Not connected yet: the first operation connects.
    const Device device = makeDevice();
    // Model, display and device carry over from row to row, so the rows run in table order over
    // one link, and what an earlier row set in the display stays set for the checks after the
    // loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> answers;
        // The display keeps the frames of all rows, so the check is on growth: with 5 frames
        // before the call there must be 6 after it. An operation that sent two frames would fail
        // here even if its last one were right.
        const int framesBefore = int(display->frames().size());
        c.run(model, device, [&](bool good) { answers.push_back(good); });
        ASSERT_TRUE(drive(device, [&] { return !answers.empty(); }));
        EXPECT_EQ(answers, std::vector<bool>{true});
        ASSERT_EQ(display->frames().size(), framesBefore + 1);
        // Comparing hex text instead of raw bytes makes a mismatch print as readable byte pairs.
        EXPECT_EQ(display->frames().last().bytes.toHex(' '), c.frame.toHex(' '));
    }
    // All rows shared the connection that the first one opened. An operation that dropped the link
    // or opened a second one, rebootDevice and setAp included, would raise this count.
    EXPECT_EQ(display->connectionCount(), 1);
    // The Wi-Fi frame's name and password reached the display whole.
    EXPECT_EQ(display->state().wifiSsid, QStringLiteral("home"));
    // Compared inside EXPECT_TRUE, so a failure prints only false. EXPECT_EQ would print both
    // passwords into the test output.
    EXPECT_TRUE(display->state().wifiPassword == QStringLiteral("test1234"));
    EXPECT_EQ(display->state().bluetoothConnected, QStringLiteral("AA:BB:CC:DD:EE:FF"));
    // Both openTime rows expect this same time although they run one after the other: the wall
    // clock in the frame is separate from the steady clock that drives gaps and time-outs.
    EXPECT_EQ(display->state().lastClock, QStringLiteral("2026-03-07 09:05:03"));
}

// Frames go to the debug log, except those that carry a password: the Wi-Fi frame.
QStringList& loggedLines() {
    // A message handler is a plain function pointer and cannot capture, so the lines it keeps have
    // to sit in static storage that both keepLine and the test can reach.
    static QStringList lines;
    return lines;
}
// While this is installed, messages are kept and not passed on to the earlier handler, so nothing
// is printed. Type and context are dropped; only the text matters to the search.
void keepLine(QtMsgType, const QMessageLogContext&, const QString& line) { loggedLines().append(line); }

// Two requests are sent under the same logging: the volume frame shows that frames do reach the
// log, and the Wi-Fi frame must then be missing from it. Without the first, an empty log would
// pass as well.
TEST_F(CommandSet, TheWifiPasswordNeverReachesTheLog) {
    const Device device = connected();
    // Cleared after connecting and before the handler goes in, so the list holds only what is
    // logged from here on, not lines left by an earlier use.
    loggedLines().clear();
    // Filter rules and the message handler both act on the whole process, so both have to be put
    // back before the test ends.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.device.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    std::vector<bool> answers;
    model.setVolume(7, ok([&](bool good) { answers.push_back(good); }), device);
    model.configWifi("home:test1234", ok([&](bool good) { answers.push_back(good); }), device);
    // The result is kept and asserted only after the restore. An ASSERT_TRUE at this point would
    // return from the test on failure and leave keepLine installed for the tests that follow.
    const bool done = drive(device, [&] { return answers.size() == 2; });
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_TRUE(done);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    const QString all = loggedLines().join('\n');
    EXPECT_TRUE(all.contains(QString::fromLatin1(fixed(0x14, 0, 7).toHex(' ')))) << "frames are logged";
    EXPECT_TRUE(all.contains(QStringLiteral("0x12"))) << "the Wi-Fi request is logged by its code";
    EXPECT_FALSE(all.contains(QStringLiteral("test1234")));
    // Frames are logged as spaced hex, so a search for the plain text alone would miss a password
    // inside a dumped frame. This looks for the same bytes in the form the dump would give them.
    EXPECT_FALSE(all.contains(QString::fromLatin1(QByteArray("test1234").toHex(' '))));
    // The password did go out in full, so its absence from the log does not come from a request
    // that was never sent.
    EXPECT_TRUE(display->state().wifiPassword == QStringLiteral("test1234"));
}

// The timer frame carries the time it is built at, not the time it was asked for.
TEST_F(CommandSet, TimerFrameTakesTheClockWhenItGoesOut) {
    // The shared pointer lets the test move the time after the lambda has been stored in config,
    // and keeps the value alive for as long as config holds the lambda, even past the end of this
    // test's body.
    auto now = std::make_shared<QDateTime>(QDate(2026, 1, 1), QTime(10, 0, 0));
    config.clock = [now] { return *now; };
    const Device device = connected();
    Replies<bool> first, timed;
    // The light request occupies the link, so openTime has to wait behind it. That wait is the
    // span between asking and sending in which the test moves the clock.
    model.setDeviceLight(4, first.cb(), device);
    model.openTime("07:00:00,23:00:00", timed.cb(), device);
    // Only requests that have not gone out count as waiting. The light request is already under
    // way, which leaves the timer request alone.
    EXPECT_EQ(device->waitingRequests(), 1);
    *now = QDateTime(QDate(2026, 1, 1), QTime(10, 0, 1));
    ASSERT_TRUE(drive(device, [&] { return !timed.list.empty(); }));
    EXPECT_TRUE(first.first().isSuccess());
    EXPECT_TRUE(timed.first().isSuccess());
    const auto frames = display->framesWithCode(0x0D);
    ASSERT_EQ(frames.size(), 1);
    // The call was made at 10:00:00 and the clock moved to 10:00:01 before the request's turn
    // came. A frame built at the call would still carry 10:00:00.
    EXPECT_EQ(frames.at(0).bytes, timer("2026-01-01 10:00:01", "07:00:00", "23:00:00"));
    EXPECT_EQ(display->state().openTime, QStringLiteral("07:00:00"));
    EXPECT_EQ(display->state().timingState, 1);
}

// Arguments the frame cannot carry fail before the call returns: no connect, no frame.
TEST_F(CommandSet, ArgumentsTheFrameCannotCarryFailAtOnce) {
    // No frame is listed, because the rows share one outcome: a single badArgument failure and
    // nothing sent.
    struct Case {
        const char* what;
        Operation run;
    };
    using M = CommonModel;
    using D = Device;
    // One character over the limit of 251. The letter takes one byte, so the count of characters
    // is also the count of bytes.
    const QString longAddress(252, 'A');
    // Several rows sit just past a value the first table accepts: 255 passes there and 256 fails
    // here, and playIndex takes -1 but not -2. Cut to 16 bits, 0x10005 would become 5 and hit a
    // different item; cut to 8 bits, 256 would become 0. The long Wi-Fi row has 250 characters,
    // which with the six-byte head seen in the first table makes 256.
    const Case cases[] = {
        {"Wi-Fi without ':'", [](M& m, const D& d, Done f) { m.configWifi("home12345678", ok(f), d); }},
        {"':' inside the password", [](M& m, const D& d, Done f) { m.configWifi("home:12:345678", ok(f), d); }},
        {"Wi-Fi frame over 255 bytes",
         [](M& m, const D& d, Done f) { m.configWifi(QString(200, 's') + ":" + QString(50, 'p'), ok(f), d); }},
        {"timer without ','", [](M& m, const D& d, Done f) { m.openTime("08:00:00", ok(f), d); }},
        {"Bluetooth address over 251 bytes",
         [longAddress](M& m, const D& d, Done f) { m.connectBluetooth(longAddress, ok(f), d); }},
        // An index that does not fit its field would reach another item, or the library.
        {"play-list item 256 to delete", [](M& m, const D& d, Done f) { m.deleteVideo(256, ok(f), d); }},
        {"play-list item -1 to delete", [](M& m, const D& d, Done f) { m.deleteVideo(-1, ok(f), d); }},
        {"play-list item 0x10005 to play", [](M& m, const D& d, Done f) { m.playIndex(0x10005, ok(f), d); }},
        {"play-list item -2 to play", [](M& m, const D& d, Done f) { m.playIndex(-2, ok(f), d); }},
        {"named play list 0x10000 to delete", [](M& m, const D& d, Done f) { m.deletePlayList(0x10000, ok(f), d); }},
        {"named play list -2 to delete", [](M& m, const D& d, Done f) { m.deletePlayList(-2, ok(f), d); }},
        {"named play list 0x10001 to use", [](M& m, const D& d, Done f) { m.setUsingPlayList(0x10001, ok(f), d); }},
        {"named play list -2 to use", [](M& m, const D& d, Done f) { m.setUsingPlayList(-2, ok(f), d); }},
        {"library index 256", [](M& m, const D& d, Done f) { m.deleteDeviceVideo(256, ok(f), d); }},
        {"library index -1", [](M& m, const D& d, Done f) { m.deleteDeviceVideo(-1, ok(f), d); }},
        {"named play list 256", [](M& m, const D& d, Done f) { m.readDevicePlayListByIndex(256, ok(f), d); }},
        {"named play list -1", [](M& m, const D& d, Done f) { m.readDevicePlayListByIndex(-1, ok(f), d); }},
    };
    // Left unconnected on purpose of the check below: if an operation connected before it
    // validated its argument, connectionCount() would no longer be 0.
    const Device device = makeDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> answers;
        failReasons().clear();
        c.run(model, device, [&](bool good) { answers.push_back(good); });
        // Neither the event loop nor the clock has run since the call, so an answer found here can
        // only have been given inside it.
        EXPECT_EQ(answers, std::vector<bool>{false}) << "answered before the call returned";
        EXPECT_EQ(failReasons(), std::vector<FailReason>{FailReason::badArgument});
    }
    // Running the remaining timers and the event loop brings out a connect that was merely put
    // off. Without this, the count of 0 could be read too early.
    clock->runAll();
    turn();
    EXPECT_EQ(display->connectionCount(), 0);
    // The first frame the display ever sees comes from the next operation, on the first connection.
    std::vector<bool> after;
    model.setVolume(2, ok([&](bool good) { after.push_back(good); }), device);
    ASSERT_TRUE(drive(device, [&] { return !after.empty(); }));
    // A size of 1 also shows that none of the refused operations stayed queued to go out once a
    // link existed.
    ASSERT_EQ(display->frames().size(), 1);
    EXPECT_EQ(display->frames().at(0).bytes, fixed(0x14, 0, 2));
    EXPECT_EQ(display->frames().at(0).connection, 1);
}

// A ninth waiting request fails before the call returns, also when its callback asks
// again from inside; the eight waiting ones still go out in order.
TEST_F(CommandSet, QueueFullFailsAtOnceAndTheEightStillGoOutInOrder) {
    const Device device = connected();
    Replies<bool> pending;
    // Sized once, so no element moves after its cb() has been handed out; the answers are later
    // read from these same elements.
    std::vector<Replies<bool>> waiting(8);
    // This request is under way and takes no place in the queue. It keeps the link busy, so the
    // eight volume requests that follow all have to wait and fill the queue exactly.
    model.setDeviceLight(1, pending.cb(), device);
    for (int i = 0; i < 8; ++i) model.setVolume(i + 1, waiting[size_t(i)].cb(), device);

    Replies<bool> refused, askedAgain;
    bool returned = false;
    model.setVolume(99,
                    [&](const ResponseModel<bool>& r) {
                        // The entry is built by hand because this callback does more than record.
                        // Its last field is true only if the callback ran before the flag after
                        // the call was set, that is, from inside setVolume.
                        refused.list.push_back({r, fake::monotonicMs(), !returned});
                        // Re-entered from its own failure: answered at once as well.
                        askedAgain.inCall = true;
                        // The queue is still full at this moment, so the nested request is refused
                        // too. inCall is raised around it by hand so that the recorder marks an
                        // answer given inside this inner call.
                        model.setAngle(5, askedAgain.cb(), device);
                        askedAgain.inCall = false;
                    },
                    device);
    returned = true;
    ASSERT_EQ(refused.list.size(), 1u);
    EXPECT_TRUE(refused.list[0].beforeReturn);
    EXPECT_FALSE(refused.first().isSuccess());
    // A refused operation still carries a value, false, next to its reason. Callers that look only
    // at data see a failure as well.
    EXPECT_EQ(refused.first().data, false);
    EXPECT_EQ(refused.first().reason, FailReason::queueFull);
    ASSERT_EQ(askedAgain.list.size(), 1u);
    EXPECT_TRUE(askedAgain.list[0].beforeReturn);
    EXPECT_FALSE(askedAgain.first().isSuccess());
    EXPECT_EQ(askedAgain.first().reason, FailReason::queueFull);

    // The recorders switch to the hand-driven clock, because the gap between requests runs on it.
    // Real time would say nothing about the spacing checked below.
    for (auto& w : waiting) w.now = [c = clock] { return c->nowMs(); };
    // The queue is first in, first out, so the eighth answer means the other seven are in. The
    // clock is then run out to expose a second answer to any of them.
    ASSERT_TRUE(drive(device, [&] { return !waiting[7].list.empty(); }));
    clock->runAll();
    turn();
    EXPECT_EQ(pending.list.size(), 1u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(waiting[size_t(i)].list.size(), 1u);
        EXPECT_TRUE(waiting[size_t(i)].first().isSuccess());
        // The first has no predecessor among the eight. The remaining seven spacings put the last
        // answer at least 700 ms after the first.
        if (i > 0) {
            // One after the other, each at least the gap after the one before.
            EXPECT_GE(waiting[size_t(i)].list[0].atMs - waiting[size_t(i - 1)].list[0].atMs, 100);
        }
    }
    const auto frames = display->framesWithCode(0x14);
    ASSERT_EQ(frames.size(), 8);
    // The volumes were asked as 1 to 8, so the frame at position i must hold i + 1. With the count
    // fixed at 8, this also rules out the refused 99.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(frames.at(i).data, i + 1);
    EXPECT_TRUE(display->framesWithCode(0x11).isEmpty());
    EXPECT_EQ(refused.list.size(), 1u);
    EXPECT_EQ(askedAgain.list.size(), 1u);
}

// A caller that lets every display go from inside the queue-full failure: every
// request still ends exactly once, and the next operation connects again.
TEST_F(CommandSet, QueueFullFailureMayReleaseEveryDisplay) {
    const Device device = connected();
    Replies<bool> pending;
    std::vector<Replies<bool>> waiting(8);
    model.setDeviceLight(1, pending.cb(), device);
    for (int i = 0; i < 8; ++i) model.setVolume(i + 1, waiting[size_t(i)].cb(), device);
    int refusals = 0;
    model.setVolume(99,
                    [&](const ResponseModel<bool>&) {
                        ++refusals;
                        // Runs while the outer setVolume is still on the stack. The release ends
                        // the request under way and the eight waiting ones, and calls their
                        // callbacks, before control returns to setVolume.
                        DeviceManager::instance().releaseAllDevice();
                    },
                    device);
    EXPECT_EQ(refusals, 1);
    // Released inside the refusal: every other request has had its failure already.
    EXPECT_EQ(pending.list.size(), 1u);
    // The reasons keep the two endings apart: the ninth request was refused for a full queue,
    // while these had been accepted and were then cancelled by the release.
    for (const auto& w : waiting) {
        ASSERT_EQ(w.list.size(), 1u);
        EXPECT_FALSE(w.first().isSuccess());
        EXPECT_EQ(w.first().reason, FailReason::cancelled);
    }
    EXPECT_TRUE(DeviceManager::instance().deviceMap.isEmpty());
    clock->runAll();
    turn();
    EXPECT_EQ(pending.list.size(), 1u);
    // Checked after the clock has run out: a cancelled request must not go out later from a timer
    // that survived the release.
    EXPECT_TRUE(display->framesWithCode(0x14).isEmpty());

    Replies<bool> again;
    model.setVolume(3, again.cb(), device);
    ASSERT_TRUE(drive(device, [&] { return !again.list.empty(); }));
    EXPECT_TRUE(again.first().isSuccess());
    // The first connection came from connected(), the second from this operation. The same device
    // handle can be used again after a release; asking it for something opens a new link.
    EXPECT_EQ(display->connectionCount(), 2);
    EXPECT_EQ(refusals, 1);
}

// Two operations are asked before the connect has ended, so both hang on the same attempt. Each
// must be told of its failure, exactly once, and neither may leave a frame behind.
TEST_F(CommandSet, FailedConnectAnswersOneFailureAndSendsNothing) {
    // The port is replaced before the device is made. Nothing listens on it, so the attempt is
    // turned away and the fake display never sees a connection.
    config.setPort(display->host(), DeviceLinkKind::command, testing_support::closedPort(display->host()));
    const Device device = makeDevice();
    Replies<bool> volume;
    Replies<DeviceConfigModel> configuration;
    model.setVolume(3, volume.cb(), device);
    model.readConfig(configuration.cb(), device);
    ASSERT_TRUE(volume.wait());
    ASSERT_TRUE(configuration.wait());
    clock->runAll();
    turn();
    ASSERT_EQ(volume.list.size(), 1u);
    EXPECT_EQ(volume.first().type, ResponseType::fail);
    EXPECT_EQ(volume.first().data, false);
    EXPECT_EQ(volume.first().reason, FailReason::noLink);
    ASSERT_EQ(configuration.list.size(), 1u);
    EXPECT_EQ(configuration.first().type, ResponseType::fail);
    // The failure value depends on the type of answer: a bool operation gives false, while a
    // configuration has no value at all. data must be tested before it is dereferenced.
    EXPECT_FALSE(configuration.first().data.has_value());
    EXPECT_EQ(configuration.first().reason, FailReason::noLink);
    EXPECT_TRUE(display->frames().isEmpty());
}

// A display that refuses the stored password: the operation that had to connect first
// fails as refused, and sends nothing.
TEST_F(CommandSet, RefusedLoginFailsTheOperationAsRefused) {
    // A second display with a password of its own, separate from the fixture's. The fixture's
    // drive() does not serve it, so the test passes this display, its device and the clock to
    // driveUntil.
    auto lan = testing_support::startFake(kName, QStringLiteral("24681357"), QStringLiteral("127.0.0.3"));
    DeviceLinkConfig lanConfig = testing_support::configFor(*lan);
    // The link must run on the clock that driveUntil moves; on another one its gaps and time-outs
    // would not follow the test.
    lanConfig.steadyClock = clock;
    // The stored password differs from the one the display was started with. The key is made from
    // name and host, so both must match the device created below or the entry would not be found.
    platform.secrets->values[PcSpUtil::displayPasswordKey(kName, lan->host())] = QStringLiteral("11112222");
    auto device = std::make_shared<HoloDevice>(lan->host(), true, kName, false, lanConfig);
    DeviceManager::instance().getDevice(device, true);
    Replies<bool> volume;
    Replies<DeviceConfigModel> configuration;
    model.setVolume(3, volume.cb(), device);
    model.readConfig(configuration.cb(), device);
    ASSERT_TRUE(driveUntil(*clock, *device, *lan, [&] { return !configuration.list.empty(); }));
    ASSERT_EQ(volume.list.size(), 1u);
    EXPECT_EQ(volume.first().reason, FailReason::refused);
    EXPECT_EQ(volume.first().data, false);
    EXPECT_EQ(configuration.first().reason, FailReason::refused);
    // The refusal comes at login, before any operation frame. volume was asked first and still
    // reached the display with nothing.
    EXPECT_TRUE(lan->framesWithCode(0x14).isEmpty());
}

TEST_F(CommandSet, SetVolumeSucceedsWhenAnsweredAndFailsAfterTheTimeOut) {
    // Set before connected(), so the link is made with it. The steps of 799 and 1 ms further down
    // add up to exactly this value.
    config.replyTimeoutMs = 800;
    const Device device = connected();
    Replies<bool> answered, silent;
    model.setVolume(6, answered.cb(), device);
    ASSERT_TRUE(drive(device, [&] { return !answered.list.empty(); }));
    EXPECT_EQ(answered.first().type, ResponseType::success);
    EXPECT_EQ(answered.first().data, true);
    EXPECT_EQ(display->state().volume, 6);

    // Moves the clock on from the previous exchange. The next wait is given no clock, so the
    // second frame has to be able to go out without further time passing.
    clock->advance(100);
    // The display still receives and counts the frame and just does not answer. That is why the
    // wait below can look for a second 0x14 frame.
    display->addFault(FakeFault::silence(), 0x14);
    model.setVolume(7, silent.cb(), device);
    ASSERT_TRUE(waitUntil([&] { return display->framesWithCode(0x14).size() == 2; }));
    // The frame has arrived and the clock has stood still since, so this ends one millisecond
    // short of the 800. The request must still be open here and fail on the next step.
    clock->advance(799);
    EXPECT_TRUE(silent.list.empty());
    clock->advance(1);
    ASSERT_EQ(silent.list.size(), 1u);
    EXPECT_EQ(silent.first().type, ResponseType::fail);
    EXPECT_EQ(silent.first().data, false);
    EXPECT_EQ(silent.first().reason, FailReason::timeout);
    clock->runAll();
    EXPECT_EQ(silent.list.size(), 1u);
}

// A callback that throws is still asked only once, at the engine and at the screens'
// operations alike.
TEST_F(CommandSet, ThrowingCallbacksAreCalledOnce) {
    config.replyTimeoutMs = 500;
    const Device device = connected();
    int engineCalls = 0;
    int screenCalls = 0;
    // This goes straight to the device, while readConfig below goes through the model, so both
    // layers meet a throwing callback. The exceptions must be contained below drive(): the test
    // has no try, and one that got out would fail it.
    device->setVolume(2, [&](const DeviceResponse&) {
        ++engineCalls;
        throw std::runtime_error("caller's fault");
    });
    model.readConfig(
        [&](const ResponseModel<DeviceConfigModel>&) {
            ++screenCalls;
            throw std::runtime_error("caller's fault");
        },
        device);
    // readConfig was asked second and is answered second, so its call means the engine's callback
    // has run as well.
    ASSERT_TRUE(drive(device, [&] { return screenCalls > 0; }));
    clock->runAll();  // past the time-out either would have met
    turn();
    EXPECT_EQ(engineCalls, 1);
    EXPECT_EQ(screenCalls, 1);
    // The exceptions must not leave the link stuck on a request it takes for unfinished; a normal
    // operation still goes through.
    Replies<bool> after;
    model.setVolume(3, after.cb(), device);
    ASSERT_TRUE(drive(device, [&] { return !after.list.empty(); }));
    EXPECT_TRUE(after.first().isSuccess());
}

// ---- reading operations ----

class ReadingOperations : public CommandSet {};

// The display's state is filled first, then the readers are queued together and answered in the
// order they were asked. The values differ from field to field where they can, so a reader that
// mixes up two fields shows it.
TEST_F(ReadingOperations, EachReadsItsGoldenReply) {
    fake::FakeDisplayState& s = display->state();
    s.light = 11;
    s.volume = 7;
    s.openTime = "08:00:00";
    s.closeTime = "20:00:00";
    s.timingState = 1;
    // Larger than 32 bits can hold, so a reader that narrows the number on the way loses it.
    s.sdAvailable = 123456789012LL;
    s.rightMaskAngle = 1600;
    s.leftMaskDistance = 700;
    s.moveX = 130;
    // A play-list entry separates its parts by commas, a library entry by semicolons. The second
    // entry has two parts more than the first, to see what the reader does with a surplus.
    s.playList = {"a.mp4,12M,1", "视频.mp4,5M,3,x,y"};
    s.library = {"a.mp4;12M", "b.mp4;5M"};
    s.namedPlayLists = {{"早上", {"m.mp4,1M,2"}}, {"evening", {"e1.mp4,1M,1", "e2.mp4,2M,1"}}};
    // Indexes count from 0, so 1 is the second named list. The index, the name "evening" and the
    // list read with index 1 must therefore agree.
    s.usingPlayList = 1;
    s.bluetooth = {{"Speaker", "AA:BB:CC:DD:EE:FF"}, {"耳机", "11:22:33:44:55:66"}};
    const Device device = connected();

    Replies<DeviceConfigModel> configuration;
    Replies<DeviceMaskConfigModel> masks;
    Replies<QList<PlayListItem>> playList, named, library;
    Replies<QList<MultiPlayListItem>> names;
    Replies<int> usingIndex;
    Replies<QString> usingName;
    Replies<QList<BluetoothDeviceModel>> bluetooth;
    model.readConfig(configuration.cb(), device);
    model.readMaskConfig(masks.cb(), device);
    model.readDevicePlayList(playList.cb(), device);
    model.readDevicePlayListByIndex(1, named.cb(), device);
    model.readMultiPlayList(names.cb(), device);
    model.readVideoList(library.cb(), device);
    model.readCurrentPlayListIndex(usingIndex.cb(), device);
    model.readCurrentPlayListName(usingName.cb(), device);
    // One request is under way and seven wait, within the limit of eight. The name is asked last,
    // so its answer means the others have had theirs.
    ASSERT_TRUE(drive(device, [&] { return !usingName.list.empty(); }));
    model.readBluetoothList(bluetooth.cb(), device);
    ASSERT_TRUE(drive(device, [&] { return !bluetooth.list.empty(); }));

    ASSERT_TRUE(configuration.first().isSuccess());
    const DeviceConfigModel& c = *configuration.first().data;
    EXPECT_EQ(c.light, 11);
    EXPECT_EQ(c.volume, 7);
    EXPECT_EQ(c.openTime, QStringLiteral("08:00:00"));
    EXPECT_EQ(c.closeTime, QStringLiteral("20:00:00"));
    EXPECT_EQ(c.timingState, 1);
    EXPECT_EQ(c.sdAvailable, 123456789012LL);
    EXPECT_EQ(c.g4State, 0);

    ASSERT_TRUE(masks.first().isSuccess());
    EXPECT_EQ(masks.first().data->rightMaskAngle, 1600);
    EXPECT_EQ(masks.first().data->leftMaskDistance, 700);
    // The display holds 130 and the model gives 2, which is 128 less. The mask angle and distance
    // above come through unchanged.
    EXPECT_EQ(masks.first().data->moveX, 2);

    ASSERT_TRUE(playList.first().isSuccess());
    ASSERT_EQ(playList.first().data->size(), 2);
    EXPECT_EQ(playList.first().data->at(1).fileName, QStringLiteral("视频.mp4"));
    // Of "x" and "y" only the fourth part is kept in extra; the fifth does not appear in it.
    EXPECT_EQ(playList.first().data->at(1).extra, QStringLiteral("x"));
    ASSERT_TRUE(named.first().isSuccess());
    ASSERT_EQ(named.first().data->size(), 2);
    EXPECT_EQ(named.first().data->at(1).fileName, QStringLiteral("e2.mp4"));
    ASSERT_TRUE(names.first().isSuccess());
    EXPECT_EQ(*names.first().data, (QList<MultiPlayListItem>{{"早上"}, {"evening"}}));
    ASSERT_TRUE(library.first().isSuccess());
    ASSERT_EQ(library.first().data->size(), 2);
    EXPECT_EQ(library.first().data->at(1).size, QStringLiteral("5M"));
    EXPECT_EQ(usingIndex.first().type, ResponseType::success);
    EXPECT_EQ(usingIndex.first().data, 1);
    EXPECT_EQ(usingName.first().type, ResponseType::success);
    EXPECT_EQ(usingName.first().data, QStringLiteral("evening"));
    ASSERT_TRUE(bluetooth.first().isSuccess());
    EXPECT_EQ(*bluetooth.first().data,
              (QList<BluetoothDeviceModel>{{"Speaker", "AA:BB:CC:DD:EE:FF"}, {"耳机", "11:22:33:44:55:66"}}));
}

// An empty list is a success whose data is present but empty, whereas a failed read has no data.
// The type is therefore asserted before data is dereferenced.
TEST_F(ReadingOperations, EmptyListsAreSuccess) {
    display->state().playList.clear();
    display->state().bluetooth.clear();
    const Device device = connected();
    Replies<QList<PlayListItem>> playList;
    Replies<QList<BluetoothDeviceModel>> bluetooth;
    model.readDevicePlayList(playList.cb(), device);
    model.readBluetoothList(bluetooth.cb(), device);
    ASSERT_TRUE(drive(device, [&] { return !bluetooth.list.empty(); }));
    ASSERT_EQ(playList.first().type, ResponseType::success);
    EXPECT_TRUE(playList.first().data->isEmpty());
    ASSERT_EQ(bluetooth.first().type, ResponseType::success);
    EXPECT_TRUE(bluetooth.first().data->isEmpty());
}

TEST_F(ReadingOperations, PlayListInUseFailsWithItsFailureValues) {
    config.replyTimeoutMs = 700;
    const Device device = connected();
    // This one call leaves both requests below without an answer. The name is sent only after the
    // index has timed out, and then runs into its own time-out.
    display->addFault(FakeFault::silence(), 0x0C, 2);
    Replies<int> index;
    Replies<QString> name;
    model.readCurrentPlayListIndex(index.cb(), device);
    model.readCurrentPlayListName(name.cb(), device);
    ASSERT_TRUE(drive(device, [&] { return !name.list.empty(); }));
    EXPECT_EQ(index.first().type, ResponseType::fail);
    // Here the failure value is an ordinary int, not a missing one. -1 is no valid list position,
    // so it must not be used as an index without looking at the type.
    EXPECT_EQ(index.first().data, -1);
    EXPECT_EQ(index.first().reason, FailReason::timeout);
    EXPECT_EQ(name.first().type, ResponseType::fail);
    EXPECT_EQ(name.first().data, QString());
    EXPECT_EQ(name.first().reason, FailReason::timeout);
}

// A reply too short for the configuration fails and gives the display's next reply
// more time: 100 ms more, 500 ms on a display with a password.
TEST_F(ReadingOperations, ShortConfigurationFailsAndWidensTheGap) {
    struct Case {
        const char* what;
        bool withPassword;
        int widen;
    };
    for (const Case& c : {Case{"hot spot", false, 100}, Case{"network with password", true, 500}}) {
        SCOPED_TRACE(c.what);
        const QString secret = QStringLiteral("24681357");
        // Each row starts its own display on the same host. The one of the previous row is gone by
        // then, because it goes out of scope at the end of the loop body.
        auto lan = testing_support::startFake(kName, c.withPassword ? secret : QString(), QStringLiteral("127.0.0.3"));
        DeviceLinkConfig lanConfig = testing_support::configFor(*lan);
        lanConfig.steadyClock = clock;
        lanConfig.replyTimeoutMs = 800;
        lanConfig.passwordReplyTimeoutMs = 1200;
        if (c.withPassword) platform.secrets->values[PcSpUtil::displayPasswordKey(kName, lan->host())] = secret;
        auto device = std::make_shared<HoloDevice>(lan->host(), c.withPassword, kName, false, lanConfig);
        // -1 stands for no answer yet, so the wait below ends on any code from 0 up, and the check
        // after it accepts only 0.
        int code = -1;
        model.connectDevice([&](int k) { code = k; }, device);
        const auto run = [&](const std::function<bool()>& done) { return driveUntil(*clock, *device, *lan, done); };
        ASSERT_TRUE(run([&] { return code >= 0; }));
        ASSERT_EQ(code, 0);
        // Replies in one chunk bring the gap down to its minimum first.
        for (int i = 0; i < 4; ++i) {
            Replies<bool> r;
            model.setDeviceLight(i, r.cb(), device);
            ASSERT_TRUE(run([&] { return !r.list.empty(); }));
        }
        const int before = device->receiveGap();
        // Starting from the minimum gives a known base. If the gap were still shrinking, the
        // difference measured at the end would mix two changes.
        EXPECT_EQ(before, device->minReceiveGap());

        lan->addFault(FakeFault::shortReply(3), 0x0A);
        Replies<DeviceConfigModel> configuration;
        model.readConfig(configuration.cb(), device);
        ASSERT_TRUE(run([&] { return !configuration.list.empty(); }));
        clock->runAll();
        turn();
        ASSERT_EQ(configuration.list.size(), 1u);
        EXPECT_EQ(configuration.first().type, ResponseType::fail);
        EXPECT_FALSE(configuration.first().data.has_value());
        // Three bytes never make a configuration reply whole: its time-out ends it.
        EXPECT_EQ(configuration.first().reason, FailReason::timeout);
        // A difference is compared, not a total, because the two kinds of display need not share
        // the same minimum: from a base b, the gap must be b + 100 in the first row and b + 500 in
        // the second.
        EXPECT_EQ(device->receiveGap() - before, c.widen);
        // Released while this row's display still exists. The next row makes a device with the
        // same name and host and must not meet this one.
        DeviceManager::instance().releaseAllDevice();
    }
}

// Replies long enough to be complete that the reader still cannot read end in one
// failure, by the time-out; a reply cut short of its 0x0C value as well.
TEST_F(ReadingOperations, UnreadableRepliesEndInOneFailure) {
    config.replyTimeoutMs = 700;
    const Device device = connected();
    Replies<DeviceConfigModel> configuration;
    Replies<QList<BluetoothDeviceModel>> bluetooth;
    Replies<QList<PlayListItem>> playList;
    Replies<int> index;
    Replies<QString> name;
    // 30 bytes are enough to be taken for a complete configuration, so the failure is unreadable.
    // The 3 bytes of the previous test never got that far and ended as a time-out.
    display->addFault(FakeFault::shortReply(30), 0x0A);
    display->addFault(FakeFault::malformedJson(), 0x2F);
    display->addFault(FakeFault::malformedUtf8(), 0x0B);
    // One call again spoils both 0x0C replies, the index and the name, which is why both are
    // expected to fail below.
    display->addFault(FakeFault::shortReply(4), 0x0C, 2);
    model.readConfig(configuration.cb(), device);
    model.readBluetoothList(bluetooth.cb(), device);
    model.readDevicePlayList(playList.cb(), device);
    model.readCurrentPlayListIndex(index.cb(), device);
    model.readCurrentPlayListName(name.cb(), device);
    ASSERT_TRUE(drive(device, [&] { return !name.list.empty(); }));
    clock->runAll();
    turn();
    EXPECT_EQ(configuration.list.size(), 1u);
    EXPECT_EQ(bluetooth.list.size(), 1u);
    EXPECT_EQ(playList.list.size(), 1u);
    EXPECT_EQ(index.list.size(), 1u);
    EXPECT_EQ(name.list.size(), 1u);
    EXPECT_FALSE(configuration.first().isSuccess());
    EXPECT_FALSE(bluetooth.first().isSuccess());
    EXPECT_FALSE(playList.first().isSuccess());
    EXPECT_EQ(index.first().data, -1);
    EXPECT_EQ(name.first().data, QString());
    EXPECT_EQ(index.first().type, ResponseType::fail);
    EXPECT_EQ(name.first().type, ResponseType::fail);
    // Each read, at once or by its time-out, names what happened: a reply it could not read.
    for (const FailReason reason : {configuration.first().reason, bluetooth.first().reason, playList.first().reason,
                                    index.first().reason, name.first().reason}) {
        EXPECT_EQ(reason, FailReason::unreadable);
    }
}

// The current play list in text that is not UTF-8 fails as soon as its reply is in,
// and only it: the gap follows the reply like any other and is not widened.
TEST_F(ReadingOperations, PlayListThatIsNotUtf8FailsAtOnceWithTheGapUnwidened) {
    config.replyTimeoutMs = 700;
    const Device device = connected();
    display->addFault(FakeFault::malformedUtf8(), 0x0B);
    Replies<QList<PlayListItem>> playList;
    model.readDevicePlayList(playList.cb(), device);
    ASSERT_TRUE(waitUntil([&] { return device->receivedBytes() == 11; }));
    // The reply has arrived with the clock standing still, so this step is the only time that
    // passes. At 200 ms it is well short of the 700 ms time-out, so an answer now comes from the
    // reply itself.
    clock->advance(device->receiveGap());
    ASSERT_EQ(playList.list.size(), 1u) << "not answered when its reply was in";
    EXPECT_EQ(playList.first().type, ResponseType::fail);
    EXPECT_EQ(playList.first().reason, FailReason::unreadable);
    EXPECT_FALSE(playList.first().data.has_value());
    clock->runAll();
    turn();
    EXPECT_EQ(playList.list.size(), 1u);
    // A widening would have added at least 100 ms and left 300 or more.
    EXPECT_EQ(device->receiveGap(), 200);

    // The next request goes out at once after the gap, not after a time-out.
    Replies<bool> next;
    model.setVolume(4, next.cb(), device);
    ASSERT_TRUE(drive(device, [&] { return !next.list.empty(); }));
    EXPECT_TRUE(next.first().isSuccess());
}

// A display that is not Android-based is never asked for its Bluetooth list and never
// answers it; only a failed connect does.
TEST_F(ReadingOperations, BluetoothListOfOtherModelsSendsNothing) {
    config.replyTimeoutMs = 500;
    const QString other = QStringLiteral("Orvanta_KE51_0002");
    // The test means nothing if the name counts as an Android one, so it stops here in that case.
    ASSERT_FALSE(BaseDevice::isAndroidDeviceName(other));

    // Connected already.
    const Device linked = connected(other);
    Replies<QList<BluetoothDeviceModel>> whileConnected;
    model.readBluetoothList(whileConnected.cb(), linked);
    // Not connected: the link opens, still nothing is sent.
    DeviceManager::instance().releaseAllDevice();
    const Device fresh = makeDevice(other);
    Replies<QList<BluetoothDeviceModel>> afterConnect;
    model.readBluetoothList(afterConnect.cb(), fresh);
    // The link has to be seen open before silence proves anything; otherwise the lists could be
    // empty simply because the connect had not finished.
    ASSERT_TRUE(waitUntil([&] { return fresh->isConnected; }));
    clock->runAll();
    turn();
    // Still unanswered after the release above, which ends waiting requests with a failure. The
    // operation was therefore never queued, and a caller must not wait for its callback.
    EXPECT_TRUE(whileConnected.list.empty());
    EXPECT_TRUE(afterConnect.list.empty());
    // One connection each for linked and fresh: asking for the list does open a link, even though
    // nothing is sent on it.
    EXPECT_EQ(display->connectionCount(), 2);
    EXPECT_TRUE(display->framesWithCode(0x2F).isEmpty());

    // The connect fails: one failure.
    DeviceManager::instance().releaseAllDevice();
    // Changed only after the earlier devices are released and before the next one is made, so just
    // that device meets the closed port.
    config.setPort(display->host(), DeviceLinkKind::command, testing_support::closedPort(display->host()));
    const Device unreachable = makeDevice(other);
    Replies<QList<BluetoothDeviceModel>> failed;
    model.readBluetoothList(failed.cb(), unreachable);
    ASSERT_TRUE(failed.wait());
    clock->runAll();
    turn();
    ASSERT_EQ(failed.list.size(), 1u);
    EXPECT_EQ(failed.first().type, ResponseType::fail);
    EXPECT_TRUE(display->framesWithCode(0x2F).isEmpty());
}

}  // namespace

// The display settings table against a fake display on loopback: each setting's text
// goes out as the exact frame the parameter screen sends for the same value and reads
// back as the same text; refused texts send nothing; a display's refusal is a failure
// with its reason.
#include "params_support.h"

#include "device/command_frames.h"
#include "mvvm/display_settings.h"
#include "support/shipped_table.h"

using namespace params_test;

namespace {

namespace DS = DisplaySettings;
using State = fake::FakeDisplayState;

// The one answer of a setting, and whether it came inside the call.
struct Outcome {
    // Stays empty when no answer came before the wait in setOn ran out, so the tests assert on it
    // before they look inside.
    std::optional<ResponseModel<bool>> answer;
    bool inCall = false;
};

// Sets one setting by its text and waits for the answer. `calling` is true only while DS::set is
// still running, so the callback can record whether it ran inside the call or later from the event
// loop.
Outcome setOn(Bench& b, const QString& name, const QString& text) {
    auto out = std::make_shared<Outcome>();
    bool calling = true;
    CommonModel model;
    DS::set(name, text, model, [out, &calling](const ResponseModel<bool>& r) {
        // The check must stand before the assignment: after it, `answer` is filled and even the
        // first answer would count as a second one.
        EXPECT_FALSE(out->answer) << "answered twice";
        out->answer = r;
        out->inCall = calling;
    }, b.device);
    calling = false;
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function has
    // to return one. The callers assert on the answer instead.
    EXPECT_TRUE(waitUntil([&] { return out->answer.has_value(); }, 10000));
    return *out;
}

// The frames with `code` from `from` on, whole.
QList<QByteArray> bytesFrom(const Bench& b, int from, quint8 code) {
    // Whole frames are kept, in the order received, so two ways of sending a value can be compared
    // byte for byte and not just by code and data. No match gives an empty list.
    QList<QByteArray> out;
    for (const fake::ReceivedFrame& f : b.framesFrom(from)) {
        if (f.code == code) out.append(f.bytes);
    }
    return out;
}

// The records as a refresh of the page reads them, turned into the table's text.
QString readBack(Bench& b, const DS::Setting& setting) {
    CommonModel model;
    std::optional<ResponseModel<DeviceConfigModel>> config;
    std::optional<ResponseModel<DeviceMaskConfigModel>> mask;
    // Both reads are started before the wait, since DS::text needs both records whichever of them
    // carries the setting. On the wire they are 0x0A and then 0x2E, which the refusal test below
    // relies on.
    model.readConfig([&](const ResponseModel<DeviceConfigModel>& r) { config = r; }, b.device);
    model.readMaskConfig([&](const ResponseModel<DeviceMaskConfigModel>& r) { mask = r; }, b.device);
    EXPECT_TRUE(waitUntil([&] { return config && mask; }, 10000));
    // A missing answer and an answer without data both end here, before the optionals are
    // dereferenced. The marker equals no expected text, so the comparison in the test fails with a
    // readable value.
    if (!config || !mask || !config->data || !mask->data) return QStringLiteral("<unread>");
    return DS::text(setting, *config->data, *mask->data);
}

// The date half of the QDateTime that the page's timing call takes. The expected frame is built
// from the two times and the link's clock, not from this date.
const QDate kToday(2024, 5, 6);

// A text for every setting of the table, the frame it makes, the parameter screen's
// way to send the same value (none where the screen has no such control) and the text
// a read gives back.
TEST(DisplaySettingsWire, EverySettingSendsThePagesFrameAndReadsBack) {
    struct Case {
        const char* name;
        const char* text;
        quint8 code;
        // The number on the wire, often not the number in the text. An angle goes out as 360 minus
        // itself (90 as 270, 0 as 360), x as 128 minus x (-127 as 255) and y as 128 plus y (10 as
        // 138). The right mask's negative angles have 2048 added: -1 becomes 2047 and -512 becomes
        // 1536.
        int data;  // of a fixed frame; -1 for a text frame
        std::function<void(VM&)> page;
        const char* readsBack;  // "" when no record carries it
        // Changes the fake display's state before the link opens. "run on" starts from runStatus 0
        // and "timing off" from timingState 1, so that the text read back shows the effect of the
        // frame.
        std::function<void(State&)> prepare = {};
    };
    // Choices go out as their position in the list: "high" is 2, "0s" is 6 because it stands last
    // of seven. Breath and remote are inverted, "on" sends 0. "Normal" shows that capitals are
    // accepted and that the read gives the lower-case word back.
    const Case cases[] = {
        {"brightness", "15", 0x03, 15, [](VM& v) { v.setLight(15, true); }, "15"},
        {"brightness", "0", 0x03, 0, [](VM& v) { v.setLight(0, true); }, "0"},
        {"volume", "7", 0x14, 7, [](VM& v) { v.setVolume(7, true); }, "7"},
        {"angle", "0", 0x11, 360, [](VM& v) { v.setAngle(0, true); }, "0"},
        {"angle", "359", 0x11, 1, [](VM& v) { v.setAngle(359, true); }, "359"},
        {"angle", "90", 0x11, 270, [](VM& v) { v.setAngle(90, true); }, "90"},
        {"x", "-127", 0x20, 255, [](VM& v) { v.setScreenXY(-127, true, true); }, "-127"},
        {"x", "127", 0x20, 1, [](VM& v) { v.setScreenXY(127, true, true); }, "127"},
        {"y", "-127", 0x21, 1, [](VM& v) { v.setScreenXY(-127, false, true); }, "-127"},
        {"y", "10", 0x21, 138, [](VM& v) { v.setScreenXY(10, false, true); }, "10"},
        {"speed", "high", 0x37, 2, [](VM& v) { v.setRotateSpeed(2, true); }, "high"},
        {"speed", "Normal", 0x37, 0, [](VM& v) { v.setRotateSpeed(0, true); }, "normal"},
        {"play-gap", "1.5s", 0x36, 2, [](VM& v) { v.setPlayGapIndex(2, true); }, "1.5s"},
        {"play-gap", "0s", 0x36, 6, [](VM& v) { v.setPlayGapIndex(6, true); }, "0s"},
        {"mask-mode", "bottom-mixed", 0x22, 3, [](VM& v) { v.setMaskModeIndex(3, true); }, "bottom-mixed"},
        {"mask-mode", "none", 0x22, 0, [](VM& v) { v.setMaskModeIndex(0, true); }, "none"},
        {"white-background", "on", 0x23, 1, [](VM& v) { v.setPureWhiteBg(true, true); }, "on"},
        {"inner-diameter", "360", 0x24, 360, [](VM& v) { v.setInnerDiameterLength(360, true); }, "360"},
        {"blur", "255", 0x25, 255, [](VM& v) { v.setBlurLength(255, true); }, "255"},
        {"top-mask-angle", "-512", 0x28, 0, [](VM& v) { v.setTopMaskAngle(-512, true); }, "-512"},
        {"top-mask-distance", "1023", 0x29, 1023, [](VM& v) { v.setTopMaskDistance(1023, true); }, "1023"},
        {"bottom-mask-angle", "511", 0x2C, 2047, [](VM& v) { v.setBottomMaskAngle(511, true); }, "511"},
        {"bottom-mask-distance", "400", 0x2D, 400, [](VM& v) { v.setBottomMaskDistance(400, true); }, "400"},
        {"left-mask-angle", "512", 0x2A, 1536, [](VM& v) { v.setLeftMaskAngle(512, true); }, "512"},
        {"left-mask-distance", "360", 0x2B, 360, [](VM& v) { v.setLeftMaskDistance(360, true); }, "360"},
        {"right-mask-angle", "-1", 0x26, 2047, [](VM& v) { v.setRightMaskAngle(-1, true); }, "-1"},
        {"right-mask-angle", "-512", 0x26, 1536, [](VM& v) { v.setRightMaskAngle(-512, true); }, "-512"},
        {"right-mask-distance", "777", 0x27, 777, [](VM& v) { v.setRightMaskDistance(777, true); }, "777"},
        {"hotspot", "on", 0x43, 1, [](VM& v) { v.setHotSpot(true, true); }, "on"},
        {"4g", "on", 0x44, 1, [](VM& v) { v.set4gState(true, true); }, "on"},
        {"auto-play", "on", 0x17, 1, [](VM& v) { v.setAutoPlay(true); }, "on"},
        {"auto-play", "off", 0x17, 0, [](VM& v) { v.setAutoPlay(false); }, "off"},
        {"breath", "on", 0x15, 0, [](VM& v) { v.setBreath(true); }, "on"},
        {"breath", "off", 0x15, 1, [](VM& v) { v.setBreath(false); }, "off"},
        {"remote", "on", 0x38, 0, [](VM& v) { v.setRemote(true); }, "on"},
        {"timing", "08:00-21:30", 0x0D, -1,
         [](VM& v) {
             // The stop time has to be in place first: setTimeOpenTime sends one frame that
             // carries both times. Assigning the field sends nothing itself, or the page would
             // produce more than the single frame expected below.
             v.timeOffTime = "21:30:00";
             v.setTimeOpenTime(QDateTime(kToday, QTime(8, 0)));
         },
         "08:00-21:30"},
        {"timing", "off", 0x0E, 0, [](VM& v) { v.setTimeOpenOrOffTime(false); }, "off",
         [](State& s) { s.timingState = 1; }},
        {"run", "off", 0x02, 0, {}, "off"},
        {"run", "on", 0x01, 0, {}, "on", [](State& s) { s.runStatus = 0; }},
        {"play", "off", 0x06, 0, {}, "off"},
        {"play", "on", 0x07, 0, {}, "on"},
        {"audio-sync", "on", 0x32, 1, {}, ""},
        {"server-type", "asia.cloud.orvanta.com", 0x31, 2, {}, "asia.cloud.orvanta.com"},
    };
    // Collects the names that have a row. The loop at the end compares them with the whole table,
    // so a setting added there without a row here fails this test.
    QSet<QString> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        covered.insert(c.name);
        const DS::Setting* setting = DS::find(c.name);
        ASSERT_NE(setting, nullptr);
        Bench b(Bench::androidName, c.prepare);
        ASSERT_TRUE(b.open());

        // Marked after open(), so the frames of opening the link are not counted as the setting's
        // own.
        const int from = b.mark();
        const Outcome out = setOn(b, c.name, c.text);
        ASSERT_TRUE(out.answer);
        EXPECT_TRUE(out.answer->isSuccess()) << toString(out.answer->reason).toStdString();
        EXPECT_FALSE(out.inCall);
        EXPECT_EQ(b.codesFrom(from), QList<quint8>{c.code});
        const QList<QByteArray> sent = bytesFrom(b, from, c.code);
        // Must be an ASSERT, as first() below needs a non-empty list.
        ASSERT_EQ(sent.size(), 1);
        if (c.data >= 0) {
            EXPECT_EQ(b.dataFrom(from, c.code), QList<int>{c.data});
        } else {
            // This frame also depends on the current time, so the expected one is rebuilt with the
            // link's clock. The text 08:00-21:30 gains seconds on its way: 08:00:00,21:30:00.
            const QDateTime now = DeviceLinkConfig::current().now();
            EXPECT_EQ(sent.first(), CommandFrames::openTime(QStringLiteral("08:00:00,21:30:00"), now));
        }
        EXPECT_EQ(readBack(b, *setting), QString::fromLatin1(c.readsBack));

        if (c.page) {
            // A new mark keeps the table's own frame out of the page's list. With the old one the
            // list would hold two frames and could not equal `sent`.
            const int pageFrom = b.mark();
            c.page(*b.vm);
            ASSERT_TRUE(b.settle());
            EXPECT_EQ(bytesFrom(b, pageFrom, c.code), sent) << "the page sends the same frame";
            // A confirmation box would hold the frame back, as hot spot does when switched on in
            // state 2. From the state this bench starts in, none of the rows may ask.
            EXPECT_EQ(b.dialog(), nullptr);
        }
        EXPECT_TRUE(b.toasts.list.isEmpty());
    }
    for (const DS::Setting& s : DS::all()) EXPECT_TRUE(covered.contains(s.name)) << s.name.toStdString();
}

// A text the setting does not take, or a name no setting has: refused with words that
// say what it takes, answered later with badArgument, and nothing goes out.
TEST(DisplaySettingsWire, RefusedTextsSendNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* says;  // part of the message
    };
    // Numbers are tried just past a bound (16, 11, 360, 128, -128, 512, 359) and in forms that are
    // no plain whole number ("7.5", "0x10", empty). A choice is not taken by its wire number,
    // hence "1" for speed and "3" for server-type. Times need two-digit hours, and 24:00 is out of
    // range.
    const Case cases[] = {
        {"brightness", "16", "brightness takes a whole number from 0 to 15, not \"16\""},
        {"brightness", "-1", "from 0 to 15"},
        {"brightness", "bright", "from 0 to 15"},
        {"brightness", "", "from 0 to 15"},
        {"brightness", "7.5", "from 0 to 15"},
        {"volume", "11", "from 0 to 10"},
        {"angle", "360", "from 0 to 359"},
        {"x", "128", "from -127 to 127"},
        {"y", "-128", "from -127 to 127"},
        {"bottom-mask-angle", "512", "from -512 to 511"},
        {"top-mask-distance", "359", "from 360 to 1023"},
        {"inner-diameter", "0x10", "from 0 to 360"},
        {"speed", "fast", "speed takes one of normal, low, high, not \"fast\""},
        {"speed", "1", "one of normal, low, high"},
        {"play-gap", "4s", "one of 0.5s, 1s, 1.5s, 2s, 2.5s, 3s, 0s"},
        {"mask-mode", "top-mixed", "one of none, top, bottom, bottom-mixed"},
        {"hotspot", "yes", "hotspot takes on or off, not \"yes\""},
        {"white-background", "1", "on or off"},
        {"timing", "8-21", "timing takes a start and a stop time, HH:MM-HH:MM (24-hour), or off"},
        {"timing", "08:00", "HH:MM-HH:MM"},
        {"timing", "08:00-24:00", "HH:MM-HH:MM"},
        {"timing", "8:00-21:00", "HH:MM-HH:MM"},
        {"timing", "on", "HH:MM-HH:MM"},
        {"server-type", "3", "one of cloud.orvanta.com, eu.cloud.orvanta.com, asia.cloud.orvanta.com"},
        {"brightnes", "5", "There is no setting \"brightnes\""},
    };
    // One bench serves all rows, so a frame left behind by an earlier refusal would still show up
    // in the final read.
    Bench b;
    ASSERT_TRUE(b.open());
    // The expected parts are English sentences, so the real table has to be loaded; a table of
    // keys would give no such words.
    testing_support::loadShippedTable("English");  // the words as the command line prints them
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        b.toasts.list.clear();
        const int from = b.mark();
        const Outcome out = setOn(b, c.name, c.text);
        ASSERT_TRUE(out.answer);
        EXPECT_FALSE(out.answer->isSuccess());
        // A refusal carries the value false, not an empty optional.
        EXPECT_EQ(out.answer->data, std::optional<bool>(false));
        EXPECT_EQ(out.answer->reason, FailReason::badArgument);
        // The refusal is known without asking the display, yet it comes after DS::set has
        // returned, just like a display's answer. Callers can rely on one order for both.
        EXPECT_FALSE(out.inCall);
        ASSERT_EQ(b.toasts.list.size(), 1);
        EXPECT_TRUE(b.toasts.list.first().message.contains(QString::fromUtf8(c.says)))
            << b.toasts.list.first().message.toStdString();
        EXPECT_FALSE(b.toasts.list.first().success);
        // Idle and no frames together: nothing was sent and nothing is still waiting to go out.
        EXPECT_TRUE(b.idle());
        EXPECT_TRUE(b.framesFrom(from).isEmpty());
    }
    // The display heard nothing of it all: a read now is the next frame.
    const int from = b.mark();
    EXPECT_EQ(readBack(b, DS::of(DS::Id::brightness)), QString::number(b.display->state().light));
    EXPECT_EQ(b.codesFrom(from), (QList<quint8>{0x0A, 0x2E}));
    // The translation table is a singleton, so the English texts would otherwise stay loaded for
    // the tests that run after this one.
    TranslationManager::instance().clear();
}

// A value outside the range handed to send directly (as the screen hands its values)
// is refused the same way.
TEST(DisplaySettingsWire, SendRefusesAShownValueOutsideTheRange) {
    Bench b;
    ASSERT_TRUE(b.open());
    const int from = b.mark();
    CommonModel model;
    std::optional<ResponseModel<bool>> answer;
    // Volume goes from 0 to 10, so 11 is the first value too high. No text is parsed on this path,
    // which shows that send checks the range itself.
    DS::send(DS::of(DS::Id::volume), {11}, model, [&](const ResponseModel<bool>& r) { answer = r; }, b.device);
    EXPECT_FALSE(answer) << "not inside the call";
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 2000));
    EXPECT_EQ(answer->reason, FailReason::badArgument);
    EXPECT_TRUE(b.idle());
    EXPECT_TRUE(b.framesFrom(from).isEmpty());
}

// The display does not answer: the setting fails with the reason, after the frame went out.
TEST(DisplaySettingsWire, ADisplaysRefusalIsAFailureWithItsReason) {
    struct Case {
        const char* name;
        const char* text;
        quint8 code;
        fake::FakeFault fault;
        FailReason reason;
    };
    // Silence ends as a timeout, a closed connection as a lost link. The timing row covers the
    // text frame, which is built differently from the fixed ones.
    const Case cases[] = {
        {"brightness", "3", 0x03, fake::FakeFault::silence(), FailReason::timeout},
        {"timing", "06:30-23:00", 0x0D, fake::FakeFault::silence(), FailReason::timeout},
        {"mask-mode", "top", 0x22, fake::FakeFault::closeConnection(), FailReason::noLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        // The link is replaced before open(), since setOn sends over b.device.
        b.device = linkTo(*b.display, Bench::androidName, 300);
        ASSERT_TRUE(b.open());
        // Added after open() and bound to one code, so the traffic of opening is answered normally
        // and only the setting's frame meets the fault.
        b.display->addFault(c.fault, c.code);
        const int from = b.mark();
        const Outcome out = setOn(b, c.name, c.text);
        ASSERT_TRUE(out.answer);
        EXPECT_FALSE(out.answer->isSuccess());
        EXPECT_EQ(out.answer->reason, c.reason);
        // Exactly one frame: a failed setting is not sent a second time.
        EXPECT_EQ(b.codesFrom(from), QList<quint8>{c.code});
        EXPECT_TRUE(b.toasts.list.isEmpty()) << "the table tells nothing of a display's refusal itself";
    }
}

}  // namespace

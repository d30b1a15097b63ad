// orvanta-cli against fake displays on loopback: the frames each command puts on the
// wire, what it prints in both forms, its exit codes, and where passwords go.
#include "cli_run.h"
#include "fake_discovery/probe_server.h"
#include "fake_discovery/ssdp_responder.h"
#include "fake_display.h"
#include "fake_upload_server.h"
#include "model/device_info.h"
#include "tasks/union_layout_file.h"

#include <QJsonArray>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>
#include <deque>
#include <memory>

using namespace cli_test;

namespace {

// Eight characters, the length the program insists on before it sends a password at all; shorter
// ones in the tests below are turned down locally.
constexpr auto kPassword = "Pw4Tst9Q";

// One display on a loopback address: its command link on the display's port and its
// discovery probe, so the search finds it.
struct LoopbackDisplay {
    // The options are built in a lambda called on the spot, so the display can be constructed in
    // the initializer list with all of them set. Checks here are EXPECT because gtest's ASSERT
    // macros return from the function and cannot be used in a constructor.
    explicit LoopbackDisplay(const QString& name, const QString& address = QStringLiteral("127.0.0.7"),
                             const QString& password = QString::fromLatin1(kPassword))
        : display([&] {
              fake::FakeDisplayOptions o;
              o.name = name;
              o.address = QHostAddress(address);
              o.password = password;
              return o;
          }()),
          probe(FakeProbeServer::Script{FakeProbeServer::Mode::fine, name.toUtf8()}) {
        EXPECT_TRUE(display.start()) << display.errorString().toStdString();
        // The probe port is fixed, so two displays in one test must have different loopback
        // addresses; a second one on the same address could not listen.
        EXPECT_TRUE(probe.listen(QHostAddress(address), 8005));
    }
    // (code, data) of the command frames received, logins left out.
    QList<QPair<int, int>> commands() const {
        // Code and data are widened to int so that a test can compare the list with plain number
        // pairs, in the order the frames arrived.
        QList<QPair<int, int>> list;
        for (const fake::ReceivedFrame& frame : display.frames()) {
            if (!frame.login) list << qMakePair(int(frame.code), int(frame.data));
        }
        return list;
    }
    // One entry for each login frame, true where the display accepted it. A refused password
    // followed by a good one reads {false, true}.
    QList<bool> logins() const {
        QList<bool> list;
        for (const fake::ReceivedFrame& frame : display.frames()) {
            if (frame.login) list << frame.accepted;
        }
        return list;
    }

    fake::FakeDisplay display;
    FakeProbeServer probe;
};

// Gives each test a fresh home and a fresh display name. The home isolates files and preferences,
// but the keyring is shared by the session, so only the new name keeps a password stored by
// another test from logging in here.
class Cli : public ::testing::Test {
protected:
    CliHome home;
    const QString name = uniqueName();
};

// Gives an empty string when the key is absent or its value is not a string. Expecting ""
// therefore also covers an object that has no such key.
QString text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

}  // namespace

TEST(CliCommandLine, HelpListsEveryCommandAndVersionPrintsItsOwn) {
    CliHome home;
    const CliResult help = home.run({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.describe();
    for (const char* command : {"search", "info NAME", "playlist NAME", "library NAME", "lists NAME",
                                "play NAME [INDEX]", "pause NAME", "stop NAME", "next NAME", "previous NAME",
                                "use-list NAME LIST", "set NAME SETTING VALUE", "upload NAME[,NAME...] FILE...",
                                "wall LAYOUT upload|cut FILE", "--json", "--password-stdin", "--timeout"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(command))) << command;
    }
    EXPECT_FALSE(help.out.contains("(not yet)")) << help.out.toStdString();
    // The settings `set` takes, each with what its value may be; `set --help` is the same text.
    for (const QString& setting : {QStringLiteral("brightness"), QStringLiteral("speed"), QStringLiteral("timing"),
                                   QStringLiteral("breath")}) {
        // A setting must have a line to itself: two spaces, its name, padding, then one value form
        // without blanks. The name in running text elsewhere in the help does not match.
        const QRegularExpression row("\\n  " + setting + " +\\S+\\n");
        EXPECT_TRUE(row.match(help.out).hasMatch()) << setting.toStdString();
    }
    EXPECT_TRUE(help.out.contains(QRegularExpression("\\n  brightness +0\\.\\.15\\n")));
    EXPECT_TRUE(help.out.contains(QRegularExpression("\\n  speed +normal\\|low\\|high\\n")));
    EXPECT_EQ(home.run({"set", "--help"}).out, help.out);
    EXPECT_TRUE(help.out.startsWith("Usage: orvanta-cli ")) << help.out.toStdString();

    const CliResult version = home.run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version macro is joined to the neighbouring literals by the compiler, so it must be
    // defined as a string literal.
    EXPECT_EQ(version.out, "orvanta-cli " ORVANTA_VERSION "\n");
}

TEST_F(Cli, SearchPrintsWhatTheConnectScreensSearchFindsAndRemembersIt) {
    // The generated name ends in lower-case hex digits, so the replacement can touch only the kind
    // in the middle. The program derives kind and resolution from that part, which is why this
    // display is expected as KH81 with 1024x1024.
    const QString other = uniqueName().replace("KE51", "KH81");
    LoopbackDisplay first(name, "127.0.0.7");
    LoopbackDisplay second(other, "127.0.0.8");

    const CliResult plain = home.run({"search", "--timeout", "0.3"});
    ASSERT_EQ(plain.exitCode, 0) << plain.describe();
    QStringList lines = plain.outLines();
    // Displays may answer in either order. Sorting makes the comparison stable, and KE51 sorts
    // before KH81, so the expected list can be written in a fixed order.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{name + "\t127.0.0.7\tKE51\t720x720", other + "\t127.0.0.8\tKH81\t1024x1024"}));
    EXPECT_TRUE(home.knownDisplays().contains(name + ",127.0.0.7\n")) << home.knownDisplays().toStdString();
    EXPECT_TRUE(home.knownDisplays().contains(other + ",127.0.0.8\n"));

    const CliResult json = home.run({"--json", "search", "--timeout", "0.3"});
    ASSERT_EQ(json.exitCode, 0) << json.describe();
    const QList<QJsonObject> found = json.objects();
    ASSERT_EQ(found.size(), 2);
    for (const QJsonObject& o : found) {
        // Objects are matched by name instead of position, for the same reason as the sorted lines
        // above.
        const bool isFirst = text(o, "name") == name;
        EXPECT_EQ(text(o, "address"), isFirst ? "127.0.0.7" : "127.0.0.8");
        EXPECT_EQ(text(o, "kind"), isFirst ? "KE51" : "KH81");
        EXPECT_EQ(text(o, "resolution"), isFirst ? "720x720" : "1024x1024");
    }
    EXPECT_TRUE(first.commands().isEmpty()) << "a search sends no command";
}

TEST_F(Cli, SearchAsksBySsdpOnLoopbackWhenTheWifiAddressIsGiven) {
    // The group is joined on lo and the request goes out on the real ports: only where
    // nothing but lo exists.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // The size is tested first, so front() is not reached on an empty list.
    if (interfaces.size() != 1 || interfaces.front().name() != QLatin1String("lo"))
        GTEST_SKIP() << "needs a network namespace with lo alone (unshare -n as root)";
    FakeSsdpResponder responder;
    FakeSsdpResponder::Options o;
    o.bindAddress = QHostAddress(QHostAddress::AnyIPv4);
    o.port = 1900;
    o.group = QHostAddress(QStringLiteral("239.255.255.250"));
    o.interfaceName = QStringLiteral("lo");
    ASSERT_TRUE(responder.start(o));
    // No display or probe is started in this test, so the line found can come only from this
    // reply. The address in it is the one the program must print, whatever address the reply was
    // sent from.
    responder.replies << FakeSsdpResponder::reply("127.0.0.9", name.toUtf8());

    const CliResult result = home.run({"search", "--timeout", "0.4"});
    ASSERT_EQ(result.exitCode, 0) << result.describe();
    EXPECT_EQ(result.outLines(), QStringList{name + "\t127.0.0.9\tKE51\t720x720"});
    ASSERT_FALSE(responder.requests.isEmpty());
    // The request must leave from local port 1901, not from a port picked by the system.
    EXPECT_EQ(responder.requests.first().fromPort, 1901);
}

// A command, the frames it sends after the login and what it prints in both forms.
struct CommandCase {
    QStringList arguments;
    QList<QPair<int, int>> frames;
    QStringList plainLines;  // stdout without --json; empty: not checked here
    QString jsonKey;         // in the first object with --json
    // Compared with its JSON type: an index is the number 1, while a setting's value is a string
    // such as "12", and the two do not match each other.
    QJsonValue jsonValue;
    // The reads that list rows print one object per row, so they expect 2 for the two rows the
    // fake display holds; the other commands print a single object.
    int jsonObjects = 1;
};

// A known display with two named play lists, the second in use, playing item 0 of two.
class CliCommands : public Cli {
protected:
    // The name belongs to the base class and so exists before the display is built from it. The
    // list in use is counted from 0, so 1 means "evening". Making the display known lets each
    // command go straight to its address without a search.
    CliCommands() : fake(name) {
        fake.display.state().namedPlayLists = {{"morning", {"a.mp4,1M,1"}}, {"evening", {"b.mp4,2M,1"}}};
        fake.display.state().usingPlayList = 1;
        home.knowDisplay(name, "127.0.0.7");
    }

    // Runs each case twice, plain and with --json, and expects the same frames both times: the
    // output form must not change what goes to the display. The password is given on stdin in each
    // run, so a case does not depend on an earlier one having stored it.
    void check(const std::vector<CommandCase>& cases) {
        for (const CommandCase& c : cases) {
            SCOPED_TRACE(c.arguments.join(' ').toStdString());
            for (const bool json : {false, true}) {
                // An earlier case may have moved the playing item, and the expected frames of
                // "next" and "previous" hold only when the display starts from item 0.
                fake.display.state().currentPlayIndex = 0;
                // The log gathers frames across runs. Without clearing it, the check for exactly
                // one login would fail from the second run on.
                fake.display.clearLog();
                const CliResult result = home.run((json ? QStringList{"--json"} : QStringList{}) + c.arguments +
                                                      QStringList{"--password-stdin"},
                                                  QByteArray(kPassword) + "\n");
                ASSERT_EQ(result.exitCode, 0) << result.describe();
                EXPECT_EQ(fake.logins(), QList<bool>{true});
                EXPECT_EQ(fake.commands(), c.frames);
                if (!json) {
                    // An empty list means the plain text is not compared for this case, not that
                    // no output is expected.
                    if (!c.plainLines.isEmpty()) {
                        EXPECT_EQ(result.outLines(), c.plainLines);
                    }
                    continue;
                }
                const QList<QJsonObject> objects = result.objects();
                ASSERT_EQ(objects.size(), c.jsonObjects) << result.out.toStdString();
                EXPECT_EQ(objects.first().value(c.jsonKey), c.jsonValue);
            }
        }
    }

    LoopbackDisplay fake;
};

TEST_F(CliCommands, TheReadsSendTheScreensFramesAndPrintBothForms) {
    const QString n = name;
    // The commands that mark a row send two requests: "playlist" needs the second for the word
    // "playing" and "lists" for "in use". "library" marks nothing and sends one. The text of
    // "info" is left to its own test, so its plain lines are empty here.
    check({
        {{"info", n}, {{0x0A, 0}, {0x2E, 0}}, {}, "name", n},
        {{"playlist", n}, {{0x0B, 0x0000}, {0x0A, 0}}, {"0\tdemo1.mp4\t12M\t1\tplaying", "1\tdemo2.mp4\t8M\t2"},
         "file", "demo1.mp4", 2},
        {{"library", n}, {{0x0B, 0x0300}}, {"0\tdemo1.mp4\t12M", "1\tdemo2.mp4\t8M"}, "size", "12M", 2},
        {{"lists", n}, {{0x0B, 0x0200}, {0x0C, 0x0200}}, {"0\tmorning", "1\tevening\tin use"}, "name", "morning", 2},
    });
}

TEST_F(CliCommands, ThePlayerCommandsSendTheScreensFramesAndPrintBothForms) {
    const QString n = name;
    // A play list can be given by name or by position. Either way the program first reads the
    // lists and then sends the position: "morning" becomes 0, and "1" is sent as 1 and reported by
    // its name, "evening".
    check({
        {{"play", n}, {{0x07, 0}}, {n + ": playing"}, "command", "play"},
        {{"play", n, "1"}, {{0x08, 1}}, {n + ": playing item 1"}, "index", 1},
        {{"pause", n}, {{0x06, 0}}, {n + ": paused"}, "command", "pause"},
        {{"stop", n}, {{0x02, 0}}, {n + ": stopped"}, "command", "stop"},
        // The display plays item 0 of two: next is 1, the one before wraps round to 1.
        {{"next", n}, {{0x0B, 0}, {0x0A, 0}, {0x08, 1}}, {n + ": playing item 1"}, "index", 1},
        {{"previous", n}, {{0x0B, 0}, {0x0A, 0}, {0x08, 1}}, {n + ": playing item 1"}, "index", 1},
        {{"use-list", n, "morning"}, {{0x0B, 0x0200}, {0x35, 0}}, {n + ": using play list morning"}, "list", "morning"},
        {{"use-list", n, "1"}, {{0x0B, 0x0200}, {0x35, 1}}, {n + ": using play list evening"}, "index", 1},
    });
}

TEST_F(CliCommands, SetSendsEachKindOfSettingInThePagesEncoding) {
    const QString n = name;
    // Builds the one line expected on stdout. It repeats the value as the user knows it, not as it
    // was sent: an angle of 90 is printed as 90 although 270 went out.
    const auto line = [n](const char* setting, const char* value) {
        return QStringList{n + ": " + setting + " " + value};
    };
    // Three conversions are pinned down here. An angle of 90 goes out as 360 - 90 = 270. "LOW" is
    // accepted in capitals, printed as "low", and sent as 1 because it stands second in
    // normal|low|high. Switches send 1 for on, except "breath", whose on is 0.
    check({
        {{"set", n, "brightness", "12"}, {{0x03, 12}}, line("brightness", "12"), "value", "12"},
        {{"set", n, "volume", "0"}, {{0x14, 0}}, line("volume", "0"), "setting", "volume"},
        // Shown angles and offsets go out as the display counts them.
        {{"set", n, "angle", "90"}, {{0x11, 270}}, line("angle", "90"), "value", "90"},
        {{"set", n, "x", "-127"}, {{0x20, 255}}, line("x", "-127"), "value", "-127"},
        // A choice by its name, sent as its position.
        {{"set", n, "speed", "LOW"}, {{0x37, 1}}, line("speed", "low"), "value", "low"},
        {{"set", n, "play-gap", "2s"}, {{0x36, 3}}, line("play-gap", "2s"), "value", "2s"},
        // On and off; the breathing light counts the other way round.
        {{"set", n, "auto-play", "on"}, {{0x17, 1}}, line("auto-play", "on"), "value", "on"},
        {{"set", n, "breath", "on"}, {{0x15, 0}}, line("breath", "on"), "value", "on"},
        {{"set", n, "timing", "off"}, {{0x0E, 0}}, line("timing", "off"), "value", "off"},
    });
}

TEST_F(CliCommands, SetSendsATimedStartAndStop) {
    const CliResult result = home.run({"--json", "set", name, "timing", "08:00-21:30", "--password-stdin"},
                                      QByteArray(kPassword) + "\n");
    ASSERT_EQ(result.exitCode, 0) << result.describe();
    // value(0) yields an empty object when nothing was printed, so the check fails with a message
    // instead of reading past the end of the list.
    EXPECT_EQ(text(result.objects().value(0), "value"), "08:00-21:30");
    // A time range uses a different frame code from "timing off", which sends 0x0E. The times
    // travel as text with seconds added, so 08:00 is looked for as 08:00:00.
    const QList<fake::ReceivedFrame> frames = fake.display.framesWithCode(0x0D);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_TRUE(frames[0].bytes.contains("08:00:00")) << frames[0].bytes.toHex().toStdString();
    EXPECT_TRUE(frames[0].bytes.contains("21:30:00")) << frames[0].bytes.toHex().toStdString();
}

// A value the page would not take is a usage error that names the setting and what it
// takes, before any connection: nothing reaches the display.
TEST_F(CliCommands, SetRefusesABadSettingOrValueBeforeConnecting) {
    struct Case {
        QStringList arguments;
        QStringList named;  // what the message names
    };
    // The values lie just outside a range or have the wrong form: 16 is one above brightness's 15,
    // and 359 is one below the mask distance's 360. "25:00-26:00" has the right shape but
    // impossible hours. "light" is a field name in the output of info but not a setting, so the
    // message must list the real ones.
    const std::vector<Case> cases = {
        {{"brightness", "16"}, {"brightness", "0..15"}},
        {{"brightness", "-1"}, {"brightness", "0..15"}},
        {{"angle", "ninety"}, {"angle", "0..359"}},
        {{"top-mask-distance", "359"}, {"top-mask-distance", "360..1023"}},
        {{"speed", "fast"}, {"speed", "normal|low|high"}},
        {{"breath", "yes"}, {"breath", "on|off"}},
        {{"timing", "8-21"}, {"timing", "HH:MM-HH:MM|off"}},
        {{"timing", "25:00-26:00"}, {"timing", "HH:MM-HH:MM|off"}},
        {{"light", "3"}, {"light", "brightness", "volume"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        for (const bool json : {false, true}) {
            // A good password is supplied, so the error can only come from the setting or its
            // value and not from a missing login.
            const CliResult result = home.run((json ? QStringList{"--json"} : QStringList{}) + QStringList{"set", name} +
                                                  c.arguments + QStringList{"--password-stdin"},
                                              QByteArray(kPassword) + "\n");
            EXPECT_EQ(result.exitCode, 2) << result.describe();
            for (const QString& word : c.named) EXPECT_TRUE(result.err.contains(word)) << result.describe();
            if (json) {
                EXPECT_EQ(text(result.objects().value(0), "error"), "usage");
            }
        }
    }
    // Checked once after all the runs, because nothing was cleared in between: a single frame from
    // any of them would show. The connection count below also catches a link that was opened
    // without sending anything.
    EXPECT_TRUE(fake.display.frames().isEmpty()) << "not even a login";
    EXPECT_EQ(fake.display.connectionCount(), 0);
}

TEST_F(Cli, InfoPrintsTheConfigurationAndTheMasks) {
    LoopbackDisplay fake(name);
    // One stored number appears twice in the output: as the setting "brightness" and, among the
    // records, as the field "light". The test looks for 11 under both names.
    fake.display.state().light = 11;
    fake.display.state().volume = 7;
    fake.display.state().topMaskDistance = 400;
    home.knowDisplay(name, "127.0.0.7");
    const QByteArray password = QByteArray(kPassword) + "\n";

    const CliResult plain = home.run({"info", name, "--password-stdin"}, password);
    ASSERT_EQ(plain.exitCode, 0) << plain.describe();
    // The settings by the names `set` takes, in its forms, then the records as read.
    EXPECT_TRUE(plain.out.contains("settings:\n  brightness: 11\n  volume: 7\n")) << plain.out.toStdString();
    for (const QString& line : {"name: " + name, QStringLiteral("address: 127.0.0.7"), QStringLiteral("  light: 11"),
                                QStringLiteral("  volume: 7"), QStringLiteral("  topMaskDistance: 400")}) {
        EXPECT_TRUE(plain.outLines().contains(line)) << line.toStdString() << "\n" << plain.out.toStdString();
    }

    EXPECT_FALSE(plain.out.contains("bluetooth")) << "a display that is not Android-based is not asked";
    // Looks at the request itself as well as the text, since a display that was asked and had no
    // devices could print nothing either.
    EXPECT_TRUE(fake.display.framesWithCode(0x2F).isEmpty());

    // No password is given: this run relies on the one kept by the plain run above, so the order
    // of the two matters.
    const CliResult json = home.run({"--json", "info", name});
    ASSERT_EQ(json.exitCode, 0) << json.describe();
    const QList<QJsonObject> objects = json.objects();
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0]["config"].toObject()["light"].toInt(), 11);
    EXPECT_EQ(objects[0]["config"].toObject()["volume"].toInt(), 7);
    EXPECT_EQ(objects[0]["mask"].toObject()["topMaskDistance"].toInt(), 400);
    // The settings are strings in the form "set" accepts, while the same values under "config" and
    // "mask" are numbers.
    EXPECT_EQ(objects[0]["settings"].toObject()["brightness"], QJsonValue("11"));
    EXPECT_EQ(objects[0]["settings"].toObject()["top-mask-distance"], QJsonValue("400"));
}

TEST_F(Cli, InfoOfAnAndroidBasedDisplayListsItsBluetoothDevices) {
    // The kind in the name is what makes the program treat the display as Android-based and send
    // the extra Bluetooth request.
    const QString android = uniqueName().replace("KE51", "KB21");
    LoopbackDisplay fake(android);
    fake.display.state().bluetooth = {{"Speaker", "AA:BB:CC:00:11:22"}};
    home.knowDisplay(android, "127.0.0.7");
    const CliResult plain = home.run({"info", android, "--password-stdin"}, QByteArray(kPassword) + "\n");
    ASSERT_EQ(plain.exitCode, 0) << plain.describe();
    EXPECT_TRUE(plain.out.endsWith("bluetooth:\n  Speaker\tAA:BB:CC:00:11:22\n")) << plain.out.toStdString();
    // Checked before the --json run, which would add its own frames to the log.
    EXPECT_EQ(fake.commands(), (QList<QPair<int, int>>{{0x0A, 0}, {0x2E, 0}, {0x2F, 0}}));

    const CliResult json = home.run({"--json", "info", android});
    ASSERT_EQ(json.exitCode, 0) << json.describe();
    const QJsonArray bluetooth = json.objects().value(0)["bluetooth"].toArray();
    ASSERT_EQ(bluetooth.size(), 1);
    EXPECT_EQ(text(bluetooth[0].toObject(), "address"), "AA:BB:CC:00:11:22");
}

TEST_F(Cli, ANameNotKnownIsFoundBySearchAndRememberedAtItsLogin) {
    LoopbackDisplay fake(name);
    // A new home has the folder but no list file, and a missing file reads as an empty string.
    // This makes sure the name really has to be searched for.
    ASSERT_TRUE(home.knownDisplays().isEmpty());
    // The short time-out bounds the search. The display's probe answers it, so the command can go
    // on to log in, and the display is then written to the known list.
    const CliResult result = home.run({"pause", name, "--timeout", "0.3", "--password-stdin"}, QByteArray(kPassword) + "\n");
    ASSERT_EQ(result.exitCode, 0) << result.describe();
    EXPECT_EQ(fake.commands(), (QList<QPair<int, int>>{{0x06, 0}}));
    EXPECT_TRUE(home.knownDisplays().contains(name + ",127.0.0.7\n")) << home.knownDisplays().toStdString();
}

TEST_F(Cli, AKeptPasswordLogsInAndOneTheDisplayRefusesIsDropped) {
    LoopbackDisplay fake(name);
    home.knowDisplay(name, "127.0.0.7");
    // This run exists to get the password stored: after a login that succeeds, later runs can
    // leave out --password-stdin.
    ASSERT_EQ(home.run({"pause", name, "--password-stdin"}, QByteArray(kPassword) + "\n").exitCode, 0);
    const CliResult kept = home.run({"pause", name});
    EXPECT_EQ(kept.exitCode, 0) << kept.describe();
    // The log has not been cleared since the start of the test, so it holds one accepted login
    // from each run.
    EXPECT_EQ(fake.logins(), (QList<bool>{true, true})) << "the second run took the kept password";

    // The display's password changes: the kept one is refused and erased.
    fake.display.setPassword("Nw5Pass7");
    // The stored password is the only one available, so its refusal ends the run with exit code 1
    // and removes it from the keyring.
    const CliResult refused = home.run({"--json", "pause", name});
    EXPECT_EQ(refused.exitCode, 1) << refused.describe();
    EXPECT_EQ(text(refused.objects().value(0), "error"), "refused");
    // The same command now fails for another reason: there is no password left to try, and the
    // message points to the option that supplies one.
    const CliResult none = home.run({"pause", name});
    EXPECT_EQ(none.exitCode, 1) << none.describe();
    EXPECT_TRUE(none.err.contains("--password-stdin")) << none.err.toStdString();
    // With the new one on stdin it logs in again, and keeps that one.
    EXPECT_EQ(home.run({"pause", name, "--password-stdin"}, "Nw5Pass7\n").exitCode, 0);
    // Without stdin this can succeed only if the run before replaced the dropped password with the
    // new one.
    EXPECT_EQ(home.run({"pause", name}).exitCode, 0);

    // Kept, refused, and one on stdin too: that one is tried after the kept one.
    fake.display.setPassword("Th1rdPwd");
    // Clears the earlier logins so that the list below shows this run alone: false for the stored
    // password, then true for the one from stdin.
    fake.display.clearLog();
    const CliResult again = home.run({"pause", name, "--password-stdin"}, "Th1rdPwd\n");
    EXPECT_EQ(again.exitCode, 0) << again.describe();
    EXPECT_EQ(fake.logins(), (QList<bool>{false, true}));
    // One command frame in spite of two logins: the command waits until a login has been accepted.
    EXPECT_EQ(fake.commands(), (QList<QPair<int, int>>{{0x06, 0}}));
}

TEST_F(Cli, ExitCodesSayWhatWentWrong) {
    LoopbackDisplay fake(name);
    home.knowDisplay(name, "127.0.0.7");
    const QString gone = uniqueName();
    home.knowDisplay(gone, "127.0.0.9");  // nothing listens there
    struct Case {
        QString what;
        QStringList arguments;
        QByteArray input;
        // Sets up the display's behaviour just before a run. It may be empty, so it is tested
        // before it is called.
        std::function<void()> prepare;
        int exitCode;
        QString error;   // "error" of the --json object
        QString reason;  // "reason", when one is named
    };
    auto& d = fake.display;
    const QByteArray password = QByteArray(kPassword) + "\n";
    // Code 1 means the display or the password stood in the way, 2 a mistake in the command line,
    // and 3 that no display was reached or the link was lost. A time-out therefore gives 3 during
    // the login but 1 for a command sent after it. Order matters too: "no password" must come
    // before the first case whose login succeeds, because from then on a stored password would be
    // found.
    const std::vector<Case> cases = {
        {"wrong password", {"play", name, "--password-stdin"}, "Wr0ngPwd\n", {}, 1, "refused", "refused"},
        {"no password", {"play", name}, {}, {}, 1, "password-needed", "cancelled"},
        {"a password the display cannot take", {"play", name, "--password-stdin"}, "123\n", {}, 1,
         "password-rejected", "cancelled"},
        {"silent login", {"play", name, "--timeout", "0.3", "--password-stdin"}, password,
         [&] { d.setLoginAnswer(fake::LoginAnswer::silent); }, 3, "no-connection", "timeout"},
        {"silent command", {"play", name, "--timeout", "0.3", "--password-stdin"}, password,
         [&] { d.addFault(fake::FakeFault::silence(), 0x07); }, 1, "failed", "timeout"},
        {"the link closes mid-command", {"play", name, "--password-stdin"}, password,
         [&] { d.addFault(fake::FakeFault::closeConnection(), 0x07); }, 3, "no-connection", "noLink"},
        {"no such play list", {"use-list", name, "nothing", "--password-stdin"}, password, {}, 1, "no-list", ""},
        // Before the search below, which keeps only the displays it finds.
        {"a known display that is gone", {"play", gone, "--timeout", "0.3", "--password-stdin"}, password, {}, 3,
         "no-connection", "noLink"},
        {"no display of that name", {"play", uniqueName(), "--timeout", "0.3"}, {}, {}, 3, "no-display", ""},
        {"unknown command", {"dance", name}, {}, {}, 2, "usage", ""},
        {"missing name", {"info"}, {}, {}, 2, "usage", ""},
        {"too many arguments", {"pause", name, "now"}, {}, {}, 2, "usage", ""},
        {"index not a number", {"play", name, "first"}, {}, {}, 2, "usage", ""},
        {"bad time-out", {"search", "--timeout", "soon"}, {}, {}, 2, "usage", ""},
        {"unknown option", {"search", "--fast"}, {}, {}, 2, "usage", ""},
        {"no command", {}, {}, {}, 2, "usage", ""},
        {"silent set", {"set", name, "brightness", "3", "--timeout", "0.3", "--password-stdin"}, password,
         [&] { d.addFault(fake::FakeFault::silence(), 0x03); }, 1, "failed", "timeout"},
        {"the link closes mid-set", {"set", name, "volume", "3", "--password-stdin"}, password,
         [&] { d.addFault(fake::FakeFault::closeConnection(), 0x14); }, 3, "no-connection", "noLink"},
        {"no such setting", {"set", name, "light", "3"}, {}, {}, 2, "usage", ""},
        {"empty stdin", {"play", name, "--password-stdin"}, {}, {}, 2, "usage", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        for (const bool json : {false, true}) {
            // Restores a normal display before each run. Faults and the silent login would
            // otherwise carry over to the next case. The case's own preparation must come after
            // this, or it would be wiped out.
            d.setLoginAnswer(fake::LoginAnswer::check);
            d.clearFaults();
            if (c.prepare) c.prepare();
            const CliResult result = home.run((json ? QStringList{"--json"} : QStringList{}) + c.arguments, c.input);
            EXPECT_EQ(result.exitCode, c.exitCode) << result.describe();
            // The message goes to stderr in both forms. Without --json stdout must stay empty on
            // failure, so a script reading it does not take an error for a result.
            EXPECT_TRUE(result.err.contains("orvanta-cli: ")) << result.describe();
            if (!json) {
                EXPECT_TRUE(result.out.isEmpty()) << result.describe();
                continue;
            }
            const QList<QJsonObject> objects = result.objects();
            ASSERT_EQ(objects.size(), 1) << result.describe();
            EXPECT_EQ(objects[0]["ok"], QJsonValue(false));
            EXPECT_EQ(text(objects[0], "error"), c.error);
            // For the errors that name no reason the expected text is empty, which an object
            // without the key also gives.
            EXPECT_EQ(text(objects[0], "reason"), c.reason);
        }
    }
}

TEST_F(Cli, TheLibrarysMessagesArePrintedInTheChosenLanguage) {
    LoopbackDisplay fake(name);
    home.knowDisplay(name, "127.0.0.7");
    // The window's language preference, its first start's Simplified Chinese unless chosen.
    const CliResult chinese = home.run({"play", name, "--password-stdin"}, "123\n");
    EXPECT_TRUE(chinese.err.contains(QStringLiteral("请输入8位密码"))) << chinese.describe();
    home.setLanguage("English");
    const CliResult english = home.run({"play", name, "--password-stdin"}, "123\n");
    EXPECT_TRUE(english.err.contains("Please enter an 8-character password")) << english.describe();
    // Covers both runs above: neither language lets the short password reach the display.
    EXPECT_TRUE(fake.logins().isEmpty()) << "a password of the wrong length is never sent";
}

TEST_F(Cli, APasswordIsNeverPrintedNorWrittenToAFile) {
    LoopbackDisplay fake(name);
    home.knowDisplay(name, "127.0.0.7");
    QList<CliResult> runs;
    for (const bool json : {false, true}) {
        // Seven runs are made in each form, so the plain ones have indexes 0 to 6 and the JSON
        // ones 7 to 13. They cover a refused password, one of the wrong length, an accepted one,
        // and runs that use the stored one.
        const QStringList form = json ? QStringList{"--json"} : QStringList{};
        runs << home.run(form + QStringList{"info", name, "--password-stdin"}, "91827364\n");  // refused
        runs << home.run(form + QStringList{"info", name, "--password-stdin"}, "9182\n");      // not taken
        runs << home.run(form + QStringList{"info", name, "--password-stdin"}, QByteArray(kPassword) + "\n");
        runs << home.run(form + QStringList{"info", name});
        runs << home.run(form + QStringList{"set", name, "volume", "4", "--password-stdin"}, "91827364\n");
        runs << home.run(form + QStringList{"set", name, "volume", "11", "--password-stdin"}, "91827364\n");
        runs << home.run(form + QStringList{"set", name, "volume", "4"});
    }
    // Runs 2 and 6 must succeed, one with the password from stdin and one with the stored copy.
    // Otherwise the password would not have been in use, and its absence from the output would
    // prove nothing.
    EXPECT_EQ(runs[2].exitCode, 0) << runs[2].describe();
    EXPECT_EQ(runs[6].exitCode, 0) << runs[6].describe();
    for (const CliResult& run : runs) {
        for (const char* secret : {"Zq8xW7pK", "Zq8", kPassword}) {
            EXPECT_FALSE(run.out.contains(QLatin1String(secret))) << run.describe();
            EXPECT_FALSE(run.err.contains(QLatin1String(secret))) << run.describe();
        }
    }
    for (const char* secret : {"Zq8xW7pK", kPassword}) EXPECT_FALSE(home.anyFileHolds(secret)) << secret;
}

namespace {
// A display with its upload link on the display's own upload port.
struct UploadingDisplay : LoopbackDisplay {
    // The upload server listens on the default upload port of the display's own address, so
    // several of these can run side by side as long as their addresses differ.
    UploadingDisplay(const QString& name, const QString& address) : LoopbackDisplay(name, address) {
        EXPECT_TRUE(upload.listen(QHostAddress(address), fake::FakeDisplayPorts{}.upload));
    }
    FakeUploadServer upload;
};

// Media files and the displays that take them, the real ffmpeg converting.
class CliUpload : public Cli {
protected:
    // These checks are in SetUp because a fatal failure here makes gtest skip the test body, so no
    // test runs without ffmpeg or a folder for its clips.
    void SetUp() override {
        ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        ASSERT_FALSE(ffmpeg.isEmpty()) << "the tests need ffmpeg";
        ASSERT_TRUE(clips.isValid());
    }
    // A short moving picture, in the container its name's extension gives.
    QString clip(const QString& fileName, const QString& size = QStringLiteral("64x64"), double seconds = 0.3) {
        // The clips go into a folder of their own outside the program's home, so a search of the
        // home finds only files the program has made.
        const QString path = clips.filePath(fileName);
        QProcess p;
        // The picture comes from ffmpeg's own test source at 10 frames a second, so the default
        // 0.3 s gives a file of about three frames that converts quickly. An existing file of the
        // same name is overwritten.
        p.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                         "testsrc=size=" + size + ":rate=10:duration=" + QString::number(seconds),
                         "-c:v", "mpeg4", path});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return path;
    }
    // A display, known at its address as a search would leave it.
    UploadingDisplay& addDisplay(const QString& displayName, const QString& address) {
        home.knowDisplay(displayName, address);
        // Each display is held by pointer, so the references and pointers handed out stay valid
        // while more displays are added.
        displays.push_back(std::make_unique<UploadingDisplay>(displayName, address));
        return *displays.back();
    }
    static void expectNoPassword(const CliResult& result) {
        EXPECT_FALSE(result.out.contains(QLatin1String(kPassword))) << result.describe();
        EXPECT_FALSE(result.err.contains(QLatin1String(kPassword))) << result.describe();
    }

    QString ffmpeg;
    QTemporaryDir clips;
    std::deque<std::unique_ptr<UploadingDisplay>> displays;
};
}  // namespace

TEST_F(CliUpload, EachNamedDisplayReceivesEachConvertedFile) {
    const QString other = uniqueName();
    UploadingDisplay& a = addDisplay(name, "127.0.0.21");
    UploadingDisplay& b = addDisplay(other, "127.0.0.22");
    const QString file = clip("clip.mov");

    const CliResult plain = home.run({"upload", name + "," + other, file, "--password-stdin"}, QByteArray(kPassword) + "\n");
    ASSERT_EQ(plain.exitCode, 0) << plain.describe();
    // The container changes to MP4 and the name follows it: clip.mov is stored as clip.mp4. The
    // lines follow the order of the names in the argument, and the summary counts display and file
    // pairs, here 2 x 1.
    EXPECT_EQ(plain.outLines(), (QStringList{name + ": clip.mov uploaded as clip.mp4",
                                             other + ": clip.mov uploaded as clip.mp4", "2 of 2 done"}));
    // Not a terminal: a line as each stage begins and at its steps, up to 100.
    for (const QString& display : {name, other}) {
        EXPECT_TRUE(plain.err.contains("transcoding clip.mov for " + display + "\n")) << plain.err.toStdString();
        EXPECT_TRUE(plain.err.contains("uploading clip.mov to " + display + ": 100%\n")) << plain.err.toStdString();
    }
    // stderr is a pipe in this test, so progress must come as separate lines. A carriage return
    // would mean the program is redrawing one line as it would on a terminal.
    EXPECT_FALSE(plain.err.contains('\r'));
    for (UploadingDisplay* d : {&a, &b}) {
        ASSERT_EQ(d->upload.uploads().size(), 1);
        EXPECT_EQ(d->upload.uploads().first().name, "clip.mp4");
        EXPECT_TRUE(d->upload.uploads().first().complete()) << d->upload.uploads().first().problem.toStdString();
        // Logged in, and the play list read to refuse a file already on the display.
        EXPECT_EQ(d->logins(), QList<bool>{true});
        EXPECT_EQ(d->commands(), (QList<QPair<int, int>>{{0x0B, 0}}));
    }
    expectNoPassword(plain);

    // An MP4 the display can play, converted for each display.
    EXPECT_EQ(a.upload.uploads().first().data.mid(4, 4), "ftyp");

    // With --json an object each, and the summary.
    const CliResult json = home.run({"--json", "upload", name + "," + other, file});
    ASSERT_EQ(json.exitCode, 0) << json.describe();
    const QList<QJsonObject> objects = json.objects();
    // One object for each of the two displays and one for the summary, which comes last.
    ASSERT_EQ(objects.size(), 3) << json.out.toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(text(objects[i], "display"), i == 0 ? name : other);
        EXPECT_EQ(text(objects[i], "file"), "clip.mov");
        EXPECT_EQ(text(objects[i], "uploaded"), "clip.mp4");
        EXPECT_EQ(objects[i]["ok"], QJsonValue(true));
    }
    EXPECT_EQ(objects[2]["summary"], QJsonValue(true));
    EXPECT_EQ(objects[2]["ok"], QJsonValue(true));
    EXPECT_EQ(objects[2]["done"], QJsonValue(2));
    EXPECT_TRUE(json.err.contains("uploading clip.mov to " + other + ": 100%")) << "progress stays on stderr";
    // One upload from the plain run and one from this one: the file is sent again, since the play
    // list read from the fake display does not contain it.
    EXPECT_EQ(b.upload.uploads().size(), 2);
}

TEST_F(CliUpload, ADisplayThatFailsIsNamedAndTheRunExits1) {
    const QString other = uniqueName();
    UploadingDisplay& a = addDisplay(name, "127.0.0.23");
    UploadingDisplay& b = addDisplay(other, "127.0.0.24");
    // Only the second display turns uploads away. The first must still receive its file, which
    // shows that one failure does not stop the others.
    b.upload.refuse();
    const QString file = clip("show.mp4");
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "plain");
        const CliResult result = home.run((json ? QStringList{"--json"} : QStringList{}) +
                                              QStringList{"upload", name + "," + other, file, "--password-stdin"},
                                          QByteArray(kPassword) + "\n");
        EXPECT_EQ(result.exitCode, 1) << result.describe();
        // The failure names the display as well as the file. The line after it makes sure the
        // display that worked is not reported along with it.
        EXPECT_TRUE(result.err.contains("orvanta-cli: " + other + ": show.mp4 failed: ")) << result.describe();
        EXPECT_FALSE(result.err.contains("orvanta-cli: " + name + ": show.mp4 failed")) << result.describe();
        expectNoPassword(result);
        if (!json) {
            // Only the success is printed on stdout. The failed display appears on stderr alone,
            // and there is no "done" line when something has failed.
            EXPECT_EQ(result.outLines(), QStringList{name + ": show.mp4 uploaded as show.mp4"});
            continue;
        }
        const QList<QJsonObject> objects = result.objects();
        ASSERT_EQ(objects.size(), 3) << result.out.toStdString();
        EXPECT_EQ(objects[0]["ok"], QJsonValue(true));
        EXPECT_EQ(text(objects[1], "display"), other);
        EXPECT_EQ(objects[1]["ok"], QJsonValue(false));
        // An upload server that refuses is reported with the same reason as a lost command link.
        EXPECT_EQ(text(objects[1], "reason"), "noLink");
        EXPECT_EQ(objects[2]["summary"], QJsonValue(true));
        EXPECT_EQ(objects[2]["failed"], QJsonValue(1));
    }
    EXPECT_EQ(a.upload.uploads().size(), 2);
}

TEST_F(CliUpload, ANameNotFoundEndsTheRunBeforeAnyWork) {
    UploadingDisplay& a = addDisplay(name, "127.0.0.25");
    // The first name is known and reachable, the second exists nowhere. All names are resolved
    // before any login or conversion, so one unknown name ends the run with 3 and leaves the good
    // display untouched.
    const CliResult result = home.run({"--json", "upload", name + "," + uniqueName(), clip("clip.mov"), "--timeout", "0.3"});
    EXPECT_EQ(result.exitCode, 3) << result.describe();
    EXPECT_EQ(text(result.objects().value(0), "error"), "no-display");
    EXPECT_TRUE(a.display.frames().isEmpty()) << "not even a login";
    EXPECT_EQ(a.upload.connectionCount(), 0);
    // A file that does not exist counts as a mistake in the command line and gives 2, although the
    // display is known.
    EXPECT_EQ(home.run({"upload", name, clips.filePath("none.mp4")}).exitCode, 2);
}

TEST_F(CliUpload, CtrlCCancelsTheConversionAndLeavesNoFileBehind) {
    UploadingDisplay& a = addDisplay(name, "127.0.0.26");
    // Long enough that the conversion still runs when the signal comes.
    const QString file = clip("long.mov", "640x480", 60);
    // Started by hand because CliHome::run returns only when the program has ended, and this test
    // has to send a signal while it is working.
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.start(QStringLiteral(ORVANTA_CLI), {"--json", "upload", name, file, "--password-stdin"});
    ASSERT_TRUE(process.waitForStarted(5000));
    process.write(QByteArray(kPassword) + "\n");
    process.closeWriteChannel();
    QByteArray err;
    // One or two digits before the percent sign match 0 to 99 but not 100, so the signal is sent
    // only after the conversion has begun and before it reports its end.
    const QRegularExpression converting("transcoding long\\.mov for " + name + ": [0-9]{1,2}%");
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            // Output arrives in pieces that may split a line, so it is collected and the whole
            // text is searched each time.
            err += process.readAllStandardError();
            return converting.match(QString::fromUtf8(err)).hasMatch();
        },
        60000))
        << err.toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(testing_support::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 30000));
    // A process killed by the signal itself would be reported as CrashExit. A normal exit shows
    // that the program caught the signal and shut itself down.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    const CliResult result{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                           QString::fromUtf8(err + process.readAllStandardError())};
    const QList<QJsonObject> objects = result.objects();
    ASSERT_FALSE(objects.isEmpty()) << result.describe();
    EXPECT_EQ(text(objects.last(), "error"), "cancelled");
    EXPECT_EQ(text(objects.last(), "reason"), "cancelled");
    EXPECT_EQ(a.upload.connectionCount(), 0);
    // The source clip also has "long" in its name but lies outside the home, so a match here could
    // only be a file the conversion left. Hidden files and subfolders are searched as well.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) EXPECT_FALSE(it.next().contains("long")) << "the conversion's output is removed";
}

namespace {
// A stored wall layout of 2 x 2 displays on 127.0.0.<first> and up, filled row by row,
// hosted by its first display, written where the program's data folder keeps layouts.
class CliWall : public CliUpload {
protected:
    // Starts four displays at consecutive addresses and stores the layout that refers to them.
    // Callers use separate ranges, 51 to 54 and 55 to 58.
    void storeLayout(const QString& layoutName, int first) {
        UnionDataModel layout;
        layout.name = layoutName;
        layout.rows = 2;
        layout.columns = 2;
        for (int i = 0; i < 4; ++i) {
            const QString address = QStringLiteral("127.0.0.%1").arg(first + i);
            // The device record is derived from the name, which carries the kind. The address is
            // not part of the name and has to be filled in afterwards.
            DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(uniqueName().replace("KE51", "KE54"));
            d.ip = address;
            // Rows and columns count from 1. For i = 2 this gives row 2 / 2 + 1 = 2 and column 2 %
            // 2 + 1 = 1, the left cell of the lower row.
            layout.setCell({i / 2 + 1, i % 2 + 1}, d);
            wall << &addDisplay(d.wifiName, address);
        }
        layout.host = layout.cells.first().device;
        // The file is written through the program's own layout code, so its text and file name are
        // the ones the command looks for when it is given the layout's name.
        const UnionLayoutFile::Composed composed = UnionLayoutFile::compose(layout);
        ASSERT_TRUE(composed.ok());
        const QString folder = home.dataFolder() + "/UnionData";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(UnionLayoutFile::writeText(composed.text, folder + "/" + UnionLayoutFile::fileNameOf(layoutName)).ok);
    }
    QList<UploadingDisplay*> wall;
};
}  // namespace

TEST_F(CliWall, ACutGivesEachDisplayOfTheLayoutTheTileUnderItsCell) {
    storeLayout("lobby", 51);
    const QString file = clip("wide.mp4", "192x108");
    const CliResult result = home.run({"--json", "wall", "lobby", "cut", file, "--password-stdin"},
                                      QByteArray(kPassword) + "\n");
    ASSERT_EQ(result.exitCode, 0) << result.describe();
    const QList<QJsonObject> objects = result.objects();
    // Four displays with one tile each, and the summary at the end.
    ASSERT_EQ(objects.size(), 5) << result.out.toStdString();
    for (int i = 0; i < 4; ++i) {
        UploadingDisplay& d = *wall[i];
        SCOPED_TRACE(d.display.options().name.toStdString());
        // The tile's name carries row and column, counted as in storeLayout, so wall[1] must
        // receive wide_1_2_result.mp4. This ties each display to its cell, where a mere count of
        // uploads would not.
        const QString tile = QStringLiteral("wide_%1_%2_result.mp4").arg(i / 2 + 1).arg(i % 2 + 1);
        EXPECT_EQ(d.logins(), QList<bool>{true}) << "each display logs in before anything is sent";
        ASSERT_EQ(d.upload.uploads().size(), 1);
        EXPECT_EQ(d.upload.uploads().first().name, tile);
        EXPECT_TRUE(d.upload.uploads().first().complete()) << d.upload.uploads().first().problem.toStdString();
        EXPECT_EQ(text(objects[i], "display"), d.display.options().name);
        EXPECT_EQ(text(objects[i], "uploaded"), tile);
    }
    // Four tiles of one picture, each its own.
    EXPECT_NE(wall[0]->upload.uploads().first().data, wall[3]->upload.uploads().first().data);
    EXPECT_EQ(objects[4]["done"], QJsonValue(4));
    EXPECT_TRUE(result.err.contains("cutting wide.mp4")) << result.err.toStdString();
    // Progress is reported once for the whole wall, not per display as with the upload command.
    EXPECT_TRUE(result.err.contains("uploading to 4 displays: 100%")) << result.err.toStdString();
    expectNoPassword(result);

    // The passwords are kept now: the same upload without stdin, in plain lines.
    const CliResult upload = home.run({"wall", "lobby", "upload", file});
    ASSERT_EQ(upload.exitCode, 0) << upload.describe();
    EXPECT_EQ(upload.outLines().size(), 5) << upload.out.toStdString();
    EXPECT_EQ(upload.outLines().last(), "4 of 4 done");
    for (UploadingDisplay* d : wall) {
        // The tile from the cut and now the whole file, which keeps its own name.
        ASSERT_EQ(d->upload.uploads().size(), 2);
        EXPECT_EQ(d->upload.uploads().last().name, "wide.mp4");
        EXPECT_TRUE(upload.outLines().contains(d->display.options().name + ": received wide.mp4"));
    }
}

TEST_F(CliWall, AnUnknownLayoutOrAMissingPasswordSendsNothing) {
    storeLayout("hall", 55);
    const QString file = clip("show.mp4");
    // The layout is looked up first, so an unknown name gives 3 and "no-layout" even though no
    // password is available either. The message also lists the layouts that are stored.
    const CliResult unknown = home.run({"--json", "wall", "stage", "cut", file});
    EXPECT_EQ(unknown.exitCode, 3) << unknown.describe();
    EXPECT_EQ(text(unknown.objects().value(0), "error"), "no-layout");
    EXPECT_TRUE(unknown.err.contains("\"stage\"") && unknown.err.contains("stored: hall")) << unknown.describe();

    // These displays are new and have not been logged in to, so there is no stored password for
    // any of them. The message must name all four, not just the first.
    const CliResult noPassword = home.run({"--json", "wall", "hall", "upload", file});
    EXPECT_EQ(noPassword.exitCode, 1) << noPassword.describe();
    EXPECT_EQ(text(noPassword.objects().value(0), "error"), "password-needed");
    for (UploadingDisplay* d : wall) EXPECT_TRUE(noPassword.err.contains(d->display.options().name));

    const CliResult refused = home.run({"wall", "hall", "upload", file, "--password-stdin"}, "Wr0ngPwd\n");
    EXPECT_EQ(refused.exitCode, 1) << refused.describe();
    EXPECT_TRUE(refused.err.contains("refused the password")) << refused.describe();

    // A wall action other than upload or cut is a mistake in the command line.
    EXPECT_EQ(home.run({"wall", "hall", "paint", file}).exitCode, 2);
    for (UploadingDisplay* d : wall) {
        // The refused run did send logins, and commands() leaves those out. What must stay empty
        // is everything after a login, including the connections to the upload port.
        EXPECT_TRUE(d->commands().isEmpty());
        EXPECT_EQ(d->upload.connectionCount(), 0);
    }
}

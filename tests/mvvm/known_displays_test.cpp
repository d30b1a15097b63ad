// The known-displays file: reading, building and saving it, what a search and a
// login leave in it, and which address it trusts for a name.
#include "config/global_config.h"
#include "mvvm/known_displays.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "utils/pc_sp_util.h"
#include "utils/zyr_file_util.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>

namespace {
using testing_support::FakePlatform;
using testing_support::turn;
using testing_support::waitUntil;

// The name fills the other fields first and the address is set last, which is also how a parsed
// line is expected to look. The results can therefore be compared as whole records.
DeviceInfo display(const QString& name, const QString& address) {
    DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(name);
    d.ip = address;
    return d;
}

QString fileText() { return ZyrFileUtil::readContent(KnownDisplays::path()); }

// Writes the text as given, past the filtering in KnownDisplays, so a test can start from any file
// content. A failed ASSERT_TRUE leaves this helper only; the calling test goes on.
void writeFile(const QString& text) {
    ASSERT_TRUE(ZyrFileUtil::saveStringContentToLocal(text, KnownDisplays::fileName, GlobalConfig::netDevicePath).ok);
}

// A line counts when it has both a name and an address; fields after the second are dropped. No CR
// may stay on an address, neither from CR LF nor from the lone CR that ends the mixed case.
TEST(KnownDisplays, ReadsEveryKindOfLine) {
    struct Case {
        const char* name;
        QString text;
        QList<QPair<QString, QString>> expected;
    } cases[] = {
        {"LF with a final line end", "A_01,192.168.1.5\nB_02,192.168.1.6\n", {{"A_01", "192.168.1.5"}, {"B_02", "192.168.1.6"}}},
        {"CR LF", "A_01,192.168.1.5\r\nB_02,192.168.1.6\r\n", {{"A_01", "192.168.1.5"}, {"B_02", "192.168.1.6"}}},
        {"no final line end", "A_01,10.0.0.2", {{"A_01", "10.0.0.2"}}},
        {"empty", "", {}},
        {"only line ends", "\n\r\n\n", {}},
        {"empty lines between", "A,1.1.1.1\n\n\nB,2.2.2.2", {{"A", "1.1.1.1"}, {"B", "2.2.2.2"}}},
        {"extra fields ignored", "A,1.1.1.1,720x720,x\n", {{"A", "1.1.1.1"}}},
        {"mixed line ends", "A,1.1.1.1\r\nB,2.2.2.2\nC,3.3.3.3\r", {{"A", "1.1.1.1"}, {"B", "2.2.2.2"}, {"C", "3.3.3.3"}}},
        {"a line without an address", "garbage\nB,2.2.2.2\n", {{"B", "2.2.2.2"}}},
        {"a line without a name", ",1.2.3.4\n", {}},
        {"names in any script", QStringLiteral("显示屏_01,1.2.3.4\n"), {{QStringLiteral("显示屏_01"), "1.2.3.4"}}},
    };
    for (const Case& c : cases) {
        const QList<DeviceInfo> list = KnownDisplays::parse(c.text);
        // Stops before the loop if the sizes differ, since the loop indexes `expected` by the
        // position in `list`.
        ASSERT_EQ(list.size(), c.expected.size()) << c.name;
        for (int i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].wifiName, c.expected[i].first) << c.name;
            EXPECT_EQ(list[i].ip, c.expected[i].second) << c.name;
            EXPECT_EQ(list[i], [&] {
                DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(c.expected[i].first);
                d.ip = c.expected[i].second;
                return d;
            }()) << c.name << ": the other fields come from the name";
        }
    }
}

TEST(KnownDisplays, WritesOnlyWhatItCanReadBack) {
    // Two of the nine entries can be written: "Good" and the name of 64 characters, while 65 is
    // one too many. "A,evil" would read back as the name A with the address "evil", and a line
    // break would split the entry in two. The NUL is added as a QChar because a plain literal
    // would end there.
    const QList<DeviceInfo> list = {
        display("A,evil", "127.0.0.5"),   display("Good", "127.0.0.6"),         display("Line\nbreak", "127.0.0.7"),
        display("Cr\rname", "127.0.0.8"), display("Bad", "127.0.0.9,x"),        display("Tab\tname", "127.0.0.10"),
        display(QString("Nul") + QChar(0) + "name", "127.0.0.11"),             display(QString(65, 'n'), "127.0.0.12"),
        display(QString(64, 'n'), "127.0.0.13"),
    };
    const QString text = KnownDisplays::text(list);
    EXPECT_EQ(text, "Good,127.0.0.6\n" + QString(64, 'n') + ",127.0.0.13\n");
    // Indexes 1 and 8 are the two writable entries, and they come back in their old order.
    EXPECT_EQ(KnownDisplays::parse(text), QList<DeviceInfo>({list[1], list[8]})) << "what is written reads back";
}

// One rule for every writer: an empty result keeps the old file.
TEST(KnownDisplays, SavingNothingWritableKeepsTheOldFile) {
    // `before` and `after` tell a missing file (nullopt) from its content, so a save that creates
    // an empty file does not pass as one that makes none.
    struct Case {
        const char* what;
        std::optional<QString> before;  // nullopt: no file
        QList<DeviceInfo> list;
        std::optional<QString> after;
    };
    const Case cases[] = {
        {"a list replaces the file", "Old,127.0.0.2\n", {display("New", "127.0.0.3")}, "New,127.0.0.3\n"},
        {"an empty list keeps the file", "Old,127.0.0.2\n", {}, "Old,127.0.0.2\n"},
        {"only unwritable names keep the file", "Old,127.0.0.2\n", {display("Only,bad", "127.0.0.5")},
         "Old,127.0.0.2\n"},
        {"unwritable names are left out of the rest", "Old,127.0.0.2\n",
         {display("Bad\nname", "127.0.0.5"), display("Good", "127.0.0.6")}, "Good,127.0.0.6\n"},
        {"an empty list makes no file", std::nullopt, {}, std::nullopt},
        {"a list makes the file", std::nullopt, {display("New", "127.0.0.3")}, "New,127.0.0.3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new platform for each row: the rows with no file before depend on the files of earlier
        // rows being out of sight.
        FakePlatform platform;
        if (c.before) writeFile(*c.before);
        const FileWriteResult written = KnownDisplays::save(c.list);
        // Keeping the old file counts as success, so `ok` does not tell whether anything was
        // written.
        EXPECT_TRUE(written.ok) << written.error.toStdString();
        EXPECT_EQ(QFile::exists(KnownDisplays::path()), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(fileText(), *c.after);
        }
    }
}

// A search never moves a known name's address; a login does.
TEST(KnownDisplays, OnlyALoginMovesAStoredAddress) {
    const QList<DeviceInfo> known = {display("Hall", "127.0.0.2"), display("Door", "127.0.0.3")};
    struct Case {
        const char* what;
        QList<DeviceInfo> result;
        QList<DeviceInfo> expected;
    };
    const Case afterSearch[] = {
        {"a known name at its address", {display("Hall", "127.0.0.2")}, {display("Hall", "127.0.0.2")}},
        {"a known name from another address keeps the stored one", {display("Hall", "127.0.0.9")},
         {display("Hall", "127.0.0.2")}},
        {"a new name is added at the address that answered",
         {display("Door", "127.0.0.3"), display("Stage", "127.0.0.7")},
         {display("Door", "127.0.0.3"), display("Stage", "127.0.0.7")}},
        {"nothing found", {}, {}},
    };
    for (const Case& c : afterSearch) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KnownDisplays::afterSearch(c.result, known), c.expected);
    }
    // Unlike a search, a login keeps the other known names. Hall changes its address in place, and
    // a name not yet known, such as Stage, goes to the end.
    EXPECT_EQ(KnownDisplays::afterLogin("Hall", "127.0.0.9", known),
              QList<DeviceInfo>({display("Hall", "127.0.0.9"), display("Door", "127.0.0.3")}));
    EXPECT_EQ(KnownDisplays::afterLogin("Stage", "127.0.0.7", known),
              QList<DeviceInfo>({known[0], known[1], display("Stage", "127.0.0.7")}));
    EXPECT_EQ(KnownDisplays::storedAddress("Door", known), "127.0.0.3");
    EXPECT_EQ(KnownDisplays::storedAddress("Stage", known), std::nullopt);

    // Through the file.
    FakePlatform platform;
    writeFile("Hall,127.0.0.2\n");
    KnownDisplays::rememberSearch({display("Hall", "127.0.0.9"), display("Stage", "127.0.0.7")});
    EXPECT_EQ(fileText(), "Hall,127.0.0.2\nStage,127.0.0.7\n");
    EXPECT_EQ(GlobalConfig::netDeviceList,
              QList<DeviceInfo>({display("Hall", "127.0.0.9"), display("Stage", "127.0.0.7")}))
        << "the pickers offer the addresses that answered";
    KnownDisplays::rememberLogin("Hall", "127.0.0.9");
    EXPECT_EQ(fileText(), "Hall,127.0.0.9\nStage,127.0.0.7\n");
    // The list is global and outlives the test, so it is emptied for the tests that follow in the
    // same process.
    GlobalConfig::netDeviceList.clear();
}

TEST(KnownDisplays, TrustsTheStoredAddressThenAKeptPassword) {
    struct Case {
        const char* what;
        QString file;
        QStringList passwordsAt;  // addresses with a password kept for "Hall"
        QStringList addresses;    // as they answered
        QString trusted;
    };
    // The stored address wins if it is among those that answered; a kept password is looked at
    // after it. An address that did not answer is not returned, even when it is stored and has a
    // password, as the last row shows. An empty string means that no address qualified.
    const Case cases[] = {
        {"the stored address", "Hall,127.0.0.3\n", {}, {"127.0.0.2", "127.0.0.3"}, "127.0.0.3"},
        {"the stored address before a kept password", "Hall,127.0.0.3\n", {"127.0.0.2"}, {"127.0.0.2", "127.0.0.3"},
         "127.0.0.3"},
        {"a kept password", "", {"127.0.0.4"}, {"127.0.0.2", "127.0.0.4"}, "127.0.0.4"},
        {"a password for another name's address counts not", "Door,127.0.0.2\n", {}, {"127.0.0.2", "127.0.0.4"},
         ""},
        {"the stored address did not answer", "Hall,127.0.0.9\n", {}, {"127.0.0.2", "127.0.0.4"}, ""},
        {"no address", "Hall,127.0.0.9\n", {"127.0.0.9"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlatform platform;
        if (!c.file.isEmpty()) writeFile(c.file);
        for (const QString& address : c.passwordsAt)
            platform.secrets->values[PcSpUtil::displayPasswordKey("Hall", address)] = "secret";
        // The optional tells "not answered yet" from an answer that is an empty string, which
        // several rows expect.
        std::optional<QString> answer;
        int answers = 0;
        KnownDisplays::trustedAddress("Hall", c.addresses, [&](const QString& address) {
            answer = address;
            ++answers;
        });
        // The callback must not run inside the call, even when the file alone settles the answer.
        // Callers can count on finishing their own step first.
        EXPECT_FALSE(answer) << "never at once";
        // ASSERT, because `*answer` below needs a value. The callback writes to locals of this
        // pass, so the wait also has to come before they go out of scope.
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.trusted);
        // Gives the event loop another turn, so that a second callback would show up in the count.
        turn();
        EXPECT_EQ(answers, 1);
    }
}

}  // namespace

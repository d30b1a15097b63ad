/*
 * Runs FileDownloadLink against a scripted download server and checks the finish and progress
 * callbacks, the request bytes and what ends up in the save folder. The link, the fixture's server
 * and the tests' own servers share one hand-driven clock, so gaps, silences and time-outs are
 * exact numbers instead of real waits. A test first gives the server its items, then calls run, or
 * start followed by its own stepping when it has to look at a moment in between. Network traffic
 * still needs the event loop, so time is moved only after queued work and pending bytes have been
 * dealt with.
 */
#include "config/global_config.h"
#include "fake_download_server.h"
#include "hanging_listener.h"
#include "socket/file_download_link.h"
#include "support/event_loop.h"
#include "support/fail_reasons.h"
#include "support/fake_platform.h"
#include "support/hand_clock_drive.h"
#include "transfer_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace testing_support;
using namespace transfer_testing;

namespace {
using Finish = std::pair<int, bool>;

// Everything one download reported, in call order. The callbacks hold it through a shared pointer,
// so it outlives the function that started the download. The link is held by a QPointer, which
// does not own it, so waiting for null really observes the link's own end.
struct DownloadOutcome {
    QList<Finish> finishes;
    QList<std::pair<int, int>> progress;
    bool calledInsideDownload = false;
    QPointer<FileDownloadLink> link;  // null once the link is done and gone
    FailReason reason = FailReason::none;  // the link's, at its last finish call

    // Keeps repeated values, since several tests count how often the same percentage came back.
    QList<int> progressOf(int index) const {
        QList<int> out;
        for (const auto& [i, p] : progress)
            if (i == index) out.append(p);
        return out;
    }
};

// Hidden and system entries and directories are listed too, so a leftover temporary file or a
// created subfolder makes a folder check fail, not just a wrongly named download.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}  // namespace

class DownloadLinkTest : public ::testing::Test {
protected:
    // The server must listen before its port is read into the config. Tests change the config
    // afterwards and before start, and need not restore it, because each test gets a fresh
    // fixture.
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        config.address = "127.0.0.1";
        config.downloadPort = server.port();
        config.downloadSilenceMs = 150;
        config.clock = clock;
        server.setClock(clock);
    }

    // Runs until `done`. Whenever every server has handed its bytes to the system and
    // what is queued has run, time jumps to the next timer: a script's gap or pause, the
    // silence that completes a file, a stall.
    bool drive(const std::function<bool()>& done, const std::vector<const FakeDownloadServer*>& servers = {},
               int timeoutMs = 30000) {
        // The fixture's server is always asked; a server made by the test has to be passed in
        // `servers`, or time could jump while it still has bytes to hand over, and a silence would
        // appear in the middle of a file.
        return driveClock(*clock, done, [&] {
            if (!server.flushed()) return false;
            for (const FakeDownloadServer* other : servers)
                if (!other->flushed()) return false;
            return true;
        }, timeoutMs);
    }

    std::shared_ptr<DownloadOutcome> start(const QList<int>& indexes) {
        // `inside` stays true until download has returned, so a callback made during that call is
        // recorded in calledInsideDownload. At that point out->link is not assigned yet either,
        // which is why the finish callback tests it before reading the reason.
        auto out = std::make_shared<DownloadOutcome>();
        auto inside = std::make_shared<bool>(true);
        out->link = FileDownloadLink::download(
            config, indexes,
            [out, inside](int index, bool ok) {
                out->finishes.append({index, ok});
                if (out->link) out->reason = out->link->reason();
                if (*inside) out->calledInsideDownload = true;
            },
            [out, inside](int index, int percent) {
                out->progress.append({index, percent});
                if (*inside) out->calledInsideDownload = true;
            });
        *inside = false;
        return out;
    }

    // Drives the link until `answers` finish calls and until it is gone, then runs every
    // timer left, so extra answers would show. `local`: a server of the test's own.
    std::shared_ptr<DownloadOutcome> run(const QList<int>& indexes, int answers,
                                         const FakeDownloadServer* local = nullptr) {
        auto out = start(indexes);
        std::vector<const FakeDownloadServer*> servers;
        if (local) servers.push_back(local);
        // Both conditions are needed: the last answer may come before the link is gone. The count
        // is a minimum, so the callers compare the complete finish list to catch a surplus answer.
        EXPECT_TRUE(drive([&] { return out->finishes.size() >= answers && out->link.isNull(); }, servers));
        clock->runAll();
        EXPECT_TRUE(drainQueued());
        EXPECT_FALSE(out->calledInsideDownload);
        return out;
    }

    QString saved(const QString& name) const { return folder + "/" + name; }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakePlatform platform;
    FakeDownloadServer server;
    TransferConfig config;
    // Copied when the fixture is built. Members are constructed in declaration order, so
    // `platform` already exists when the path is read.
    QString folder = GlobalConfig::audioSyncPath;
};

TEST_F(DownloadLinkTest, TwoIndexesAskForTheSecondAfterASecondOfSilence) {
    config.downloadSilenceMs = 1000;  // the display's own timing
    const QByteArray first = patternBytes(5000, 1), second = patternBytes(3000, 2);
    server.setItem(2, FakeDownloadServer::message("first.mp4", first));
    server.setItem(5, FakeDownloadServer::message("second.mp4", second));

    const auto out = run({2, 5}, 2);
    EXPECT_EQ(out->finishes, (QList<Finish>{{2, true}, {5, true}}));
    EXPECT_EQ(readFile(saved("first.mp4")), first);
    EXPECT_EQ(readFile(saved("second.mp4")), second);

    // 02 02 05, then 02 once the first file has been followed by the silence, then nothing.
    EXPECT_EQ(server.requestBytes().toHex(' '), QByteArray("02 02 05 02"));
    const auto log = server.requestLog();
    ASSERT_EQ(log.size(), 4);
    ASSERT_EQ(server.finishedSendingAt().size(), 2);
    // The two times can be subtracted because server and link read the same clock. The log has one
    // entry per request byte, so entry 3 is the byte that asks for the second file.
    EXPECT_EQ(log[3].atMs - server.finishedSendingAt()[0], 1000) << "asked for a second after the last byte";
    EXPECT_EQ(server.served(), (QList<int>{2, 5}));
    EXPECT_TRUE(server.protocolErrors().isEmpty()) << server.protocolErrors().join("; ").toStdString();
    // The link closes after the last file.
    EXPECT_TRUE(waitUntil([&] { return server.closedByClient(); }));

    EXPECT_EQ(out->progress.first(), std::make_pair(2, 0));
    EXPECT_EQ(out->progressOf(2).last(), 100);
    EXPECT_EQ(out->progressOf(5).last(), 100);
}

// The message is 8 header bytes, 10 name bytes and 200000 data bytes, 200018 in all, or 29 chunks
// of at most 7000. Each 20 ms gap is well under the 150 ms silence. A chunk is about 3.5 percent,
// so more than 10 distinct values must show up if progress follows the arrival.
TEST_F(DownloadLinkTest, ChunkedDeliveryWithGapsShorterThanTheSilence) {
    const QByteArray data = patternBytes(200000, 3);
    DownloadScript script;
    script.chunkSize = 7000;
    script.gapMs = 20;
    server.setItem(0, FakeDownloadServer::message("chunks.mp4", data), script);
    const auto out = run({0}, 1);
    EXPECT_EQ(out->finishes, (QList<Finish>{{0, true}}));
    EXPECT_EQ(readFile(saved("chunks.mp4")), data);
    const QList<int> p = out->progressOf(0);
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_GT(QSet<int>(p.begin(), p.end()).size(), 10);
    EXPECT_EQ(p.last(), 100);
}

// A 900 ms pause spans several 150 ms silences. Silence alone must therefore not complete a file
// whose announced length has not arrived.
TEST_F(DownloadLinkTest, APauseLongerThanTheSilenceIsWaitedOut) {
    const QByteArray data = patternBytes(10000, 4);
    DownloadScript script;
    script.pauseAt = 3000;
    script.pauseMs = 900;
    server.setItem(1, FakeDownloadServer::message("paused.mp4", data), script);
    auto out = start({1});
    // Halfway, after a silence, nothing carries the file's name yet.
    ASSERT_TRUE(drive([&] { return out->progressOf(1).count(29) >= 2; }));
    EXPECT_FALSE(QFile::exists(saved("paused.mp4")));
    ASSERT_TRUE(drive([&] { return !out->finishes.isEmpty() && out->link.isNull(); }));
    clock->runAll();
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(out->finishes, (QList<Finish>{{1, true}}));
    EXPECT_EQ(readFile(saved("paused.mp4")), data);
    // The progress at the pause (3000 of 10018 bytes) is reported again after each silence.
    EXPECT_GE(out->progressOf(1).count(29), 3);
}

TEST_F(DownloadLinkTest, AStallFailsTheWaitingIndexesOnce) {
    // 1,000,000 bytes announced, 600,000 sent, then nothing.
    const QByteArray name = "big.mp4";
    // The announced length covers the whole message: 8 header bytes, 7 name bytes and 999985 data
    // bytes make 1000000, so 600000 bytes sent are exactly 60 percent.
    const QByteArray data = patternBytes(1000000 - 8 - name.size(), 5);
    DownloadScript script;
    script.pauseAt = 600000;
    script.pauseMs = -1;
    server.setItem(1, FakeDownloadServer::message(name, data), script);
    server.setItem(2, FakeDownloadServer::message("two.mp4", "22"));
    server.setItem(3, FakeDownloadServer::message("three.mp4", "33"));
    config.downloadStallMs = 800;

    auto out = start({1, 2, 3});
    // The last byte comes at once; the stall counts from it, to the millisecond.
    ASSERT_TRUE(waitUntil([&] { return out->progressOf(1).count(60) >= 1 && server.flushed(); }));
    ASSERT_TRUE(drainQueued());
    const qint64 lastByte = clock->nowMs();
    // Silences report the same share again; nothing ends before the stall.
    ASSERT_TRUE(drive([&] { return clock->nowMs() - lastByte >= 800 - config.downloadSilenceMs; }));
    // The drive above stops at the first time at or past 650 ms (800 - 150). A step of one silence
    // from below 650 ends below 800, so this advance to 799 ms does not have to go backward.
    clock->advance(lastByte + 799 - clock->nowMs());
    ASSERT_TRUE(drainQueued());
    EXPECT_TRUE(out->finishes.isEmpty());
    // The 800th millisecond ends all three indexes together, including the two that were never
    // served.
    clock->advance(1);
    EXPECT_EQ(out->finishes.size(), 3);
    ASSERT_TRUE(waitUntil([&] { return out->link.isNull(); }));
    EXPECT_EQ(out->finishes, (QList<Finish>{{1, false}, {2, false}, {3, false}}));
    EXPECT_EQ(out->reason, FailReason::timeout);
    const QList<int> p = out->progressOf(1);
    EXPECT_GE(p.count(60), 2);
    EXPECT_EQ(p.last(), 60);
    EXPECT_TRUE(out->progressOf(2).isEmpty());
    EXPECT_EQ(server.served(), QList<int>{1});
    EXPECT_TRUE(waitUntil([&] { return server.closedByClient(); }));
    EXPECT_TRUE(entries(folder).isEmpty()) << entries(folder).join(", ").toStdString();
}

TEST_F(DownloadLinkTest, HostileNamesFailTheirIndexAndWriteNothingOutside) {
    const QString parent = QFileInfo(folder).absolutePath();
    // The length is given for the name with a NUL inside, because a plain literal would end at
    // that byte. The last name is not valid UTF-8. The trace prints hex since some of these names
    // are not printable.
    const QList<QByteArray> names = {"../escape.txt", "sub/inner.txt", "..", ".", QByteArray("nul\0x", 5),
                                     "tab\tname", "back\\slash", "/abs.txt", "\xFF\xFE.mp4"};
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        FakeDownloadServer local;
        ASSERT_TRUE(local.listen());
        config.downloadPort = local.port();
        local.setClock(clock);
        local.setItem(0, FakeDownloadServer::message(name, "evil bytes"));
        local.setItem(1, FakeDownloadServer::message("good.mp4", "good bytes"));
        // Index 1 shows that a refused name costs only its own index: the same link goes on and
        // saves the next file.
        const auto out = run({0, 1}, 2, &local);
        EXPECT_EQ(out->finishes, (QList<Finish>{{0, false}, {1, true}}));
        EXPECT_EQ(readFile(saved("good.mp4")), "good bytes");
        EXPECT_EQ(entries(folder), QStringList{"good.mp4"});
        EXPECT_FALSE(QFile::exists(parent + "/escape.txt"));
        EXPECT_FALSE(QFile::exists("/abs.txt"));
        // Clears the folder so that the next name's exact listing starts from empty.
        QFile::remove(saved("good.mp4"));
    }
}

TEST_F(DownloadLinkTest, EmptyNameIsSavedAsUnknownTxt) {
    server.setItem(0, FakeDownloadServer::message("", "nameless"));
    const auto out = run({0}, 1);
    EXPECT_EQ(out->finishes, (QList<Finish>{{0, true}}));
    EXPECT_EQ(readFile(saved("Unknown.txt")), "nameless");
}

TEST_F(DownloadLinkTest, MalformedMessagesFailTheirIndexAndTheNextGoesOn) {
    struct Case { const char* what; QByteArray message; };
    // The first two numbers passed to message are the announced total and the name length. A total
    // of 14 is 8 header bytes plus the 6 of "abcdef", while the name claims 50. A total of 13 is 8
    // plus the 5 of "a.mp4", which leaves no file bytes.
    const Case cases[] = {
        {"shorter than its header", FakeDownloadServer::message(6, 0, "", "").left(6)},
        {"negative name length", FakeDownloadServer::message(20, -4, "", QByteArray(12, 'x'))},
        {"name past the end", FakeDownloadServer::message(14, 50, "abcdef", "")},
        {"no file bytes", FakeDownloadServer::message(13, 5, "a.mp4", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDownloadServer local;
        ASSERT_TRUE(local.listen());
        config.downloadPort = local.port();
        local.setClock(clock);
        local.setItem(7, c.message);
        local.setItem(8, FakeDownloadServer::message("after.mp4", "after"));
        const auto out = run({7, 8}, 2, &local);
        EXPECT_EQ(out->finishes, (QList<Finish>{{7, false}, {8, true}}));
        // The final 02 shows that the second index is still asked for after the failure.
        EXPECT_EQ(local.requestBytes().toHex(' '), QByteArray("02 07 08 02"));
        EXPECT_EQ(entries(folder), QStringList{"after.mp4"});
        QFile::remove(saved("after.mp4"));
    }
}

// The link breaks after 2000 of 5015 bytes. Unlike a failed connect, each index gets its own
// failure, and no partial file stays in the folder.
TEST_F(DownloadLinkTest, LinkClosedMidFileFailsTheRest) {
    DownloadScript script;
    script.closeAt = 2000;
    server.setItem(4, FakeDownloadServer::message("cut.mp4", patternBytes(5000)), script);
    server.setItem(6, FakeDownloadServer::message("later.mp4", "later"));
    const auto out = run({4, 6}, 2);
    EXPECT_EQ(out->finishes, (QList<Finish>{{4, false}, {6, false}}));
    EXPECT_EQ(out->reason, FailReason::noLink);
    EXPECT_TRUE(entries(folder).isEmpty()) << entries(folder).join(", ").toStdString();
}

TEST_F(DownloadLinkTest, LinkClosedRightAfterAWholeFileKeepsIt) {
    const QByteArray message = FakeDownloadServer::message("whole.mp4", patternBytes(4000));
    DownloadScript script;
    // Closing at exactly the message size means the file is complete when the link drops, so index
    // 0 succeeds and only the index still waiting fails.
    script.closeAt = message.size();
    server.setItem(0, message, script);
    server.setItem(1, FakeDownloadServer::message("never.mp4", "x"));
    const auto out = run({0, 1}, 2);
    EXPECT_EQ(out->finishes, (QList<Finish>{{0, true}, {1, false}}));
    EXPECT_EQ(readFile(saved("whole.mp4")), patternBytes(4000));
}

TEST_F(DownloadLinkTest, IndexesTheRequestCannotCarryFailAtOnce) {
    server.setItem(3, FakeDownloadServer::message("three.mp4", "3"));
    const auto out = run({300, 3, -2}, 3);
    // An index travels as one byte, so 300 and -2 do not fit. They are answered first, in their
    // given order, and the request then counts only what is left: 01 03.
    EXPECT_EQ(out->finishes, (QList<Finish>{{300, false}, {-2, false}, {3, true}}));
    EXPECT_EQ(server.requestBytes().toHex(' '), QByteArray("01 03"));
    EXPECT_TRUE(out->progressOf(300).isEmpty());

    // Nothing the request can carry: no connection at all.
    const auto none = run({256}, 1);
    EXPECT_EQ(none->finishes, (QList<Finish>{{256, false}}));
    // Still the one connection from the first run.
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(DownloadLinkTest, DataIsCutAtTheDeclaredLength) {
    const QByteArray data = patternBytes(3000, 9);
    DownloadScript script;
    // These 100 bytes follow the announced message. They must neither reach the saved file nor be
    // taken for the start of the next one.
    script.trailing = QByteArray(100, 'J');
    server.setItem(0, FakeDownloadServer::message("cut.mp4", data), script);
    server.setItem(1, FakeDownloadServer::message("next.mp4", "next"));
    const auto out = run({0, 1}, 2);
    EXPECT_EQ(out->finishes, (QList<Finish>{{0, true}, {1, true}}));
    EXPECT_EQ(readFile(saved("cut.mp4")), data);
    EXPECT_EQ(readFile(saved("next.mp4")), "next");
}

// When no connection comes about, a single answer with index -1 stands for the whole list, here
// two indexes, and there is no progress.
TEST_F(DownloadLinkTest, ConnectionFailuresAnswerMinusOneOnce) {
    {
        FakeDownloadServer closed;
        ASSERT_TRUE(closed.listen());
        config.downloadPort = closed.port();
    }  // the port now refuses
    auto out = run({1, 2}, 1);
    EXPECT_EQ(out->finishes, (QList<Finish>{{-1, false}}));
    EXPECT_TRUE(out->progress.isEmpty());
    EXPECT_EQ(out->reason, FailReason::noLink);

    HangingListener hanging;
    ASSERT_TRUE(hanging.ok());
    config.downloadPort = hanging.port();
    config.connectTimeoutMs = 300;
    out = start({1, 2});
    // Lets the queued work of the start run before time moves; the two advances of 299 and 1 ms
    // then pin the 300 ms limit from both sides.
    ASSERT_TRUE(drainQueued());
    clock->advance(299);
    ASSERT_TRUE(drainQueued());
    EXPECT_TRUE(out->finishes.isEmpty()) << "not before the connect time-out";
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return !out->finishes.isEmpty() && out->link.isNull(); }));
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(out->finishes, (QList<Finish>{{-1, false}}));
    EXPECT_TRUE(out->progress.isEmpty());
}

// The link must still go away by itself, without a callback or a connection.
TEST_F(DownloadLinkTest, AnEmptyListDoesNothing) {
    const auto out = start({});
    EXPECT_TRUE(waitUntil([&] { return out->link.isNull(); }));
    turn();
    EXPECT_TRUE(out->finishes.isEmpty());
    EXPECT_TRUE(out->progress.isEmpty());
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(DownloadLinkTest, ALargeFileInManyChunksIsSavedWhole) {
    const QByteArray data = patternBytes(24 << 20, 11);
    DownloadScript script;
    script.chunkSize = 1 << 20;
    script.gapMs = 5;
    server.setItem(0, FakeDownloadServer::message("large.mp4", data), script);
    const auto out = run({0}, 1);
    EXPECT_EQ(out->finishes, (QList<Finish>{{0, true}}));
    EXPECT_EQ(QFileInfo(saved("large.mp4")).size(), data.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two 24 MiB arrays.
    EXPECT_TRUE(readFile(saved("large.mp4")) == data);
    EXPECT_EQ(entries(folder), QStringList{"large.mp4"});
}

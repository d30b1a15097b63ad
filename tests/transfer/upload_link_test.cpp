#include "fake_upload_server.h"
#include "hanging_listener.h"
#include "socket/file_upload_link.h"
#include "socket/transfer_frames.h"
#include "support/event_loop.h"
#include "support/hand_clock_drive.h"
#include "support/fail_reasons.h"
#include "transfer_test_util.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace testing_support;
using namespace transfer_testing;

namespace {
struct UploadOutcome {
    QList<int> progress;
    QList<int> tags;  // every tag handed back, progress and result
    int results = 0;
    bool ok = false;
    bool calledInsideSend = false;
    FailReason reason = FailReason::none;  // the link's, at its result
};
}  // namespace

class UploadLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listen());
        config.address = "127.0.0.1";
        config.uploadPort = server.port();
    }

    FileModel file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString("f%1.bin").arg(++files));
        EXPECT_TRUE(writeFile(path, bytes));
        return FileModel{name, path, 0, FileModel::extensionOf(name)};
    }

    // Starts the upload; the outcome fills in as the event loop runs.
    std::shared_ptr<UploadOutcome> start(const FileModel& f, int tag, QPointer<FileUploadLink>* link = nullptr) {
        auto out = std::make_shared<UploadOutcome>();
        auto inside = std::make_shared<bool>(true);
        auto self = std::make_shared<QPointer<FileUploadLink>>();
        auto l = FileUploadLink::send(
            config, f, tag,
            [out, inside](int percent, int t) {
                out->progress.append(percent);
                out->tags.append(t);
                if (*inside) out->calledInsideSend = true;
            },
            [out, inside, self](bool ok, int t) {
                ++out->results;
                out->ok = ok;
                if (*self) out->reason = (*self)->reason();
                out->tags.append(t);
                if (*inside) out->calledInsideSend = true;
            });
        *inside = false;
        *self = l;
        if (link) *link = l;
        return out;
    }

    // Waits for the result and for the link to be gone, so a second answer would show.
    std::shared_ptr<UploadOutcome> run(const FileModel& f, int tag = 241) {
        QPointer<FileUploadLink> link;
        auto out = start(f, tag, &link);
        EXPECT_TRUE(waitUntil([&] { return out->results > 0; }, 30000));
        EXPECT_TRUE(waitUntil([&] { return link.isNull(); }));
        turn();
        return out;
    }

    // Runs until the upload has its result, moving the hand clock on to the next
    // time-out whenever nothing is left queued on the event loop.
    bool driveUntilResult(const UploadOutcome& out) {
        return driveClock(*clock, [&] { return out.results > 0; }, [] { return true; });
    }

    bool waitForUploads(int count) {
        return waitUntil([&] { return server.uploads().size() >= count; }, 30000);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QTemporaryDir dir;
    FakeUploadServer server;
    TransferConfig config;
    int files = 0;
};

TEST_F(UploadLinkTest, SizesArriveByteExactWithTheirProgress) {
    struct Case { qint64 size; QList<int> progress; };
    const Case cases[] = {
        {0, {10, 100}},    {10, {10, 100}},          {4095, {10, 100}},       {4096, {10, 100}},
        {4097, {10, 99, 100}}, {8192, {10, 50, 100}}, {10000, {10, 40, 81, 100}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes = patternBytes(c.size, quint32(c.size));
        const auto out = run(file("clip.mp4", bytes), 241);
        EXPECT_EQ(out->results, 1);
        EXPECT_TRUE(out->ok);
        EXPECT_EQ(out->progress, c.progress);
        EXPECT_FALSE(out->calledInsideSend);
        for (int t : out->tags) EXPECT_EQ(t, 241);

        ASSERT_TRUE(waitForUploads(index + 1));
        const ReceivedUpload& got = server.uploads()[index++];
        EXPECT_TRUE(got.complete()) << got.problem.toStdString();
        EXPECT_EQ(got.name, "clip.mp4");
        EXPECT_EQ(got.declaredNameLength, 8u);
        EXPECT_EQ(got.declaredTotal, quint64(16 + 8 + c.size));
        EXPECT_EQ(got.data, bytes);
    }
}

TEST_F(UploadLinkTest, TheTenByteFileIsTheThirtyTwoByteMessage) {
    const auto out = run(file("a.mp4", "0123456789"), 240);
    ASSERT_TRUE(out->ok);
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_EQ(server.uploads()[0].raw.toHex(' '),
              QByteArray("01 00 00 00 00 00 00 00 1f 00 00 00 00 00 00 00 05 61 2e 6d 70 34 "
                         "30 31 32 33 34 35 36 37 38 39"));
    EXPECT_EQ(out->tags, (QList<int>{240, 240, 240}));
}

TEST_F(UploadLinkTest, NonAsciiNameLengthCountsUtf8Bytes) {
    const QString name = QString::fromUtf8("演示视频 é.mp4");
    const QByteArray bytes = patternBytes(5000);
    const auto out = run(file(name, bytes));
    ASSERT_TRUE(out->ok);
    ASSERT_TRUE(waitForUploads(1));
    const ReceivedUpload& got = server.uploads()[0];
    EXPECT_TRUE(got.complete()) << got.problem.toStdString();
    EXPECT_EQ(got.declaredNameLength, quint64(name.toUtf8().size()));
    EXPECT_NE(got.declaredNameLength, quint64(name.size()));
    EXPECT_EQ(got.name, name);
    EXPECT_EQ(got.data, bytes);
}

TEST_F(UploadLinkTest, RefusedConnectionFailsWithoutProgress) {
    server.refuse();
    const auto out = run(file("a.mp4", "data"));
    EXPECT_EQ(out->results, 1);
    EXPECT_FALSE(out->ok);
    EXPECT_EQ(out->reason, FailReason::noLink);
    EXPECT_TRUE(out->progress.isEmpty());
    EXPECT_FALSE(out->calledInsideSend);
}

TEST_F(UploadLinkTest, ConnectTimesOut) {
    HangingListener hanging;
    ASSERT_TRUE(hanging.ok());
    config.uploadPort = hanging.port();
    config.connectTimeoutMs = 300;
    config.clock = clock;
    QPointer<FileUploadLink> link;
    const auto out = start(file("a.mp4", "data"), 241, &link);
    ASSERT_TRUE(drainQueued());
    clock->advance(299);
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(out->results, 0);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return out->results > 0; }));
    EXPECT_TRUE(waitUntil([&] { return link.isNull(); }));
    EXPECT_EQ(out->results, 1);
    EXPECT_FALSE(out->ok);
    EXPECT_TRUE(out->progress.isEmpty());
}

TEST_F(UploadLinkTest, UnreadableFileFailsBeforeAnyConnection) {
    const FileModel missing{"gone.mp4", dir.filePath("gone.mp4"), 0, "mp4"};
    const FileModel folder{"folder", dir.path(), 0, "folder"};
    for (const FileModel& f : {missing, folder}) {
        SCOPED_TRACE(f.path.toStdString());
        const auto out = run(f);
        EXPECT_EQ(out->results, 1);
        EXPECT_FALSE(out->ok);
        EXPECT_EQ(out->reason, FailReason::fileError);
        EXPECT_TRUE(out->progress.isEmpty());
        EXPECT_FALSE(out->calledInsideSend);
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(UploadLinkTest, ResetMidStreamFails) {
    // Far more than the socket buffers on both sides hold, so the reset meets unsent data.
    const qint64 size = 48LL << 20;
    server.keepData(false);
    server.resetAfter(64 * 1024);
    const auto out = run(file("big.mp4", patternBytes(size)));
    EXPECT_EQ(out->results, 1);
    EXPECT_FALSE(out->ok);
    // The reset shows as the link's error or as the write it breaks.
    EXPECT_TRUE(out->reason == FailReason::noLink || out->reason == FailReason::writeFailed)
        << toString(out->reason).toStdString();
    ASSERT_FALSE(out->progress.isEmpty());
    EXPECT_EQ(out->progress.first(), 10);
    EXPECT_LT(out->progress.last(), 100);
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_TRUE(server.uploads()[0].resetByServer);
}

// Displays that stop taking the file, or go away, in each stage: every upload ends
// with exactly one result, a failure, once no byte has left for the stall time or the
// link has ended.
TEST_F(UploadLinkTest, DisplaysThatStopOrDieEndTheUploadWithOneFailure) {
    struct Case {
        const char* what;
        qint64 size;
        std::function<void(FakeUploadServer&)> fault;
    };
    const Case cases[] = {
        {"never reads", 32LL << 20, [](FakeUploadServer& s) { s.stopReadingAfter(0); }},
        {"freezes after the header", 32LL << 20, [](FakeUploadServer& s) { s.stopReadingAfter(100); }},
        // Small enough to sit whole in the computer's own send buffer: handed over is
        // not taken.
        {"freezes with the rest of a small file unread", 16 * 1024,
         [](FakeUploadServer& s) { s.stopReadingAfter(1000, 1024); }},
        {"slow reader killed at 47 %", 8LL << 20,
         [](FakeUploadServer& s) {
             s.readSlowly(32 * 1024, 1);
             s.dieAfter((8LL << 20) * 47 / 100);
         }},
        {"killed at half while reading fast", 32LL << 20, [](FakeUploadServer& s) { s.dieAfter(16LL << 20); }},
    };
    config.clock = clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeUploadServer peer;
        ASSERT_TRUE(peer.listen());
        config.uploadPort = peer.port();
        peer.keepData(false);
        c.fault(peer);
        QPointer<FileUploadLink> link;
        const auto out = start(file("clip.mp4", patternBytes(c.size, 3)), 241, &link);
        ASSERT_TRUE(driveUntilResult(*out)) << "the upload never ended";
        EXPECT_FALSE(out->ok);
        ASSERT_TRUE(waitUntil([&] { return link.isNull(); }));
        turn();
        EXPECT_EQ(out->results, 1);
        ASSERT_FALSE(out->progress.isEmpty());
        EXPECT_EQ(out->progress.first(), 10);
    }
}

// The stall time-out ends an upload whose display takes nothing more at its time, not a
// millisecond earlier (a coarse timer once ended a 3000 ms stall after 2853 ms).
TEST_F(UploadLinkTest, StallEndsTheUploadAtItsTimeAndNotBefore) {
    config.clock = clock;
    ASSERT_EQ(config.uploadStallMs, 30000);
    config.uploadStallMs = 3000;
    // The display stops reading and keeps the link, and there is no send queue to look
    // at: after the last byte has been handed over nothing moves the stall on.
    config.useSendQueue = false;
    server.stopReadingAfter(100);
    QPointer<FileUploadLink> link;
    const auto out = start(file("clip.mp4", patternBytes(16 * 1024, 4)), 243, &link);
    ASSERT_TRUE(waitUntil([&] { return !out->progress.isEmpty() && out->progress.last() == 100; }));
    ASSERT_TRUE(drainQueued());
    clock->advance(2999);
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(out->results, 0);
    clock->advance(1);
    EXPECT_EQ(out->results, 1);
    EXPECT_FALSE(out->ok);
    EXPECT_TRUE(waitUntil([&] { return link.isNull(); }));
    EXPECT_FALSE(clock->nextDue()) << "no time-out is left";
}

// Success means the display's side has every byte: a reader that takes the file
// slowly is waited for, and the result comes once it has it all.
TEST_F(UploadLinkTest, SuccessWaitsUntilTheDisplayHasEveryByte) {
    const qint64 size = 2LL << 20;
    server.keepData(false);
    server.readSlowly(16 * 1024, 2);
    qint64 readAtSuccess = -1;
    QPointer<FileUploadLink> link;
    auto out = std::make_shared<UploadOutcome>();
    link = FileUploadLink::send(config, file("slow.mp4", patternBytes(size, 5)), 241, nullptr, [&](bool ok, int) {
        ++out->results;
        out->ok = ok;
        readAtSuccess = server.bytesReadOnOpenConnections();
    });
    ASSERT_TRUE(waitUntil([&] { return out->results > 0; }, 60000));
    EXPECT_TRUE(out->ok);
    // All but what the display's own small buffers still held had been read by then.
    EXPECT_GE(readAtSuccess, 1 + 16 + 8 + size - 64 * 1024);
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_TRUE(server.uploads()[0].complete()) << server.uploads()[0].problem.toStdString();
}

// Where the computer cannot see its send queue, the display's close of the link is
// the sign that it has the file; a display that never closes it gives a failure.
TEST_F(UploadLinkTest, WithoutTheSendQueueTheDisplaysCloseEndsTheUpload) {
    config.useSendQueue = false;
    config.clock = clock;
    struct Case {
        const char* what;
        bool displayCloses;
        bool ok;
    };
    for (const Case& c : {Case{"the display closes", true, true}, Case{"the display keeps the link", false, false}}) {
        SCOPED_TRACE(c.what);
        FakeUploadServer peer;
        ASSERT_TRUE(peer.listen());
        config.uploadPort = peer.port();
        peer.closeWhenComplete(c.displayCloses);
        if (!c.displayCloses) peer.stopReadingAfter(100);
        QPointer<FileUploadLink> link;
        const QByteArray bytes = patternBytes(100000, 9);
        const auto out = start(file("a.mp4", bytes), 242, &link);
        ASSERT_TRUE(driveUntilResult(*out));
        EXPECT_EQ(out->ok, c.ok);
        ASSERT_TRUE(waitUntil([&] { return link.isNull(); }));
        EXPECT_EQ(out->results, 1);
        if (c.ok) {
            ASSERT_TRUE(waitUntil([&] { return peer.uploads().size() == 1; }));
            EXPECT_TRUE(peer.uploads()[0].data == bytes);
        }
    }
}

TEST_F(UploadLinkTest, SlowReaderGetsEveryByteWithOneHandOverWaitingAtMost) {
    // More than the system buffers hold, so the link has to wait for the reader.
    const qint64 size = (8LL << 20) + 123;
    const QByteArray bytes = patternBytes(size, 7);
    server.readSlowly(32 * 1024, 1);
    QPointer<FileUploadLink> link;
    const auto out = start(file("slow.mp4", bytes), 242, &link);
    qint64 largest = 0;
    ASSERT_TRUE(waitUntil([&] {
        if (link) largest = std::max(largest, link->largestPendingWrite());
        return out->results > 0;
    }, 120000));
    ASSERT_TRUE(out->ok);
    ASSERT_TRUE(waitForUploads(1));
    const ReceivedUpload& got = server.uploads()[0];
    EXPECT_TRUE(got.complete()) << got.problem.toStdString();
    EXPECT_TRUE(got.data == bytes);
    EXPECT_GT(got.arrivals.size(), 100);
    // One progress value per piece, rising to 100.
    const qint64 pieces = (size + 4095) / 4096;
    EXPECT_EQ(out->progress.size(), pieces + 1);
    EXPECT_TRUE(std::is_sorted(out->progress.begin() + 1, out->progress.end()));
    EXPECT_EQ(out->progress.last(), 100);
    // The reader held the link back, and still no more than one 64 KiB hand-over waited in it.
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, 64 * 1024);
    // The link deletes itself once done.
    EXPECT_TRUE(waitUntil([&] { return link.isNull(); }));
}

TEST_F(UploadLinkTest, UploadsStartedFromTheResultCallbackRunOneAfterAnother) {
    // The media upload flow starts the next file from the result of the one before.
    QList<FileModel> queue;
    for (int i = 0; i < 3; ++i) queue.append(file(QString("m%1.mp4").arg(i), patternBytes(6000 + i, i)));
    QList<bool> results;
    std::function<void(int)> next = [&](int i) {
        if (i >= queue.size()) return;
        FileUploadLink::send(config, queue[i], 241, nullptr, [&, i](bool ok, int) {
            results.append(ok);
            next(i + 1);
        });
    };
    next(0);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }, 30000));
    EXPECT_EQ(results, (QList<bool>{true, true, true}));
    ASSERT_TRUE(waitForUploads(3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(server.uploads()[i].complete());
        EXPECT_EQ(server.uploads()[i].name, QString("m%1.mp4").arg(i));
    }
}

TEST_F(UploadLinkTest, TwoUploadsAtOnceUseTheirOwnConnections) {
    const QByteArray a = patternBytes(70000, 1), b = patternBytes(50000, 2);
    const auto first = start(file("a.mp4", a), 1);
    const auto second = start(file("b.mp4", b), 2);
    ASSERT_TRUE(waitUntil([&] { return first->results && second->results; }, 30000));
    EXPECT_TRUE(first->ok);
    EXPECT_TRUE(second->ok);
    for (int t : first->tags) EXPECT_EQ(t, 1);
    for (int t : second->tags) EXPECT_EQ(t, 2);
    ASSERT_TRUE(waitForUploads(2));
    EXPECT_EQ(server.connectionCount(), 2);
    for (const ReceivedUpload& got : server.uploads()) {
        EXPECT_TRUE(got.complete());
        EXPECT_EQ(got.data, got.name == "a.mp4" ? a : b);
    }
}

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
#include <algorithm>
#include <functional>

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
        // The server has to listen first, because its port is read for the config two lines
        // further down.
        ASSERT_TRUE(server.listen());
        config.address = "127.0.0.1";
        config.uploadPort = server.port();
    }

    FileModel file(const QString& name, const QByteArray& bytes) {
        // The name on disk differs from the name in the model, so a test that sees clip.mp4 arrive
        // knows it came from the model and not from the path. The counter keeps files with the
        // same model name apart.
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
        // A QPointer turns null when its object is destroyed, which is how the end of the link is
        // observed.
        QPointer<FileUploadLink> link;
        auto out = start(f, tag, &link);
        EXPECT_TRUE(waitUntil([&] { return out->results > 0; }, 30000));
        EXPECT_TRUE(waitUntil([&] { return link.isNull(); }));
        // One more turn of the event loop lets a late callback arrive before the outcome is
        // judged.
        turn();
        return out;
    }

    // Runs until the upload has its result, moving the hand clock on to the next
    // time-out whenever nothing is left queued on the event loop.
    bool driveUntilResult(const UploadOutcome& out) {
        return driveClock(*clock, [&] { return out.results > 0; }, [] { return true; });
    }

    // Runs until the upload against `peer` (a slow reader on the hand clock) has its
    // result, moving the hand clock on whenever the link has seen all the peer holds;
    // `onTurn` runs on each look.
    bool driveAgainst(FakeUploadServer& peer, const UploadOutcome& out, const QPointer<FileUploadLink>& link,
                      const std::function<void()>& onTurn = [] {}) {
        return driveClock(*clock, [&] {
            onTurn();
            return out.results > 0;
        }, [&] {
            return !out.progress.isEmpty() && (link.isNull() || link->taken() == held(peer));
        }, 120000);
    }

    // The upload fails with a time-out `ms` of the hand clock from now, not a
    // millisecond earlier.
    void expectTimeOutIn(const UploadOutcome& out, int ms) {
        ASSERT_TRUE(drainQueued());
        clock->advance(ms - 1);
        ASSERT_TRUE(drainQueued());
        EXPECT_EQ(out.results, 0);
        clock->advance(1);
        EXPECT_EQ(out.results, 1);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.reason, FailReason::timeout);
    }

    // A peer of one case's own, listening, with the link's config pointing at it.
    std::unique_ptr<FakeUploadServer> newPeer(bool keepData = false) {
        auto peer = std::make_unique<FakeUploadServer>();
        EXPECT_TRUE(peer->listen());
        config.uploadPort = peer->port();
        peer->keepData(keepData);
        return peer;
    }

    // The sender's result and the server's record of the upload are separate events, so tests wait
    // for the record before they index into uploads().
    bool waitForUploads(int count) {
        return waitUntil([&] { return server.uploads().size() >= count; }, 30000);
    }

    // What `peer` holds of the file: read, buffered and queued while the connection is
    // open, read once it has ended.
    static qint64 held(const FakeUploadServer& peer) {
        qint64 bytes = peer.bytesHeldOnOpenConnections();
        for (const ReceivedUpload& u : peer.uploads()) bytes += u.totalBytes;
        return bytes;
    }

    static qint64 headerLength(const QString& name, qint64 size) {
        return TransferFrames::uploadHeader(name, size).size();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QTemporaryDir dir;
    FakeUploadServer server;
    TransferConfig config;
    int files = 0;
};

// Progress starts at 0 once connected, only rises, and ends at 100; the pieces that
// go out (4 MiB, the header with the first) join up byte for byte.
TEST_F(UploadLinkTest, SizesArriveByteExactWithTheirProgress) {
    const qint64 firstPiece = TransferFrames::uploadPieceSize - headerLength("clip.mp4", 0);
    const qint64 sizes[] = {0, 10, 4095, 4096, 10000, firstPiece - 1, firstPiece, firstPiece + 1, (9LL << 20) + 7};
    int index = 0;
    for (const qint64 size : sizes) {
        SCOPED_TRACE(size);
        const QByteArray bytes = patternBytes(size, quint32(size));
        const auto out = run(file("clip.mp4", bytes), 241);
        EXPECT_EQ(out->results, 1);
        EXPECT_TRUE(out->ok);
        ASSERT_GE(out->progress.size(), 2);
        EXPECT_EQ(out->progress.first(), 0);
        EXPECT_EQ(out->progress.last(), 100);
        EXPECT_TRUE(std::adjacent_find(out->progress.begin(), out->progress.end(), std::greater_equal<int>()) ==
                    out->progress.end())
            << "each value above the one before";
        EXPECT_FALSE(out->calledInsideSend);
        for (int t : out->tags) EXPECT_EQ(t, 241);

        ASSERT_TRUE(waitForUploads(index + 1));
        const ReceivedUpload& got = server.uploads()[index++];
        EXPECT_TRUE(got.complete()) << got.problem.toStdString();
        EXPECT_EQ(got.name, "clip.mp4");
        EXPECT_EQ(got.declaredNameLength, 8u);
        EXPECT_EQ(got.declaredTotal, quint64(16 + 8 + size));
        EXPECT_TRUE(got.data == bytes);
    }
}

TEST_F(UploadLinkTest, TheTenByteFileIsTheThirtyTwoByteMessage) {
    const auto out = run(file("a.mp4", "0123456789"), 240);
    ASSERT_TRUE(out->ok);
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_EQ(server.uploads()[0].raw.toHex(' '),
              QByteArray("01 00 00 00 00 00 00 00 1f 00 00 00 00 00 00 00 05 61 2e 6d 70 34 "
                         "30 31 32 33 34 35 36 37 38 39"));
    // Two progress calls, 10 and 100, and the result each carry the tag.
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
    // The name has 10 UTF-16 units but 19 UTF-8 bytes, so a length taken from the QString would be
    // caught here.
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
    EXPECT_EQ(out->progress.first(), 0);
    EXPECT_LT(out->progress.last(), 100);
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_TRUE(server.uploads()[0].resetByServer);
}

// A display that reads a few bytes and then resets the link has not read the file,
// even when the whole file fitted in its buffers and was acknowledged: a failure for
// every size, from below the socket buffers to far above them. The hand clock stands
// still, so no time-out can end these uploads: only the reset does.
TEST_F(UploadLinkTest, DisplaysThatReadAFewBytesAndResetFailForEverySize) {
    const qint64 sizes[] = {200, 4096, 17000, 60000, 200000, 8LL << 20};
    const qint64 reads[] = {0, 17, 100};
    config.clock = clock;
    for (const qint64 size : sizes) {
        for (const qint64 read : reads) {
            SCOPED_TRACE(QString("%1 bytes, reset after %2").arg(size).arg(read).toStdString());
            const auto peer = newPeer();
            peer->resetAfter(read);
            QPointer<FileUploadLink> link;
            const auto out = start(file("clip.mp4", patternBytes(size, 11)), 241, &link);
            ASSERT_TRUE(waitUntil([&] { return out->results > 0; }, 20000)) << "the reset went unseen";
            EXPECT_FALSE(out->ok);
            EXPECT_TRUE(out->reason == FailReason::noLink || out->reason == FailReason::writeFailed)
                << toString(out->reason).toStdString();
            ASSERT_TRUE(waitUntil([&] { return link.isNull() && peer->uploads().size() == 1; }));
            turn();
            EXPECT_EQ(out->results, 1);
            EXPECT_TRUE(peer->uploads()[0].resetByServer);
            EXPECT_EQ(peer->uploads()[0].totalBytes, read);
        }
    }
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
        const auto peer = newPeer();
        c.fault(*peer);
        QPointer<FileUploadLink> link;
        const auto out = start(file("clip.mp4", patternBytes(c.size, 3)), 241, &link);
        ASSERT_TRUE(driveUntilResult(*out)) << "the upload never ended";
        EXPECT_FALSE(out->ok);
        ASSERT_TRUE(waitUntil([&] { return link.isNull(); }));
        turn();
        EXPECT_EQ(out->results, 1);
        ASSERT_FALSE(out->progress.isEmpty());
        EXPECT_EQ(out->progress.first(), 0);
    }
}

// The stall time-out ends an upload whose display takes nothing more at its time after
// the last byte it took, not a millisecond earlier (a coarse timer once ended a 3000 ms
// stall after 2853 ms), in every stage: while sending, with the rest of a small file in
// the computer's send queue, and without a send queue to look at.
TEST_F(UploadLinkTest, ADisplayThatTakesNothingFailsAtTheStallTime) {
    struct Case {
        const char* what;
        qint64 size;
        bool useSendQueue;
        std::function<void(FakeUploadServer&)> fault;
    };
    const Case cases[] = {
        {"never reads", 32LL << 20, true, [](FakeUploadServer& s) { s.stopReadingAfter(0); }},
        {"freezes after the header", 32LL << 20, true, [](FakeUploadServer& s) { s.stopReadingAfter(100); }},
        {"freezes with the rest of a small file unread", 16 * 1024, true,
         [](FakeUploadServer& s) { s.stopReadingAfter(1000, 1024); }},
        {"freezes, and no send queue to look at", 16 * 1024, false,
         [](FakeUploadServer& s) { s.stopReadingAfter(100); }},
    };
    config.clock = clock;
    ASSERT_EQ(config.uploadStallMs, 30000);
    config.uploadStallMs = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto peer = newPeer();
        config.useSendQueue = c.useSendQueue;
        c.fault(*peer);
        QPointer<FileUploadLink> link;
        const qint64 message = headerLength("clip.mp4", c.size) + c.size;
        const auto out = start(file("clip.mp4", patternBytes(c.size, 4)), 243, &link);
        // Until the link has seen the last byte the display takes (with no send queue:
        // the last one the system takes).
        ASSERT_TRUE(waitUntil([&] {
            return link && !out->progress.isEmpty() &&
                   (c.useSendQueue ? link->taken() > 0 && link->taken() == held(*peer) : link->taken() == message);
        }));
        expectTimeOutIn(*out, 3000);
        if (c.useSendQueue) {
            EXPECT_LT(out->progress.last(), 100) << "the display took part of the file";
        }
        EXPECT_TRUE(waitUntil([&] { return link.isNull(); }));
        EXPECT_FALSE(clock->nextDue()) << "no time-out is left";
    }
}

// Progress is what the display has taken, never what merely left for it: at every
// value the display already holds that share of the file, however slowly it reads
// and whether or not the file fits in the system's buffers.
TEST_F(UploadLinkTest, ProgressNeverPassesWhatTheDisplayHolds) {
    struct Case {
        qint64 size;
        qint64 bytesPerTick;
    };
    const Case cases[] = {{60000, 4096}, {3LL << 20, 64 * 1024}, {12LL << 20, 256 * 1024}};
    config.clock = clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const auto peer = newPeer();
        peer->readSlowly(c.bytesPerTick, 10, clock);
        struct Seen {
            int percent;
            qint64 held;
        };
        QList<Seen> seen;
        auto out = std::make_shared<UploadOutcome>();
        const QPointer<FileUploadLink> link = FileUploadLink::send(
            config, file("clip.mp4", patternBytes(c.size, 6)), 241,
            [&](int percent, int) {
                seen.append({percent, held(*peer)});
                out->progress.append(percent);
            },
            [&](bool ok, int) {
                ++out->results;
                out->ok = ok;
            });
        ASSERT_TRUE(driveAgainst(*peer, *out, link));
        EXPECT_TRUE(out->ok);
        const qint64 header = headerLength("clip.mp4", c.size);
        for (const Seen& s : seen)
            EXPECT_LE(s.percent, TransferFrames::uploadProgress(s.held, header, c.size)) << "held " << s.held;
        ASSERT_GE(seen.size(), 3);
        EXPECT_EQ(seen.first().percent, 0);
        EXPECT_EQ(seen.last().percent, 100);
        ASSERT_TRUE(waitUntil([&] { return peer->uploads().size() == 1; }));
        EXPECT_TRUE(peer->uploads()[0].complete()) << peer->uploads()[0].problem.toStdString();
    }
}

// A display that reads slowly but steadily gets the whole file, however long that
// takes: the stall counts what it takes, not what the system takes from the link (a
// full send buffer takes nothing for seconds while the display reads on). The file is
// far larger than the system's buffers, so the link waits for the reader all the way,
// with no more than one piece in the socket's own buffer.
TEST_F(UploadLinkTest, ASlowSteadyDisplayGetsTheWholeFile) {
    const qint64 size = (8LL << 20) + 123;
    const QByteArray bytes = patternBytes(size, 7);
    config.clock = clock;
    config.uploadStallMs = 1000;
    server.readSlowly(32 * 1024, 100, clock);  // 320 KiB per second of the hand clock
    const qint64 startedAt = clock->nowMs();
    QPointer<FileUploadLink> link;
    const auto out = start(file("slow.mp4", bytes), 242, &link);
    qint64 largest = 0;
    ASSERT_TRUE(driveAgainst(server, *out, link, [&] {
        if (link) largest = std::max(largest, link->largestPendingWrite());
    }));
    EXPECT_TRUE(out->ok) << toString(out->reason).toStdString();
    EXPECT_GT(clock->nowMs() - startedAt, 20 * config.uploadStallMs) << "the upload outlasted the stall many times";
    ASSERT_TRUE(waitForUploads(1));
    const ReceivedUpload& got = server.uploads()[0];
    EXPECT_TRUE(got.complete()) << got.problem.toStdString();
    EXPECT_TRUE(got.data == bytes);
    EXPECT_GT(got.arrivals.size(), 100);
    EXPECT_EQ(out->progress.last(), 100);
    // The reader held the link back, and still no more than one piece waited in it.
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, TransferFrames::uploadPieceSize);
    EXPECT_TRUE(waitUntil([&] { return link.isNull(); }));
}

// Success needs the display to have read the whole message, which it shows by closing
// the link in order once the link has ended its half; a display that keeps the link
// fails the upload once the close wait is over (with no send queue to look at: the
// stall time).
TEST_F(UploadLinkTest, TheDisplaysCloseEndsTheUpload) {
    struct Case {
        const char* what;
        bool useSendQueue;
        std::function<void(FakeUploadServer&)> behaviour;
        bool ok;
    };
    const Case cases[] = {
        {"closes once it has read the declared length", true, [](FakeUploadServer&) {}, true},
        {"closes after the computer's end", true, [](FakeUploadServer& s) { s.closeWhenComplete(false); }, true},
        {"keeps the link", true, [](FakeUploadServer& s) { s.keepLinkWhenComplete(true); }, false},
        {"closes, no send queue to look at", false, [](FakeUploadServer&) {}, true},
        {"keeps the link, no send queue to look at", false,
         [](FakeUploadServer& s) { s.keepLinkWhenComplete(true); }, false},
    };
    config.clock = clock;
    config.uploadStallMs = 5000;
    ASSERT_EQ(config.uploadCloseWaitMs, 3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto peer = newPeer(true);
        config.useSendQueue = c.useSendQueue;
        c.behaviour(*peer);
        QPointer<FileUploadLink> link;
        const QByteArray bytes = patternBytes(100000, 9);
        const auto out = start(file("a.mp4", bytes), 242, &link);
        ASSERT_TRUE(waitUntil([&] { return peer->uploads().size() == 1 && !out->progress.isEmpty() &&
                                           out->progress.last() == 100; }));
        EXPECT_TRUE(peer->uploads()[0].data == bytes);
        if (c.ok) {
            // The hand clock stands still: the display's close alone ends the upload.
            ASSERT_TRUE(waitUntil([&] { return out->results > 0; }));
            EXPECT_TRUE(out->ok) << toString(out->reason).toStdString();
        } else {
            expectTimeOutIn(*out, c.useSendQueue ? config.uploadCloseWaitMs : config.uploadStallMs);
        }
        ASSERT_TRUE(waitUntil([&] { return link.isNull(); }));
        turn();
        EXPECT_EQ(out->results, 1);
    }
}

TEST_F(UploadLinkTest, UploadsStartedFromTheResultCallbackRunOneAfterAnother) {
    // The media upload flow starts the next file from the result of the one before.
    QList<FileModel> queue;
    for (int i = 0; i < 3; ++i) queue.append(file(QString("m%1.mp4").arg(i), patternBytes(6000 + i, i)));
    QList<bool> results;
    // The function refers to itself by reference, so it has to stay alive until the last result is
    // in, which the wait below ensures. Only i is copied into the callback, since the parameter is
    // gone by the time the result arrives.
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
        // Arrival order has to match queue order, as each upload starts only after the one before
        // has reported.
        EXPECT_EQ(server.uploads()[i].name, QString("m%1.mp4").arg(i));
    }
}

TEST_F(UploadLinkTest, TwoUploadsAtOnceUseTheirOwnConnections) {
    const QByteArray a = patternBytes(70000, 1), b = patternBytes(50000, 2);
    const auto first = start(file("a.mp4", a), 1);
    const auto second = start(file("b.mp4", b), 2);
    // Both uploads are in flight during this wait, so tags or data mixed up between the links
    // would show in the checks that follow.
    ASSERT_TRUE(waitUntil([&] { return first->results && second->results; }, 30000));
    EXPECT_TRUE(first->ok);
    EXPECT_TRUE(second->ok);
    for (int t : first->tags) EXPECT_EQ(t, 1);
    for (int t : second->tags) EXPECT_EQ(t, 2);
    ASSERT_TRUE(waitForUploads(2));
    EXPECT_EQ(server.connectionCount(), 2);
    for (const ReceivedUpload& got : server.uploads()) {
        EXPECT_TRUE(got.complete());
        // Two parallel uploads may finish in either order, so the expected content is picked by
        // name and not by position.
        EXPECT_EQ(got.data, got.name == "a.mp4" ? a : b);
    }
}

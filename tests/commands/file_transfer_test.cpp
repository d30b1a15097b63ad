// Upload and download through the screens' operations, against the fake peers of the
// display's file links: the registered object's address and the ports and waits of
// its link configuration are what the links use.
#include "commands_test_support.h"

#include "config/global_config.h"
#include "fake_download_server.h"
#include "fake_upload_server.h"
#include "../transfer/transfer_test_util.h"

#include <QTemporaryDir>

using namespace commands_test;
using testing_support::waitUntil;

namespace {

// What the callbacks of one sendFile reported. Both callbacks append to tags, so an upload that
// fails before any progress leaves exactly one tag.
struct Upload {
    QList<int> progress;
    QList<int> tags;
    QList<bool> results;
};

// Pairs start with the file index the callback named. An index of -1 in finishes belongs to no
// single file: it is the answer when no link came up.
struct Download {
    QList<std::pair<int, bool>> finishes;
    QList<std::pair<int, int>> progress;
};

DownloadScript chunked(int size, int gapMs) {
    DownloadScript script;
    script.chunkSize = size;
    script.gapMs = gapMs;
    return script;
}

class FileTransfers : public OperationsFixture {
protected:
    // Puts both fake servers on the display's address and writes their ports into config. Ports
    // are read only after listen has succeeded, and a test that needs another port changes config
    // before it makes its device. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        OperationsFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(uploads.listen(QHostAddress(display->host())));
        ASSERT_TRUE(downloads.listen(QHostAddress(display->host())));
        config.setPort(display->host(), DeviceLinkKind::upload, uploads.port());
        config.setPort(display->host(), DeviceLinkKind::download, downloads.port());
        config.downloadSilenceMs = 200;
    }

    // Writes the bytes under a numbered path such as f1, while the model carries the given name. A
    // test that finds that name at the receiver thus knows it came from the model and not from the
    // path.
    FileModel file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(++files));
        EXPECT_TRUE(transfer_testing::writeFile(path, bytes));
        return FileModel{name, path, qint64(bytes.size()), FileModel::extensionOf(name)};
    }

    // Sends one file and returns once a result is in, or after 30 seconds with a failed
    // expectation. Both callbacks share ownership of the record, so one that comes after such a
    // time-out still has somewhere to write.
    std::shared_ptr<Upload> send(const FileModel& f, int tag, const Device& device) {
        auto out = std::make_shared<Upload>();
        model.sendFile(
            f, tag, device,
            [out](int percent, int t) {
                out->progress.append(percent);
                out->tags.append(t);
            },
            [out](bool ok, int t) {
                out->results.append(ok);
                out->tags.append(t);
            });
        EXPECT_TRUE(waitUntil([&] { return !out->results.isEmpty(); }, 30000));
        return out;
    }

    // Asks for the files and waits for at least `answers` finish calls. That number is separate
    // from the count of indexes because a link that fails answers once for the whole request.
    std::shared_ptr<Download> fetch(const QList<int>& indexes, const Device& device, int answers) {
        auto out = std::make_shared<Download>();
        model.downloadFile(
            indexes, device, [out](int index, bool ok) { out->finishes.append({index, ok}); },
            [out](int index, int percent) { out->progress.append({index, percent}); });
        EXPECT_TRUE(waitUntil([&] { return out->finishes.size() >= answers; }, 30000));
        // Once the link has closed nothing more can be reported.
        if (downloads.connectionCount() > 0) {
            EXPECT_TRUE(waitUntil([&] { return downloads.closedByClient(); }));
        }
        // Callbacks already queued run now, so a surplus finish or progress shows up in the lists
        // the tests compare.
        testing_support::turn();
        return out;
    }

    QTemporaryDir dir;
    FakeUploadServer uploads;
    FakeDownloadServer downloads;
    int files = 0;
};

TEST_F(FileTransfers, SendFileArrivesByteExactWithProgressAndTag) {
    struct Case {
        qint64 size;
        int tag;
    };
    const Case cases[] = {{0, CommonModel::playListFile}, {10, CommonModel::mediaFile},
                          {10000, CommonModel::updateFile}};
    const Device device = makeDevice();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes = transfer_testing::patternBytes(c.size, quint32(c.size + 3));
        const QString name = QString::fromUtf8("节目 %1.mp4").arg(c.size);
        const auto out = send(file(name, bytes), c.tag, device);
        EXPECT_EQ(out->results, QList<bool>{true});
        // What the display has taken: nothing once connected, all of it at the end.
        ASSERT_GE(out->progress.size(), 2);
        EXPECT_EQ(out->progress.first(), 0);
        EXPECT_EQ(out->progress.last(), 100);
        for (int t : out->tags) EXPECT_EQ(t, c.tag);
        ASSERT_TRUE(waitUntil([&] { return uploads.uploads().size() > index; }));
        const ReceivedUpload& got = uploads.uploads()[index++];
        EXPECT_TRUE(got.complete()) << got.problem.toStdString();
        EXPECT_EQ(got.name, name);
        EXPECT_EQ(got.declaredNameLength, quint64(name.toUtf8().size()));
        EXPECT_TRUE(got.data == bytes);
    }
    // The file links need no command link.
    EXPECT_EQ(display->connectionCount(), 0);
}

TEST_F(FileTransfers, SendFileGoesToTheRegisteredAddress) {
    const Device registered = makeDevice();
    DeviceManager::instance().getDevice(registered);
    // This object has another address and a default link configuration, so the upload can reach
    // the fake server only through what the registered device holds.
    const Device stale = std::make_shared<HoloDevice>("127.0.0.9", false, kName, false, DeviceLinkConfig());
    const auto out = send(file("a.mp4", "0123456789"), CommonModel::mediaFile, stale);
    EXPECT_EQ(out->results, QList<bool>{true});
    ASSERT_TRUE(waitUntil([&] { return uploads.uploads().size() == 1; }));
    // Compares the raw message, not its parsed fields, so an extra, missing or reordered byte
    // fails.
    EXPECT_EQ(uploads.uploads()[0].raw.toHex(' '),
              QByteArray("01 00 00 00 00 00 00 00 1f 00 00 00 00 00 00 00 05 61 2e 6d 70 34 "
                         "30 31 32 33 34 35 36 37 38 39"));
}

TEST_F(FileTransfers, AHotSpotDisplaysFilesGoWhereItsCommandLinkGoes) {
    // Created with another address, as a record may carry; the hot spot decides.
    const Device device = std::make_shared<HoloDevice>("127.0.0.9", false, kName, false, config);
    const auto out = send(file("a.mp4", "0123456789"), CommonModel::mediaFile, device);
    EXPECT_EQ(out->results, QList<bool>{true});
    ASSERT_TRUE(waitUntil([&] { return uploads.uploads().size() == 1; }));
    EXPECT_TRUE(uploads.uploads()[0].complete());
    downloads.setItem(0, FakeDownloadServer::message("b.mp4", "01234"));
    const auto got = fetch({0}, device, 1);
    EXPECT_EQ(got->finishes, (QList<std::pair<int, bool>>{{0, true}}));
}

TEST_F(FileTransfers, SendFileToARefusingDisplayFails) {
    uploads.refuse();
    const auto out = send(file("a.mp4", "data"), CommonModel::playListFile, makeDevice());
    EXPECT_EQ(out->results, QList<bool>{false});
    EXPECT_TRUE(out->progress.isEmpty());
    // No progress was reported, so this single tag comes from the result callback.
    EXPECT_EQ(out->tags, QList<int>{CommonModel::playListFile});
}

TEST_F(FileTransfers, DownloadFileSavesIntoTheAudioSyncFolder) {
    const QByteArray first = transfer_testing::patternBytes(70000, 1);
    const QByteArray second = transfer_testing::patternBytes(5, 2);
    // Pieces of 8192 bytes split the 70000 bytes of content into at least nine sends, which makes
    // the client put the first file together from many reads.
    downloads.setItem(2, FakeDownloadServer::message(QString::fromUtf8("视频.mp4").toUtf8(), first),
                      chunked(8192, 5));
    downloads.setItem(5, FakeDownloadServer::message("b.mp4", second));
    const auto out = fetch({2, 5}, makeDevice(), 2);
    EXPECT_EQ(out->finishes, (QList<std::pair<int, bool>>{{2, true}, {5, true}}));
    ASSERT_FALSE(out->progress.isEmpty());
    EXPECT_EQ(out->progress.last(), (std::pair<int, int>{5, 100}));
    EXPECT_TRUE(out->progress.contains(std::pair<int, int>{2, 100}));
    EXPECT_TRUE(transfer_testing::readFile(GlobalConfig::audioSyncPath + QString::fromUtf8("/视频.mp4")) == first);
    EXPECT_TRUE(transfer_testing::readFile(GlobalConfig::audioSyncPath + "/b.mp4") == second);
    // The request, then one ask for the next file after the silence of the link's config.
    EXPECT_EQ(downloads.requestBytes().toHex(' '), QByteArray("02 02 05 02"));
    const auto log = downloads.requestLog();
    ASSERT_EQ(log.size(), 4);
    const QList<qint64> sent = downloads.finishedSendingAt();
    ASSERT_FALSE(sent.isEmpty());
    // The fourth request byte is the ask for the next file. It must follow the end of the first
    // file by about the 200 ms set in SetUp; 190 leaves 10 ms for timer and clock rounding.
    EXPECT_GE(log[3].atMs - sent[0], 190);
    EXPECT_EQ(display->connectionCount(), 0);
}

TEST_F(FileTransfers, DownloadWithoutALinkFinishesMinusOne) {
    // Replaces the port from SetUp before the device is made. Nothing connects to the fake server
    // then, so fetch skips its wait for the link to close.
    config.setPort(display->host(), DeviceLinkKind::download, testing_support::closedPort(display->host()));
    const auto out = fetch({1, 2}, makeDevice(), 1);
    // Two files were asked for, yet one answer covers the request.
    EXPECT_EQ(out->finishes, (QList<std::pair<int, bool>>{{-1, false}}));
}

}  // namespace

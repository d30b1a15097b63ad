#pragma once
// Union actions that send files: fake displays on 127.0.0.N, each with its upload
// link, which take an uploaded video into their play list and an uploaded play-list
// file as their current list, as displays do.
#include "fake_upload_server.h"
#include "support/manual_delays.h"
#include "tasks/display_step_report.h"
#include "union_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace union_test {

// What one display's row was told, in order.
struct RowLog {
    QList<int> progress;
    QList<bool> results;

    DisplayStepReport report() {
        return {[this](int p) { progress.append(p); }, [this](bool ok) { results.append(ok); }};
    }
    bool ended() const { return !results.isEmpty(); }
    std::optional<int> lastProgress() const {
        if (progress.isEmpty()) return std::nullopt;
        return progress.last();
    }
};

// A fake display and its upload peer.
struct UploadingDisplay {
    LoopDisplay* display = nullptr;
    std::unique_ptr<FakeUploadServer> upload;
    bool listsUploadedVideos = true;          // an uploaded video joins the current list
    std::function<void(const ReceivedUpload&)> onUpload;  // after the display took it
    QList<QByteArray> playListFiles;           // play-list files received, as sent

    fake::FakeDisplay& fake() const { return *display->display; }
    QString name() const { return display->name(); }
    QStringList& playList() const { return fake().state().playList; }
    int uploads() const { return int(upload->uploads().size()); }
    int frames(quint8 code) const { return int(fake().framesWithCode(code).size()); }
};

class UnionActionFixture : public UnionFixture {
protected:
    void SetUp() override {
        UnionFixture::SetUp();
        ASSERT_TRUE(files.isValid());
    }
    void TearDown() override {
        uploading.clear();
        UnionFixture::TearDown();
    }

    UploadingDisplay& addUploadingDisplay(const QString& name, const QString& address) {
        auto d = std::make_unique<UploadingDisplay>();
        d->display = &addDisplay(name, address);
        d->upload = std::make_unique<FakeUploadServer>();
        EXPECT_TRUE(d->upload->listen(QHostAddress(address), 0));
        link.setPort(address, DeviceLinkKind::upload, d->upload->port());
        DeviceLinkConfig::setCurrent(link);
        UploadingDisplay* raw = d.get();
        QObject::connect(d->upload.get(), &FakeUploadServer::uploadEnded, d->upload.get(), [raw](int index) {
            const ReceivedUpload& up = raw->upload->uploads().at(index);
            if (!up.complete()) return;
            if (up.name.endsWith(".mp4")) {
                if (raw->listsUploadedVideos) raw->playList().append(up.name + "," + QString::number(up.dataBytes) + ",1");
            } else {
                raw->playListFiles.append(up.data);
                QStringList lines = QString::fromUtf8(up.data).split(QRegularExpression("\r?\n"));
                if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
                raw->playList() = lines;
            }
            if (raw->onUpload) raw->onUpload(up);
        });
        uploading.push_back(std::move(d));
        return *uploading.back();
    }

    // A file of `bytes` bytes in the test's own folder.
    FileModel fileOf(const QString& name, int bytes = 20000) {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'v'));
        f.close();
        return FileModel{name, f.fileName(), bytes, FileModel::extensionOf(name)};
    }

    static std::shared_ptr<HoloDevice> deviceOf(const UploadingDisplay& d) {
        return std::make_shared<HoloDevice>(d.fake().host(), true, d.name());
    }

    // Waits until every row has ended, moving the deliberate delays on as they come.
    bool waitForRows(const std::vector<RowLog*>& rows, int ms = 20000) {
        return waitUntil([&] {
            if (!delays.pending().isEmpty()) delays.advance(delays.pending().first());
            return std::all_of(rows.begin(), rows.end(), [](const RowLog* r) { return r->ended(); });
        }, ms);
    }

    ManualDelays delays;
    QTemporaryDir files;
    std::vector<std::unique_ptr<UploadingDisplay>> uploading;
};

}  // namespace union_test

/*
 * Puts the correction picture up on one display and takes it down again. Putting up is a chain of
 * requests: read the list, upload the video, read the list again, read its name, send the changed
 * list, play the picture. Each answer starts the next stage, and the first failure or a cancel
 * ends the chain with a false result. Taking down leaves the work to PlayListDelete and supplies
 * only the choice of item.
 */
#include "pages/union/screen_correction.h"

#include "common/translation/string_extension.h"
#include "common/utils/delay_scheduler.h"
#include "config/global_config.h"
#include "device/holo_device.h"
#include "mvvm/common_model.h"
#include "pages/playList/play_list_file.h"
#include "utils/toast_util.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWidget>

namespace ScreenCorrection {

namespace {

using Device = std::shared_ptr<HoloDevice>;

// The steps of putting the picture up on one display, each started by the answer
// to the one before.
class PutUp : public std::enable_shared_from_this<PutUp> {
public:
    PutUp(Model model, FileModel video, Device device, DisplayStepReport report)
        : _model(std::move(model)), _video(std::move(video)), _device(std::move(device)), _report(std::move(report)) {}

    // checkFileIsExist: a display that lists the picture already gets nothing.
    void start() {
        if (stopped()) return;
        // putUp drops its own pointer as soon as this method returns. The copy held by each
        // pending callback is what keeps the object alive until the next answer.
        auto self = shared_from_this();
        _model->readDevicePlayList(
            [self](const ResponseModel<QList<PlayListItem>>& r) {
                if (!r.isSuccess() || !r.data) return self->fail();
                self->_report.progress(0);
                // A picture already listed ends the attempt as a failure with a message, before
                // anything is uploaded.
                if (indexOfPicture(*r.data) >= 0) {
                    ToastUtil::showPcToast(GlobalConfig::rootContext, StringExtension::tr("fileNameRepeat"), false);
                    return self->fail();
                }
                self->sendVideo();
            },
            _device);
    }

private:
    void fail() const { _report.result(false); }
    // Each stage starts only while the run goes on.
    bool stopped() const {
        // The failure is reported here, so a stage that finds itself stopped just returns;
        // reporting again would notify the row twice.
        if (_report.cancelled()) fail();
        return _report.cancelled();
    }

    void sendVideo() {
        if (stopped()) return;
        auto self = shared_from_this();
        _model->sendFile(
            _video, CommonModel::mediaFile, _device,
            [self](int percent, int) { self->_report.progress(videoUploadProgress(percent)); },
            [self](bool ok, int) {
                if (!ok) return self->fail();
                // The captured pointer carries the object through the pause, and readListAgain
                // looks for a cancel made in the meantime.
                DelayScheduler::after(pauseAfterUploadMs, QCoreApplication::instance(), [self] { self->readListAgain(); });
            },
            _report.cancel);
    }

    void readListAgain() {
        if (stopped()) return;
        auto self = shared_from_this();
        _model->readDevicePlayList(
            [self](const ResponseModel<QList<PlayListItem>>& r) {
                if (!r.isSuccess() || !r.data) return self->fail();
                self->_report.progress(75);
                // This second list contains the uploaded video, which the first could not. The
                // copy is kept because it is edited, sent back and played from by index.
                self->_list = *r.data;
                self->_index = indexOfPicture(self->_list);
                if (self->_index < 0) return self->fail();
                // This changes only the local copy; the display learns of it when sendList uploads
                // the list.
                self->_list[self->_index].playTimes = playTimes;
                self->readListName();
            },
            _device);
    }

    void readListName() {
        if (stopped()) return;
        auto self = shared_from_this();
        _model->readCurrentPlayListName(
            [self](const ResponseModel<QString>& r) {
                if (!r.isSuccess()) return self->fail();
                self->_report.progress(90);
                // A missing name and an empty one both fail, because the name becomes the file
                // name of the list to send.
                const QString name = r.data.value_or(QString());
                if (name.isEmpty()) return self->fail();
                self->sendList(name);
            },
            _device);
    }

    void sendList(const QString& listName) {
        if (stopped()) return;
        // The local copy's path is made of the display's and the list's names; both
        // must be one plain folder or file name.
        const PlayListFile::Written written =
            PlayListFile::write(_device->name, listName, _list, _device->isAndroidDevice());
        if (!written.ok()) {
            qWarning() << "correction play list not written for" << _device->name << written.error;
            return fail();
        }
        auto self = shared_from_this();
        // No cancel is passed with this upload, unlike the video's, so one made while it runs
        // takes effect at the check in play().
        _model->sendFile(
            FileModel{listName, written.path, 0, QString()}, CommonModel::playListFile, _device,
            [self](int percent, int) { self->_report.progress(playListUploadProgress(percent)); },
            [self](bool ok, int) {
                if (!ok) return self->fail();
                self->play();
            });
    }

    void play() {
        if (stopped()) return;
        auto self = shared_from_this();
        // The index from the second read still fits, since the list was sent back in the same
        // order with only a play count changed.
        _model->playIndex(
            _index,
            [self](const ResponseModel<bool>& r) {
                if (!r.isSuccess()) return self->fail();
                self->_report.progress(100);
                self->_report.result(true);
            },
            _device);
    }

    Model _model;
    FileModel _video;
    Device _device;
    DisplayStepReport _report;
    QList<PlayListItem> _list;  // as read after the upload, with the picture's count changed
    int _index = -1;
};

}  // namespace

QString picturePath() { return GlobalConfig::screenCorrectPath + GlobalConfig::pathSeparator + pictureName; }

int indexOfPicture(const QList<PlayListItem>& list) {
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).fileName == videoName) return i;
    }
    return -1;
}

// Rounds up, so the upload fills the first half: 0 gives 0, 1 gives 1, 99 and 100 give 50.
int videoUploadProgress(int percent) { return (percent + 1) / 2; }
// Rounds up in steps of twenty: 0 gives 90, 1 to 20 give 91, and 100 gives 95, which leaves the
// rest for the play command.
int playListUploadProgress(int percent) { return 90 + (percent + 19) / 20; }

void putUp(const Model& model, const FileModel& video, const std::shared_ptr<HoloDevice>& device,
           const DisplayStepReport& report) {
    if (!model || !device) return report.result(false);
    std::make_shared<PutUp>(model, video, device, report)->start();
}

void takeDown(const Model& model, const std::shared_ptr<HoloDevice>& device, const PlayListDelete::Pending& pending,
              const DisplayStepReport& report) {
    const PlayListDelete::Choose picture = [](const QList<PlayListItem>& list) -> std::optional<PlayListDelete::Target> {
        const int index = indexOfPicture(list);
        // Without the picture in the list, a first attempt fails and sends nothing. A retry after
        // a lost reply does not get here: the pending entry is checked first, and a picture that
        // is gone then counts as success.
        if (index < 0) return std::nullopt;
        return PlayListDelete::Target{index, videoName};
    };
    PlayListDelete::run(model, device, pending, picture, report, 75);
}

}  // namespace ScreenCorrection

#include "pages/playList/media_upload_flow.h"

#include "common/translation/string_extension.h"
#include "common/utils/safe_path.h"
#include "common/view/widget/busy_overlay.h"
#include "device/holo_device.h"
#include "mvvm/common_model.h"
#include "transcode/transcode_manager.h"
#include "utils/toast_util.h"
#include "utils/zyr_file_util.h"

#include <QSet>
#include <QWidget>

namespace {
using S = StringExtension;

// The overlay's text for a stage at a percent ("uploading:30%").
QString stageText(const char* key, int percent) {
    return S::tr(QString::fromLatin1(key)) + QLatin1Char(':') + QString::number(percent) + QLatin1Char('%');
}
}  // namespace

// One run: the picked files, the names this run has sent and its cancel.
struct MediaUploadFlow::Run {
    Options options;
    CommonModel model;
    QList<FileModel> files;
    QSet<QString> sentNames;
    Cancellation cancel;
};

QString MediaUploadFlow::convertedName(const QString& fileName) {
    const std::optional<QString> base = TranscodeManager::baseNameOf(fileName);
    return base ? *base + QStringLiteral(".mp4") : fileName;
}

void MediaUploadFlow::addFiles(Options options) {
    if (!options.device) return;
    ZyrFileUtil::pickFiles(true, S::tr("plzSelectFile"), [options](const QList<FileModel>& files) {
        if (files.isEmpty()) return;
        auto run = std::make_shared<Run>();
        run->options = options;
        run->files = files;
        run->cancel = BusyOverlay::showCancellable(S::tr("uploading"));
        _uploadFile(run, 0);
    });
}

void MediaUploadFlow::_uploadFile(const std::shared_ptr<Run>& run, int index) {
    const bool cancelled = run->cancel.isCancelled();
    if (index >= run->files.size() || cancelled) {
        BusyOverlay::dismiss();
        if (cancelled) ToastUtil::successToast("cancelled");  // what the user asked for: no failure
        if (run->options.afterLast) run->options.afterLast();
        return;
    }
    const FileModel file = run->files.at(index);
    const std::shared_ptr<HoloDevice>& device = run->options.device;
    BusyOverlay::show(S::tr("uploading"));

    auto onProgress = [](int percent, int) { BusyOverlay::showProgress(percent / 100.0, stageText("uploading", percent)); };
    // Each file's message comes before the next file is taken, so that the
    // messages of a run follow the order of its files. A cancelled upload is no failure.
    auto onResult = [run, index](bool ok, int) {
        if (ok) ToastUtil::successToast("uploadSuccess");
        else if (!run->cancel.isCancelled()) ToastUtil::errorToast("uploadFail");
        _uploadFile(run, index + 1);
    };
    auto refuse = [run, index](const char* key) {
        ToastUtil::errorToast(key);
        _uploadFile(run, index + 1);
    };
    // Display programs and updates go up as they are.
    if (ZyrFileUtil::isUpdateFile(file)) {
        run->model.sendFile(file, CommonModel::updateFile, device, onProgress, onResult, run->cancel);
        return;
    }
    if (!ZyrFileUtil::isSupportFile(file)) return refuse("notSupportFile");
    if (file.size > maxMediaFileSize) return refuse("fileNotThan2G");
    // The name the display will list; it is one field of the play-list text.
    const QString target = convertedName(file.name);
    if (!SafePath::isSafeCsvField(target)) return refuse("fileNameIllegal");
    bool repeated = run->sentNames.contains(target);
    if (run->options.referenceList) {
        for (const PlayListItem& item : run->options.referenceList()) repeated = repeated || item.fileName == target;
    }
    if (repeated) return refuse("fileNameRepeat");

    BusyOverlay::show(S::tr("transcoding"));
    TranscodeManager::transcode(
        file.path,
        [run, index, target, onProgress, onResult](bool ok, std::optional<FileModel> converted) {
            if (!ok || !converted) {
                if (!run->cancel.isCancelled()) ToastUtil::errorToast("transcodeFail");
                _uploadFile(run, index + 1);
                return;
            }
            ToastUtil::successToast("transcodeSuccessUploadFile");
            run->sentNames.insert(target);
            run->sentNames.insert(converted->name);
            BusyOverlay::show(S::tr("uploading"));
            const FileModel upload{converted->name, converted->path, converted->size, converted->extension};
            run->model.sendFile(upload, CommonModel::mediaFile, run->options.device, onProgress, onResult,
                                run->cancel);
        },
        device->name,
        [](int percent) { BusyOverlay::showProgress(percent / 100.0, stageText("transcoding", percent)); },
        run->cancel);
}

// The union's actions that send files to every display: the upload menu's two
// entries, and the screen-correction menu's "ucp" and "dcp".
#include "common/translation/string_extension.h"
#include "common/utils/user_messages.h"
#include "common/view/widget/busy_overlay.h"
#include "pages/union/device_progress_run.h"
#include "pages/union/play_list_delete.h"
#include "pages/union/screen_correction.h"
#include "pages/union/union_view_model.h"
#include "tasks/union_file_upload.h"
#include "tasks/wall_job.h"
#include "transcode/transcode_manager.h"
#include "utils/zyr_file_util.h"

namespace {
using S = StringExtension;
using Run = std::shared_ptr<DeviceProgressRun>;
const QString kCancelled = QStringLiteral("cancelled");


// The union page's model, keeping its view model alive while a chain needs it.
std::shared_ptr<CommonModel> modelOf(const std::shared_ptr<UnionViewModel>& vm) {
    // The aliasing constructor yields a pointer to the model that shares ownership with the view
    // model, so holding the model is enough to keep its owner alive.
    return std::shared_ptr<CommonModel>(vm, &vm->model());
}

// The overlay's progress form for a conversion at `percent`.
void showTranscodeProgress(int percent) {
    BusyOverlay::showProgress(percent / 100.0, UnionFileUpload::transcodeProgressText(percent));
}

// One file from the picker, refused with its toast when it cannot be sent.
void chooseFile(std::function<void(const FileModel&)> then) {
    ZyrFileUtil::pickFiles(false, S::tr("plzSelectFile"), [then](const QList<FileModel>& files) {
        if (files.isEmpty()) return;
        const FileModel& file = files.first();
        if (const std::optional<QString> key = UnionFileUpload::refusal(file)) return UserMessages::error(*key);
        then(file);
    });
}
}  // namespace

Run UnionViewModel::uploadToEachDisplay(const UnionFileUpload::UploadTable& table) {
    auto model = modelOf(self());
    auto files = std::make_shared<const UnionFileUpload::UploadTable>(table);
    DeviceProgressRun::Options options;
    options.titleKey = QStringLiteral("fileUpload");
    options.retryPercent = 0;
    // A retry sends the display the same file again.
    options.step = [model, files](const DeviceProgressRun::Device& device, const DeviceProgressRun::Report& report) {
        UnionFileUpload::sendFile(model, files, device, report.stepReport());
    };
    return showDeviceProgressDialog(std::move(options));
}

void UnionViewModel::_uploadVideo() {
    clearAllEntries();
    auto vm = self();
    chooseFile([vm](const FileModel& file) {
        if (!vm->masterDevice) return;
        const Cancellation cancel = BusyOverlay::showCancellable(S::tr("transcoding"));
        // Converted once, for the host's model, and the same file sent to every display.
        WallJob::convertForAll(vm->currentUnionDataModel.value(), file, &showTranscodeProgress,
                               [vm](const WallJob::Conversion& conversion) { vm->_afterConversion(conversion); },
                               cancel);
    });
}

void UnionViewModel::_cutAddVideo() {
    clearAllEntries();
    auto vm = self();
    chooseFile([vm](const FileModel& file) {
        if (!vm->masterDevice) return;
        // The cut's first percent brings the overlay, with its cancel.
        const Cancellation cancel = Cancellation::make();
        WallJob::cutForEach(
            vm->currentUnionDataModel.value(), file,
            [cancel](int percent) {
                if (!cancel.isCancelled() && !BusyOverlay::canCancel())
                    BusyOverlay::allowCancel([cancel] { cancel.cancel(); });
                BusyOverlay::showProgress(percent / 100.0, UnionFileUpload::cutProgressText(percent));
            },
            [vm](const WallJob::Conversion& conversion) { vm->_afterConversion(conversion); }, cancel);
    });
}

void UnionViewModel::_afterConversion(const WallJob::Conversion& conversion) {
    // A cut that only told its fixed text never showed the overlay.
    if (!conversion.table && !conversion.message) return;
    BusyOverlay::dismiss();
    if (conversion.message) return WallJob::tell(*conversion.message);
    if (conversion.table) uploadToEachDisplay(*conversion.table);
}

void UnionViewModel::uploadCorrectPicture() {
    clearAllEntries();
    if (!masterDevice) return;
    auto vm = self();
    const Cancellation cancel = BusyOverlay::showCancellable(S::tr("transcoding"));
    // Converted once, for the host's model; every display receives the same video.
    TranscodeManager::transcode(
        ScreenCorrection::picturePath(),
        [vm, cancel](bool ok, std::optional<FileModel> video) {
            BusyOverlay::dismiss();
            if (cancel.isCancelled()) return UserMessages::success(kCancelled);
            if (!ok || !video) return UserMessages::error(QStringLiteral("transcodeFail"));
            auto model = modelOf(vm);
            const FileModel file = *video;
            DeviceProgressRun::Options options;
            options.titleKey = QStringLiteral("ucp");
            options.retryPercent = 0;
            // A retry starts again from reading the list, with the same video.
            options.step = [model, file](const DeviceProgressRun::Device& device,
                                         const DeviceProgressRun::Report& report) {
                ScreenCorrection::putUp(model, file, device, report.stepReport());
            };
            vm->showDeviceProgressDialog(std::move(options));
        },
        DeviceProgressRun::networkDevice(*masterDevice), &showTranscodeProgress, cancel);
}

Run UnionViewModel::deleteCorrectPicture() {
    clearAllEntries();
    auto model = modelOf(self());
    auto pending = PlayListDelete::newPending();
    DeviceProgressRun::Options options;
    options.titleKey = QStringLiteral("dcp");
    options.retryPercent = 0;
    // A retry deletes only while the picture its first try aimed at is still listed.
    options.step = [model, pending](const DeviceProgressRun::Device& device, const DeviceProgressRun::Report& report) {
        ScreenCorrection::takeDown(model, device, pending, report.stepReport());
    };
    return showDeviceProgressDialog(std::move(options));
}

#include "pages/playList/media_upload_flow.h"

#include "common/translation/string_extension.h"
#include "common/view/widget/busy_overlay.h"
#include "tasks/media_upload.h"
#include "utils/zyr_file_util.h"

namespace {
using S = StringExtension;

// The overlay's text for a stage at a percent ("uploading:30%").
QString stageText(const char* key, int percent) {
    return S::tr(QString::fromLatin1(key)) + QLatin1Char(':') + QString::number(percent) + QLatin1Char('%');
}

// The overlay follows the run: a ring as each stage begins, then its percent.
void showProgress(const MediaUpload::Progress& progress) {
    if (progress.stage == MediaUpload::Stage::ended) return BusyOverlay::dismiss();
    const char* key = progress.stage == MediaUpload::Stage::transcoding ? "transcoding" : "uploading";
    if (progress.percent < 0) return BusyOverlay::show(S::tr(QString::fromLatin1(key)));
    BusyOverlay::showProgress(progress.percent / 100.0, stageText(key, progress.percent));
}
}  // namespace

void MediaUploadFlow::addFiles(Options options) {
    if (!options.device) return;
    ZyrFileUtil::pickFiles(true, S::tr("plzSelectFile"), [options](const QList<FileModel>& files) {
        if (files.isEmpty()) return;
        MediaUpload::Options run;
        run.cancel = BusyOverlay::showCancellable(S::tr("uploading"));
        if (options.referenceList) run.referenceList = [list = options.referenceList](const auto&) { return list(); };
        MediaUpload::run(files, {options.device}, std::move(run), &showProgress,
                         [afterLast = options.afterLast](const QList<MediaUpload::DisplayResult>&) {
                             if (afterLast) afterLast();
                         });
    });
}

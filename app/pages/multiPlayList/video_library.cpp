/*
 * Keeps the list of videos on the display and runs the work on it: reading, uploading, deleting
 * one and deleting all. The list is not patched here after a change; a successful delete or a
 * finished upload leads to refreshVideoList, whose answer reaches the listeners through
 * setVideoList. Callbacks hold the object through shared_from_this, so it has to be owned by a
 * shared_ptr before these methods are called.
 */
#include "pages/multiPlayList/video_library.h"

#include "common/translation/string_extension.h"
#include "common/utils/pressed_item.h"
#include "common/view/widget/busy_overlay.h"
#include "pages/multiPlayList/multi_play_list_view_model.h"
#include "pages/playList/media_upload_flow.h"
#include "utils/dialog_util.h"
#include "utils/toast_util.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace {
using S = StringExtension;
}  // namespace

void VideoLibrary::setVideoList(const QList<PlayListItem>& list) {
    videoList = list;
    _owner->notifyDataChanged({videoListId});
}

void VideoLibrary::refreshVideoList() {
    // Without a device the method leaves before the overlay goes up, since no answer would come to
    // take it down.
    if (!_owner->device()) return;
    BusyOverlay::show(S::tr("loading"));
    auto library = shared_from_this();
    // The timer hangs on the application and not on the dialog, so closing the dialog does not
    // cancel the read.
    QTimer::singleShot(MultiPlayListViewModel::rereadDelayMs, QCoreApplication::instance(), [library] {
        library->_owner->model().readVideoList(
            [library](const ResponseModel<QList<PlayListItem>>& response) {
                BusyOverlay::dismiss();
                // A success without data counts as an empty library and clears the rows; a failure
                // leaves the old list in place.
                if (response.isSuccess()) library->setVideoList(response.data.value_or(QList<PlayListItem>{}));
                else ToastUtil::errorToast("dataAqFailed");
            },
            library->_owner->device());
    });
}

void VideoLibrary::addFiles() {
    auto library = shared_from_this();
    // The flow gets a function and not a copy of the list, so it sees the list as it is when it
    // asks. The read that follows goes out 1500 ms plus rereadDelayMs after the flow's last
    // callback.
    MediaUploadFlow::addFiles({_owner->device(), [library] { return library->videoList.value(); }, [library] {
                                   QTimer::singleShot(refreshAfterUploadMs, QCoreApplication::instance(),
                                                      [library] { library->refreshVideoList(); });
                               }});
}

void VideoLibrary::deleteDeviceVideo(int row) {
    if (row < 0 || row >= videoList.value().size()) return;
    // Copied before the box opens, so the file can still be identified if the list is replaced
    // meanwhile.
    const QString fileName = videoList.value().at(row).fileName;
    auto library = shared_from_this();
    MultiPlayListViewModel& vm = *_owner;
    DialogUtil::showDialog(
        S::tr("deleteFileTip1") + " " + fileName, confirmHeight,
        [library, row, fileName] {
            // The library may have been read again while the box was open.
            const int target = findPressedItem(library->videoList.value(), row, fileName,
                                               [](const PlayListItem& item) { return item.fileName; });
            if (target < 0) {
                ToastUtil::errorToast("deleteVideoFail");
            } else {
                BusyOverlay::show(S::tr("deletingVideo"));
                // The index just found is sent, not the row that was pressed, because the two can
                // differ after a re-read.
                library->_owner->model().deleteDeviceVideo(
                    target, [library](const ResponseModel<bool>& r) { library->_deleted(r.isSuccess()); },
                    library->_owner->device());
            }
            // Runs whether or not the file was found, and outside the answer's callback.
            library->_owner->back();
        },
        S::tr("deleteVideo"), vm, confirmWidth);
}

void VideoLibrary::clearAllVideoList() {
    auto library = shared_from_this();
    DialogUtil::showDialog(
        S::tr("clearVideosSure1"), confirmHeight,
        [library] {
            BusyOverlay::show(S::tr("deletingVideo"));
            library->_owner->model().clearAllVideo(
                [library](const ResponseModel<bool>& r) { library->_deleted(r.isSuccess()); },
                library->_owner->device());
            library->_owner->back();
        },
        S::tr("clearVideos"), *_owner, confirmWidth);
}

// Shared end of both deletions. The overlay must go first, because refreshVideoList puts up its
// own; dismissing later would remove that one.
void VideoLibrary::_deleted(bool ok) {
    BusyOverlay::dismiss();
    if (!ok) {
        ToastUtil::errorToast("deleteVideoFail");
        return;
    }
    ToastUtil::successToast("deleteVideoSuccess");
    refreshVideoList();
}

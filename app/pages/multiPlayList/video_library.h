#pragma once
#include "common/mvvm/rx.h"
#include "model/play_list_item.h"

#include <QList>
#include <QString>
#include <memory>

class MultiPlayListViewModel;

// The state of one opening of the video library dialog. Every change is made on the
// display at once; work started here finishes, toasts included, after the dialog
// has closed.
class VideoLibrary : public std::enable_shared_from_this<VideoLibrary> {
public:
    static inline const QString videoListId = QStringLiteral("videoList");
    // Confirmation boxes, in design units.
    static constexpr double confirmWidth = 300;
    static constexpr double confirmHeight = 170;
    // After the last uploaded file, before the re-read starts.
    static constexpr int refreshAfterUploadMs = 1500;

    explicit VideoLibrary(std::shared_ptr<MultiPlayListViewModel> owner) : _owner(std::move(owner)) {}

    Rx<QList<PlayListItem>> videoList;

    MultiPlayListViewModel& owner() const { return *_owner; }
    const std::shared_ptr<MultiPlayListViewModel>& ownerPtr() const { return _owner; }

    void setVideoList(const QList<PlayListItem>& list);
    // Busy overlay "loading", then the library is read 1 s later.
    void refreshVideoList();
    // The upload flow into the library.
    void addFiles();
    // Ask, then delete the video of that row on the display.
    void deleteDeviceVideo(int row);
    // Ask, then delete every video on the display.
    void clearAllVideoList();

private:
    void _deleted(bool ok);

    std::shared_ptr<MultiPlayListViewModel> _owner;
};

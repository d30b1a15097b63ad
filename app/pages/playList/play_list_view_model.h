#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/rx.h"
#include "model/device_config_model.h"
#include "model/file_model.h"
#include "model/play_list_item.h"
#include "pages/playList/play_list_model.h"
#include "pages/playList/play_list_page_type.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class HoloDevice;

// The play list of one display: reading it and its configuration, playback,
// local edits (counts, order) written back by an explicit save, delete and clear
// on the display, and the upload of new media.
//
// Rows may be moved locally before a save, so every row remembers the index its
// item has on the display (as last read or saved); play and delete send that
// index, never the row's place on the screen.
class PlayListViewModel : public CommonViewModel<PlayListModel> {
public:
    static inline const QString playListId = QStringLiteral("PlayList");
    static inline const QString deviceConfigId = QStringLiteral("DeviceConfig");
    static inline const QString enableSaveButtonId = QStringLiteral("EnableSaveButton");
    static inline const QString deviceRunStatusId = QStringLiteral("DeviceRunStatus");
    static inline const QString playListPageTypeId = QStringLiteral("PlayListPageType");

    // The list is read again this long after the last file of an upload run.
    static constexpr int refreshAfterUploadMs = 1500;

    Rx<QList<PlayListItem>> playList;
    Rx<DeviceConfigModel> deviceConfig;
    Rx<bool> enableSaveButton = BoolExtension::listen(false);
    Rx<bool> deviceRunning = BoolExtension::listen(false);
    Rx<PlayListPageType> playListPageType = RxT::listen(PlayListPageType::playList);
    bool embedded = false;

    const std::shared_ptr<HoloDevice>& device() const { return _device; }
    // The display's index of the item shown in `row`; `row` itself when out of range.
    int displayIndexOf(int row) const;
    const QList<int>& displayIndexes() const { return _displayIndexes; }
    // The row that shows the item playing on the display, -1 when none does.
    int playingRow() const;

    // Stores the display and reads its play list and configuration.
    void setDevice(std::shared_ptr<HoloDevice> device);
    // The same read behind the busy overlay "loading".
    void refreshData();
    void setDeviceConfig(const DeviceConfigModel& config);
    // Sets the run switch; with shouldSend also starts or stops the display and puts
    // the switch back when the display refuses.
    void setDeviceRun(bool value, bool shouldSend = false);

    void playIndex(int row);
    void playNext();
    void playLast();
    // true resumes, false pauses.
    void setDevicePlay(bool play);

    // Local edits: nothing reaches the display before saveChanges.
    void modifyPlayTimes(int row, bool add);
    void moveUpPlayItem(int row);
    void moveDownPlayItem(int row);

    // Ask first, then act on the display at once.
    void deleteVideo(int row);
    void clearVideo();

    // Writes the list as a play-list file and uploads it (tag playListFile).
    void saveChanges();
    void gotoMultiPlayList();
    void setPlayListPageType(PlayListPageType type);

    // Picks files, then converts and uploads them one after another.
    void addFiles();
    // The name a media file gets on the display once converted ("<base>.mp4").
    static QString convertedName(const QString& fileName);

private:
    std::shared_ptr<PlayListViewModel> self();
    void _readDevicePlayList();
    void _readConfig(std::function<void(bool ok)> callback = {});
    void _readConfigLater();
    void _setPlayList(const QList<PlayListItem>& list);
    void _setEnableSaveButton(bool enable);
    void _showLoading(bool show);
    // The list as the display now holds it (after a read or a save).
    void _takeDisplayList(const QList<PlayListItem>& list);
    // After a save: rows keep their items, now at the places the saved file gave them.
    void _adoptSavedOrder(const QList<PlayListItem>& saved, const QList<int>& savedIndexes);
    void _playOnDisplay(int displayIndex);
    void _playRelative(int step);
    void _deleteOnDisplay(int displayIndex, const QString& fileName);
    void _writeAndUpload(const QString& listName);

    std::shared_ptr<HoloDevice> _device;
    // Per row of playList: the item's index in _displayList.
    QList<int> _displayIndexes;
    // The list in the display's order, as last read or saved.
    QList<PlayListItem> _displayList;
    quint64 _listGeneration = 0;  // counts the lists read from the display
};

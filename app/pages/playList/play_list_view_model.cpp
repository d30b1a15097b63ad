#include "pages/playList/play_list_view_model.h"

#include "common/mvvm/view_model_registry.h"
#include "common/translation/string_extension.h"
#include "common/utils/delay_scheduler.h"
#include "common/utils/pressed_item.h"
#include "common/view/widget/busy_overlay.h"
#include "device/holo_device.h"
#include "pages/home/home_view_model.h"
#include "pages/playList/media_upload_flow.h"
#include "pages/playList/play_list_edits.h"
#include "pages/playList/play_list_file.h"
#include "tasks/media_upload.h"
#include "utils/dialog_util.h"
#include "utils/toast_util.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QWidget>

namespace {
using S = StringExtension;

// Confirmation boxes of delete and clear, in design units.
constexpr double kDialogWidth = 300;
// Both boxes use the same size.
constexpr double kDialogHeight = 210;
}  // namespace

// Works only while a shared_ptr owns the view model, because shared_from_this needs one.
std::shared_ptr<PlayListViewModel> PlayListViewModel::self() {
    return std::static_pointer_cast<PlayListViewModel>(shared_from_this());
}

// A row without a mapping entry is returned as it is.
int PlayListViewModel::displayIndexOf(int row) const {
    if (row < 0 || row >= _displayIndexes.size()) return row;
    return _displayIndexes.at(row);
}

int PlayListViewModel::playingRow() const {
    const int current = deviceConfig.value().currentPlayIndex;
    if (current < 0) return -1;
    // If the rows map to display indexes 1, 0, 2 and the display plays index 0, the answer is row
    // 1. An index that no row maps to gives -1.
    return int(_displayIndexes.indexOf(current));
}

// Reads without the loading overlay, unlike refreshData().
void PlayListViewModel::setDevice(std::shared_ptr<HoloDevice> device) {
    _device = std::move(device);
    _readDevicePlayList();
}

void PlayListViewModel::refreshData() {
    if (!_device) return;
    // Taken down by _readConfig on either result, or by the list read if that fails first.
    _showLoading(true);
    _readDevicePlayList();
}

void PlayListViewModel::_readDevicePlayList() {
    if (!_device) return;
    auto vm = self();
    model().readDevicePlayList(
        [vm](const ResponseModel<QList<PlayListItem>>& response) {
            if (!response.isSuccess()) {
                vm->_showLoading(false);
                ToastUtil::errorToast("readPlayListFail");
                return;
            }
            vm->_takeDisplayList(response.data.value_or(QList<PlayListItem>{}));
            // The config comes second, so that the playing index is looked up in the mapping of
            // the list just read. A failed list read skips it.
            vm->_readConfig();
        },
        _device);
}

// `callback` runs once the reply is in; without a device it is not called at all.
void PlayListViewModel::_readConfig(std::function<void(bool ok)> callback) {
    if (!_device) return;
    auto vm = self();
    model().readConfig(
        [vm, callback](const ResponseModel<DeviceConfigModel>& response) {
            vm->_showLoading(false);
            if (response.isSuccess() && response.data) {
                // Stored before the callback runs, because _playRelative takes the current index
                // from it.
                vm->setDeviceConfig(*response.data);
                if (callback) callback(true);
                return;
            }
            if (callback) callback(false);
            ToastUtil::errorToast("configReadFail");
        },
        _device);
}

void PlayListViewModel::_readConfigLater() {
    auto vm = self();
    // Runs on a later pass of the event loop, after the reply handler that asked for it has
    // returned. The application is the context object, and the captured pointer keeps the view
    // model alive until then.
    QTimer::singleShot(0, QCoreApplication::instance(), [vm] { vm->_readConfig(); });
}

void PlayListViewModel::setDeviceConfig(const DeviceConfigModel& config) {
    deviceConfig = config;
    setDeviceRun(config.runStatus == 1);
    notifyDataChanged({deviceConfigId});
}

void PlayListViewModel::setDeviceRun(bool value, bool shouldSend) {
    // Remembered so that a refused command can be undone; the switch shows the wanted state before
    // the display has answered.
    const bool previous = deviceRunning.value();
    deviceRunning = value;
    if (shouldSend && _device) {
        auto vm = self();
        model().deviceRun(
            value,
            [vm, previous](const ResponseModel<bool>& response) {
                if (response.isSuccess()) return;
                // Puts the former state back without sending it; the display never took the new
                // one.
                vm->setDeviceRun(previous);
                ToastUtil::errorToast("startDeviceFail");
            },
            _device);
    }
    notifyDataChanged({deviceRunStatusId});
}

void PlayListViewModel::playIndex(int row) { _playOnDisplay(displayIndexOf(row)); }

void PlayListViewModel::_playOnDisplay(int displayIndex) {
    if (!_device) return;
    auto vm = self();
    model().playIndex(
        displayIndex,
        [vm](const ResponseModel<bool>& response) {
            if (response.isSuccess()) vm->_readConfigLater();
            else ToastUtil::errorToast("playFailed");
        },
        _device);
}

void PlayListViewModel::playNext() { _playRelative(1); }
void PlayListViewModel::playLast() { _playRelative(-1); }

void PlayListViewModel::_playRelative(int step) {
    auto vm = self();
    // The current item is the display's, so the target is an index on the display.
    _readConfig([vm, step](bool ok) {
        if (!ok) return;
        const int current = vm->deviceConfig.value().currentPlayIndex;
        const int count = int(vm->playList.value().size());
        int target = current + step;
        // Wraps at both ends: with 3 items, next from index 2 gives 3 and becomes 0, and previous
        // from index 0 gives -1 and becomes 2.
        if (step > 0 && target >= count) target = 0;
        if (step < 0 && target < 0) target = count - 1;
        vm->_playOnDisplay(target);
    });
}

void PlayListViewModel::setDevicePlay(bool play) {
    if (!_device) return;
    auto vm = self();
    model().devicePlay(
        play,
        [vm](const ResponseModel<bool>& response) {
            // The new state is read back rather than assumed, which also updates the play or pause
            // button.
            if (response.isSuccess()) vm->_readConfig();
            else ToastUtil::errorToast("executeFailed");
        },
        _device);
}

void PlayListViewModel::modifyPlayTimes(int row, bool add) {
    // Edits work on a copy, and a refused one returns before anything is announced or saving is
    // enabled.
    QList<PlayListItem> list = playList.value();
    if (!PlayListEdits::modifyPlayTimes(list, row, add)) return;
    _setPlayList(list);
    _setEnableSaveButton(true);
}

void PlayListViewModel::moveUpPlayItem(int row) {
    QList<PlayListItem> list = playList.value();
    if (!PlayListEdits::moveUp(list, row)) return;
    // The mapping must make the same swap as the list. If B moves above A, the indexes 0, 1 become
    // 1, 0, and playing row 0 still starts B.
    _displayIndexes.swapItemsAt(row, row - 1);
    _setPlayList(list);
    _setEnableSaveButton(true);
}

void PlayListViewModel::moveDownPlayItem(int row) {
    QList<PlayListItem> list = playList.value();
    if (!PlayListEdits::moveDown(list, row)) return;
    _displayIndexes.swapItemsAt(row, row + 1);
    _setPlayList(list);
    _setEnableSaveButton(true);
}

void PlayListViewModel::deleteVideo(int row) {
    if (row < 0 || row >= playList.value().size()) return;
    // What the user pressed: the item, by its place on the display and its name.
    const int displayIndex = displayIndexOf(row);
    const QString fileName = playList.value().at(row).fileName;
    auto vm = self();
    DialogUtil::showDialog(
        S::tr("deleteThisFile"), kDialogHeight,
        [vm, displayIndex, fileName] {
            vm->_deleteOnDisplay(displayIndex, fileName);
            // Closes the confirmation box without waiting for the display's answer.
            vm->back();
        },
        S::tr("deleteVideo"), *this, kDialogWidth);
}

void PlayListViewModel::_deleteOnDisplay(int displayIndex, const QString& fileName) {
    if (!_device) return;
    // The list may have been read again while the box was open: find the item there.
    const int target =
        findPressedItem(_displayList, displayIndex, fileName, [](const PlayListItem& item) { return item.fileName; });
    if (target < 0) {
        ToastUtil::errorToast("executeFailed");
        return;
    }
    auto vm = self();
    model().deleteVideo(
        target,
        [vm](const ResponseModel<bool>& response) {
            // The row is not removed locally; reading again brings the display's own list and
            // fresh indexes. Unsaved edits are replaced by it.
            if (response.isSuccess()) vm->refreshData();
            else ToastUtil::errorToast("executeFailed");
        },
        _device);
}

void PlayListViewModel::clearVideo() {
    auto vm = self();
    DialogUtil::showDialog(
        S::tr("clearVideosSure2"), kDialogHeight,
        [vm] {
            // Tested when the user confirms, not when the box opens.
            if (vm->_device) {
                vm->model().clearVideo(
                    [vm](const ResponseModel<bool>& response) {
                        if (response.isSuccess()) vm->refreshData();
                        else ToastUtil::errorToast("executeFailed");
                    },
                    vm->_device);
            }
            vm->back();
        },
        S::tr("clearVideos"), *this, kDialogWidth);
}

void PlayListViewModel::saveChanges() {
    if (!enableSaveButton.value() || !_device) return;
    // The save needs the name of the current list, so it is limited to displays that report a flag
    // of 0 or more.
    if (deviceConfig.value().multiListFlag < 0) return;
    auto vm = self();
    model().readCurrentPlayListName(
        [vm](const ResponseModel<QString>& response) {
            if (!response.isSuccess()) {
                ToastUtil::errorToast("dataAqFailed");
                return;
            }
            vm->_writeAndUpload(response.data.value_or(QString()));
        },
        _device);
}

void PlayListViewModel::_writeAndUpload(const QString& listName) {
    // The name becomes a file name here and on the display: one safe segment only.
    const PlayListFile::Written written =
        PlayListFile::write(_device->name, listName, playList.value(), _device->isAndroidDevice());
    switch (written.failure) {
    case PlayListFile::Failure::none: break;
    case PlayListFile::Failure::listName:
        qWarning() << "play list: the display reported a list name that cannot be a file name";
        ToastUtil::errorToast("dataAqFailed");
        return;
    case PlayListFile::Failure::displayName:
        qWarning() << "play list: the display name cannot be a folder name";
        ToastUtil::errorToast("saveFail");
        return;
    case PlayListFile::Failure::field: ToastUtil::errorToast("fileNameIllegal"); return;
    case PlayListFile::Failure::write:
        qWarning() << "play list: cannot write the local copy:" << written.error;
        ToastUtil::errorToast("saveFail");
        return;
    }
    // The upload takes time and the user can go on editing, so the order that was sent is kept
    // apart from the live one.
    const QList<PlayListItem> saved = playList.value();
    const QList<int> savedIndexes = _displayIndexes;
    // Compared when the upload ends, to tell whether a list was read in between.
    const quint64 generation = _listGeneration;
    auto vm = self();
    model().sendFile(
        FileModel{listName, written.path, 0, QString()}, CommonModel::playListFile, _device, [](int, int) {},
        [vm, saved, savedIndexes, generation](bool ok, int) {
            if (!ok) {
                ToastUtil::errorToast("saveFail");
                return;
            }
            ToastUtil::successToast("saveSuccess");
            vm->_setEnableSaveButton(false);
            // A list read since then is already the display's own.
            if (vm->_listGeneration == generation) vm->_adoptSavedOrder(saved, savedIndexes);
        });
}

void PlayListViewModel::gotoMultiPlayList() {
    if (deviceConfig.value().multiListFlag < 0) return;
    if (embedded) {
        // Inside the union screen the page swaps its own content; otherwise the home screen is
        // asked to change page.
        setPlayListPageType(PlayListPageType::multiPlayList);
        return;
    }
    if (auto home = findViewModel<HomeViewModel>())
        home->setPageJumpType(PageJumpType(RightPageType::multiPlayList, _device, embedded));
}

void PlayListViewModel::setPlayListPageType(PlayListPageType type) {
    playListPageType = type;
    notifyDataChanged({playListPageTypeId});
}

void PlayListViewModel::_setPlayList(const QList<PlayListItem>& list) {
    playList = list;
    notifyDataChanged({playListId});
}

// Renumbers the mapping after a save without touching the rows on screen. Say the display held A,
// B, C and B, A, C was saved, so savedIndexes is 1, 0, 2 and newIndexOf becomes 1, 0, 2. If the
// user has since moved A to the end, the rows' old indexes 1, 2, 0 become 0, 2, 1, the places of
// B, C and A in the saved list.
void PlayListViewModel::_adoptSavedOrder(const QList<PlayListItem>& saved, const QList<int>& savedIndexes) {
    // The display now holds `saved`: its item k is the one that had savedIndexes[k].
    QList<int> newIndexOf(savedIndexes.size(), -1);
    for (int k = 0; k < savedIndexes.size(); ++k) {
        const int old = savedIndexes.at(k);
        // Indexes outside the table are skipped, and the loop below keeps them unchanged.
        if (old >= 0 && old < newIndexOf.size()) newIndexOf[old] = k;
    }
    QList<int> rows;
    for (int old : _displayIndexes) rows.append(old >= 0 && old < newIndexOf.size() ? newIndexOf.at(old) : old);
    _displayList = saved;
    _displayIndexes = rows;
    // The list itself is the same, but playingRow() depends on the mapping, so the rows are built
    // again.
    notifyDataChanged({playListId});
}

void PlayListViewModel::_takeDisplayList(const QList<PlayListItem>& list) {
    // Marks the list as newly read, so an upload begun earlier does not renumber it.
    ++_listGeneration;
    _displayList = list;
    _displayIndexes.clear();
    // A list just read is in the display's order, so row and index are equal.
    for (int i = 0; i < list.size(); ++i) _displayIndexes.append(i);
    _setPlayList(list);
}

void PlayListViewModel::_setEnableSaveButton(bool enable) {
    enableSaveButton = enable;
    notifyDataChanged({enableSaveButtonId});
}

void PlayListViewModel::_showLoading(bool show) {
    if (show) BusyOverlay::show(S::tr("loading"));
    else BusyOverlay::dismiss();
}

QString PlayListViewModel::convertedName(const QString& fileName) { return MediaUpload::convertedName(fileName); }

void PlayListViewModel::addFiles() {
    if (!_device) return;
    auto vm = self();
    // The names are taken from the list as it stands when each file is checked, local edits
    // included. The refresh waits refreshAfterUploadMs after the last file, and the captured
    // pointer keeps the view model alive for that time.
    MediaUploadFlow::addFiles({_device, [vm] { return vm->playList.value(); }, [vm] {
                                   DelayScheduler::after(refreshAfterUploadMs, QCoreApplication::instance(),
                                                         [vm] { vm->refreshData(); });
                               }});
}

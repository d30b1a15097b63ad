#include "pages/playList/play_list_view_model.h"

#include "common/mvvm/view_model_registry.h"
#include "common/translation/string_extension.h"
#include "common/utils/delay_scheduler.h"
#include "common/utils/safe_path.h"
#include "common/view/widget/busy_overlay.h"
#include "config/global_config.h"
#include "device/holo_device.h"
#include "model/play_list_text.h"
#include "pages/home/home_view_model.h"
#include "transcode/transcode_manager.h"
#include "utils/dialog_util.h"
#include "utils/toast_util.h"
#include "utils/zyr_file_util.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QWidget>

namespace {
using S = StringExtension;

void errorToast(const QString& key) { ToastUtil::showPcToast(GlobalConfig::rootContext, S::tr(key)); }
void successToast(const QString& key) { ToastUtil::showPcToast(GlobalConfig::rootContext, S::tr(key), true); }

// Confirmation boxes of delete and clear, in design units.
constexpr double kDialogWidth = 300;
constexpr double kDialogHeight = 210;
}  // namespace

// One run of the upload flow: the picked files and the names this run has sent.
struct PlayListViewModel::UploadRun {
    QList<FileModel> files;
    QSet<QString> sentNames;
};

std::shared_ptr<PlayListViewModel> PlayListViewModel::self() {
    return std::static_pointer_cast<PlayListViewModel>(shared_from_this());
}

int PlayListViewModel::displayIndexOf(int row) const {
    if (row < 0 || row >= _displayIndexes.size()) return row;
    return _displayIndexes.at(row);
}

int PlayListViewModel::playingRow() const {
    const int current = deviceConfig.value().currentPlayIndex;
    if (current < 0) return -1;
    return int(_displayIndexes.indexOf(current));
}

void PlayListViewModel::setDevice(std::shared_ptr<HoloDevice> device) {
    _device = std::move(device);
    _readDevicePlayList();
}

void PlayListViewModel::refreshData() {
    if (!_device) return;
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
                errorToast("readPlayListFail");
                return;
            }
            vm->_takeDisplayList(response.data.value_or(QList<PlayListItem>{}));
            vm->_readConfig();
        },
        _device);
}

void PlayListViewModel::_readConfig(std::function<void(bool ok)> callback) {
    if (!_device) return;
    auto vm = self();
    model().readConfig(
        [vm, callback](const ResponseModel<DeviceConfigModel>& response) {
            vm->_showLoading(false);
            if (response.isSuccess() && response.data) {
                vm->setDeviceConfig(*response.data);
                if (callback) callback(true);
                return;
            }
            if (callback) callback(false);
            errorToast("configReadFail");
        },
        _device);
}

void PlayListViewModel::_readConfigLater() {
    auto vm = self();
    QTimer::singleShot(0, QCoreApplication::instance(), [vm] { vm->_readConfig(); });
}

void PlayListViewModel::setDeviceConfig(const DeviceConfigModel& config) {
    deviceConfig = config;
    setDeviceRun(config.runStatus == 1);
    notifyDataChanged({deviceConfigId});
}

void PlayListViewModel::setDeviceRun(bool value, bool shouldSend) {
    const bool previous = deviceRunning.value();
    deviceRunning = value;
    if (shouldSend && _device) {
        auto vm = self();
        model().deviceRun(
            value,
            [vm, previous](const ResponseModel<bool>& response) {
                if (response.isSuccess()) return;
                vm->setDeviceRun(previous);
                errorToast("startDeviceFail");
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
            else errorToast("playFailed");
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
            if (response.isSuccess()) vm->_readConfig();
            else errorToast("executeFailed");
        },
        _device);
}

void PlayListViewModel::modifyPlayTimes(int row, bool add) {
    QList<PlayListItem> list = playList.value();
    if (row < 0 || row >= list.size()) return;
    bool ok = false;
    const qint64 count = list[row].playTimes.toLongLong(&ok, 10);
    if (!ok) return;
    if (!add && count <= -1) return;  // a count never goes below -1
    list[row].playTimes = QString::number(add ? count + 1 : count - 1);
    _setPlayList(list);
    _setEnableSaveButton(true);
}

void PlayListViewModel::moveUpPlayItem(int row) {
    QList<PlayListItem> list = playList.value();
    if (row <= 0 || row >= list.size()) return;
    list.swapItemsAt(row, row - 1);
    _displayIndexes.swapItemsAt(row, row - 1);
    _setPlayList(list);
    _setEnableSaveButton(true);
}

void PlayListViewModel::moveDownPlayItem(int row) {
    QList<PlayListItem> list = playList.value();
    if (row < 0 || row >= list.size() - 1) return;
    list.swapItemsAt(row, row + 1);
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
            vm->back();
        },
        S::tr("deleteVideo"), *this, kDialogWidth);
}

void PlayListViewModel::_deleteOnDisplay(int displayIndex, const QString& fileName) {
    if (!_device) return;
    // The list may have been read again while the box was open: find the item there.
    int target = -1;
    if (displayIndex >= 0 && displayIndex < _displayList.size() && _displayList.at(displayIndex).fileName == fileName) {
        target = displayIndex;
    } else {
        for (int i = 0; i < _displayList.size(); ++i) {
            if (_displayList.at(i).fileName == fileName) {
                target = i;
                break;
            }
        }
    }
    if (target < 0) {
        errorToast("executeFailed");
        return;
    }
    auto vm = self();
    model().deleteVideo(
        target,
        [vm](const ResponseModel<bool>& response) {
            if (response.isSuccess()) vm->refreshData();
            else errorToast("executeFailed");
        },
        _device);
}

void PlayListViewModel::clearVideo() {
    auto vm = self();
    DialogUtil::showDialog(
        S::tr("clearVideosSure2"), kDialogHeight,
        [vm] {
            if (vm->_device) {
                vm->model().clearVideo(
                    [vm](const ResponseModel<bool>& response) {
                        if (response.isSuccess()) vm->refreshData();
                        else errorToast("executeFailed");
                    },
                    vm->_device);
            }
            vm->back();
        },
        S::tr("clearVideos"), *this, kDialogWidth);
}

QString PlayListViewModel::playListFilePath(const QString& displayName, const QString& listName) {
    const std::optional<QString> folder = SafePath::join(GlobalConfig::playListPath, displayName);
    if (!folder) return QString();
    return SafePath::join(*folder, listName).value_or(QString());
}

void PlayListViewModel::saveChanges() {
    if (!enableSaveButton.value() || !_device) return;
    if (deviceConfig.value().multiListFlag < 0) return;
    auto vm = self();
    model().readCurrentPlayListName(
        [vm](const ResponseModel<QString>& response) {
            if (!response.isSuccess()) {
                errorToast("dataAqFailed");
                return;
            }
            vm->_writeAndUpload(response.data.value_or(QString()));
        },
        _device);
}

void PlayListViewModel::_writeAndUpload(const QString& listName) {
    // The name becomes a file name here and on the display: one safe segment only.
    if (!SafePath::isSafeSegment(listName)) {
        qWarning() << "play list: the display reported a list name that cannot be a file name";
        errorToast("dataAqFailed");
        return;
    }
    const QString path = playListFilePath(_device->name, listName);
    if (path.isEmpty()) {
        qWarning() << "play list: the display name cannot be a folder name";
        errorToast("saveFail");
        return;
    }
    const std::optional<QByteArray> text = PlayListText::format(playList.value(), _device->isAndroidDevice());
    if (!text) {
        errorToast("fileNameIllegal");
        return;
    }
    const FileWriteResult written =
        ZyrFileUtil::copyFile(*text, listName, *SafePath::join(GlobalConfig::playListPath, _device->name));
    if (!written.ok) {
        qWarning() << "play list: cannot write the local copy:" << written.error;
        errorToast("saveFail");
        return;
    }
    const QList<PlayListItem> saved = playList.value();
    const QList<int> savedIndexes = _displayIndexes;
    const quint64 generation = _listGeneration;
    auto vm = self();
    model().sendFile(
        FileModel{listName, written.path, 0, QString()}, CommonModel::playListFile, _device, [](int, int) {},
        [vm, saved, savedIndexes, generation](bool ok, int) {
            if (!ok) {
                errorToast("saveFail");
                return;
            }
            successToast("saveSuccess");
            vm->_setEnableSaveButton(false);
            // A list read since then is already the display's own.
            if (vm->_listGeneration == generation) vm->_adoptSavedOrder(saved, savedIndexes);
        });
}

void PlayListViewModel::gotoMultiPlayList() {
    if (deviceConfig.value().multiListFlag < 0) return;
    if (embedded) {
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

void PlayListViewModel::_adoptSavedOrder(const QList<PlayListItem>& saved, const QList<int>& savedIndexes) {
    // The display now holds `saved`: its item k is the one that had savedIndexes[k].
    QList<int> newIndexOf(savedIndexes.size(), -1);
    for (int k = 0; k < savedIndexes.size(); ++k) {
        const int old = savedIndexes.at(k);
        if (old >= 0 && old < newIndexOf.size()) newIndexOf[old] = k;
    }
    QList<int> rows;
    for (int old : _displayIndexes) rows.append(old >= 0 && old < newIndexOf.size() ? newIndexOf.at(old) : old);
    _displayList = saved;
    _displayIndexes = rows;
    notifyDataChanged({playListId});
}

void PlayListViewModel::_takeDisplayList(const QList<PlayListItem>& list) {
    ++_listGeneration;
    _displayList = list;
    _displayIndexes.clear();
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

QString PlayListViewModel::convertedName(const QString& fileName) {
    const std::optional<QString> base = TranscodeManager::baseNameOf(fileName);
    return base ? *base + QStringLiteral(".mp4") : fileName;
}

void PlayListViewModel::addFiles() {
    if (!_device) return;
    auto vm = self();
    ZyrFileUtil::pickFiles(true, S::tr("plzSelectFile"), [vm](const QList<FileModel>& files) {
        if (files.isEmpty()) return;
        auto run = std::make_shared<UploadRun>();
        run->files = files;
        vm->_uploadFile(run, 0);
    });
}

void PlayListViewModel::_uploadFile(const std::shared_ptr<UploadRun>& run, int index) {
    auto vm = self();
    if (index >= run->files.size()) {
        BusyOverlay::dismiss();
        DelayScheduler::after(refreshAfterUploadMs, QCoreApplication::instance(), [vm] { vm->refreshData(); });
        return;
    }
    const FileModel file = run->files.at(index);
    BusyOverlay::show(S::tr("uploading"));

    auto onProgress = [](int percent, int) {
        BusyOverlay::showProgress(percent / 100.0, S::tr("uploading") + ":" + QString::number(percent) + "%");
    };
    // Each file's message comes before the next file is taken, so that the
    // messages of a run follow the order of its files.
    auto onResult = [vm, run, index](bool ok, int) {
        BusyOverlay::dismiss();
        if (ok) successToast("uploadSuccess");
        else errorToast("uploadFail");
        vm->_uploadFile(run, index + 1);
    };
    // Display programs and updates go up as they are.
    if (ZyrFileUtil::isUpdateFile(file)) {
        model().sendFile(file, CommonModel::updateFile, _device, onProgress, onResult);
        return;
    }
    if (!ZyrFileUtil::isSupportFile(file)) {
        BusyOverlay::dismiss();
        errorToast("notSupportFile");
        _uploadFile(run, index + 1);
        return;
    }
    if (file.size > maxMediaFileSize) {
        BusyOverlay::dismiss();
        errorToast("fileNotThan2G");
        _uploadFile(run, index + 1);
        return;
    }
    // The name the display will list; it is one field of the play-list text.
    const QString target = convertedName(file.name);
    if (!SafePath::isSafeCsvField(target)) {
        BusyOverlay::dismiss();
        errorToast("fileNameIllegal");
        _uploadFile(run, index + 1);
        return;
    }
    bool repeated = run->sentNames.contains(target);
    for (const PlayListItem& item : playList.value()) repeated = repeated || item.fileName == target;
    if (repeated) {
        BusyOverlay::dismiss();
        errorToast("fileNameRepeat");
        _uploadFile(run, index + 1);
        return;
    }

    BusyOverlay::show(S::tr("transcoding"));
    TranscodeManager::transcode(
        file.path,
        [vm, run, index, target, onProgress, onResult](bool ok, std::optional<FileModel> converted) {
            BusyOverlay::dismiss();
            if (!ok || !converted) {
                errorToast("transcodeFail");
                vm->_uploadFile(run, index + 1);
                return;
            }
            successToast("transcodeSuccessUploadFile");
            run->sentNames.insert(target);
            run->sentNames.insert(converted->name);
            const FileModel upload{converted->name, converted->path, converted->size, converted->extension};
            vm->model().sendFile(upload, CommonModel::mediaFile, vm->_device, onProgress, onResult);
        },
        _device->name);
}

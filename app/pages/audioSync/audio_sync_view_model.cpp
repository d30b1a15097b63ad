/*
 * Keeps a display and the computer's own player in step through a repeating chain: startPlayVideo
 * waits the play gap, _playOnDisplay sends the index, an accepted answer leads to _startLocalCopy,
 * and the end of that copy calls playVideo, which picks the next start. _setPlayList feeds the
 * chain: it sorts rows into present and missing copies and has the missing ones fetched. The run
 * switch, the play state and the play gap change on screen first and go through _sendSetting,
 * which puts the old value back on a refusal. Callbacks hold a shared pointer to the view model,
 * so it outlives the answers it waits for.
 */
#include "pages/audioSync/audio_sync_view_model.h"

#include "common/translation/string_extension.h"
#include "common/utils/safe_path.h"
#include "config/global_config.h"
#include "device/holo_device.h"
#include "model/play_gap_table.h"
#include "utils/dialog_util.h"
#include "utils/toast_util.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {
// The confirmation box of clearing the copies, in design units.
constexpr double kClearDialogWidth = 300;
constexpr double kClearDialogHeight = 210;
}  // namespace

AudioSyncViewModel::AudioSyncViewModel() : playGapList(PlayGapTable::labels()) {
    // The callback takes the raw this because shared_from_this does not work inside a constructor,
    // where no shared pointer owns the object yet.
    _local.setOnEnded([this] { playVideo(); });
}

// Needs a view model that a shared pointer already owns. The result, captured by a callback, keeps
// the object alive until that callback is dropped.
std::shared_ptr<AudioSyncViewModel> AudioSyncViewModel::self() {
    return std::static_pointer_cast<AudioSyncViewModel>(shared_from_this());
}

QString AudioSyncViewModel::localPathOf(const QString& fileName) {
    return SafePath::join(GlobalConfig::audioSyncPath, fileName).value_or(QString());
}

void AudioSyncViewModel::setDevice(std::shared_ptr<HoloDevice> device) {
    _device = std::move(device);
    _readConfig();
}

void AudioSyncViewModel::_readConfig() {
    if (!_device) return;
    auto vm = self();
    model().readConfig(
        [vm](const ResponseModel<DeviceConfigModel>& response) {
            if (!response.isSuccess() || !response.data) {
                ToastUtil::errorToast("configReadFail");
                return;
            }
            // Both setters run with shouldSend left false: the values come from the display, so
            // they only update the state here and are not sent back.
            vm->setPlayGapIndex(response.data->playGap);
            vm->setDeviceRun(response.data->runStatus == 1);
        },
        _device);
}

void AudioSyncViewModel::openAudioSync() {
    if (!_device) return;
    auto vm = self();
    model().deviceAudioSync(
        true,
        [vm](const ResponseModel<bool>& response) {
            if (!response.isSuccess()) {
                ToastUtil::errorToast("openAudioSyncFail");
                return;
            }
            ToastUtil::successToast("openAudioSyncSuccess");
            // The list is read only once the mode is accepted; a refusal leaves the list on screen
            // as it was.
            vm->refreshPlayList();
        },
        _device);
}

void AudioSyncViewModel::closeAudioSync() {
    if (!_device) return;
    auto vm = self();
    model().deviceAudioSync(
        false,
        [vm](const ResponseModel<bool>& response) {
            if (!response.isSuccess()) {
                ToastUtil::errorToast("closeAudioSyncFail");
                return;
            }
            // The display is paused at once and, one play gap later, plays item 0 of
            // its own list again; nothing of the list before waits any more.
            vm->_stopSteps();
            // Reset after _stopSteps and before _setPlayList. Emptying the list calls
            // startPlayVideo(0) itself: coming from -1 the index differs, so playCount begins at 0
            // again, and a _stopSteps placed later would cancel that new step.
            vm->currentIndex = -1;
            vm->_setPlayList({});
            vm->setIsPlaying(false, true);
            vm->notifyDataChanged({playVideoId});
            ToastUtil::successToast("closeAudioSyncSuccess");
        },
        _device);
}

void AudioSyncViewModel::refreshPlayList() {
    if (!_device) return;
    auto vm = self();
    model().readDevicePlayList(
        [vm](const ResponseModel<QList<PlayListItem>>& response) {
            if (!response.isSuccess()) {
                ToastUtil::errorToast("readPlayListFail");
                return;
            }
            // A success without data counts as an empty list.
            vm->_setPlayList(response.data.value_or(QList<PlayListItem>{}));
        },
        _device);
}

// Example with three rows, where the file of row 0 is on disk, that of row 1 is not, and row 2 has
// an unusable name: existIndexList is [0], notExistIndexList [1, 2], wanted [1] and the progress
// map {2: -1}. Only row 1 is fetched, and as row 2 never reaches 100, the end of the download does
// not start play by itself.
void AudioSyncViewModel::_setPlayList(const QList<PlayListItem>& list) {
    // Raised first, so that callbacks of a download begun for an earlier list find a different
    // number and return; otherwise their indexes would mark rows of this list.
    const quint64 generation = ++_listGeneration;
    QList<PlayListItem> items = list;
    notExistIndexList.clear();
    existIndexList.clear();
    // Progress of an earlier list says nothing about this one.
    notExistPlayListDownloadProgressMap.value().clear();
    QList<int> wanted;
    for (int i = 0; i < items.size(); ++i) {
        items[i].localPath = localPathOf(items[i].fileName);
        if (!items[i].localPath.isEmpty() && QFileInfo(items[i].localPath).isFile()) {
            existIndexList.append(i);
            continue;
        }
        notExistIndexList.append(i);
        // A name that cannot be a file name here can never be found: it is not asked for.
        if (items[i].localPath.isEmpty()) notExistPlayListDownloadProgressMap.value().insert(i, -1);
        else wanted.append(i);
    }
    // Stored before play or a download starts, with the local paths filled in, because shownItem
    // and playVideo look the rows up here.
    playList = items;

    // Also true for an empty list, so index 0 goes to the display then too; closeAudioSync relies
    // on that.
    if (notExistIndexList.isEmpty()) {
        startPlayVideo(0);
    } else if (!wanted.isEmpty() && _device) {
        auto vm = self();
        model().downloadFile(
            wanted, _device,
            [vm, generation](int index, bool ok) {
                if (vm->_listGeneration != generation) return;
                // Entered before the check, which would otherwise still count this row as
                // unfinished.
                vm->_updatePlayListDownloadProgress(index, ok ? 100 : -1);
                vm->_checkPlayListAllDownloadFinish();
            },
            [vm, generation](int index, int percent) {
                if (vm->_listGeneration != generation) return;
                vm->_updatePlayListDownloadProgress(index, percent);
            });
    }
    notifyDataChanged({playListId});
}

// A negative index stands for the download as a whole and marks each row of notExistIndexList as
// failed.
void AudioSyncViewModel::_updatePlayListDownloadProgress(int index, int percent) {
    QMap<int, int>& progress = notExistPlayListDownloadProgressMap.value();
    // Cheap to take: QMap shares its data until one of the inserts below changes progress.
    const QMap<int, int> before = progress;
    if (index < 0) {
        for (int i : notExistIndexList) progress.insert(i, -1);
    } else {
        progress.insert(index, percent >= 100 ? 100 : percent);
    }
    // The link repeats a percent while a message is incomplete: no redraw for that.
    if (progress != before) notifyDataChanged({downloadProgressId});
}

// A row without an entry reads as -1 here and holds play back just like a failed one. With rows 1
// and 3 missing, {1: 100} returns at row 3, while {1: 100, 3: 100} goes on to start item 0 if the
// display runs.
void AudioSyncViewModel::_checkPlayListAllDownloadFinish() {
    const QMap<int, int>& progress = notExistPlayListDownloadProgressMap.value();
    for (int i : notExistIndexList) {
        if (progress.value(i, -1) != 100) return;
    }
    if (deviceRunning.value()) startPlayVideo(0);
}

void AudioSyncViewModel::startPlayVideo(int index) {
    // Starting the same item again keeps its count, which playVideo needs to recognise the last of
    // several plays; a change of item begins at 0.
    if (index != currentIndex) playCount = 0;
    currentIndex = index;
    auto vm = self();
    _steps.after(playGapDelay, [vm] { vm->_playOnDisplay(); });
}

void AudioSyncViewModel::_playOnDisplay() {
    if (!_device) return;
    auto vm = self();
    // The index of this moment: a later start may have changed it during the gap.
    model().playIndex(
        currentIndex,
        // An answer that comes after a stop starts nothing.
        _steps.guard([vm](const ResponseModel<bool>& response) {
            // Refused or unanswered: the sequence stops until the user starts an item.
            if (!response.isSuccess()) return;
            vm->_steps.after(afterPlayAcceptedMs, [vm] { vm->_startLocalCopy(); });
        }),
        _device);
}

void AudioSyncViewModel::_startLocalCopy() {
    // Counted here and not when the start is requested, so a refused command does not use up one
    // of the item's plays.
    playCount += 1;
    playStep += 1;
    // The local copy from its beginning, while the display runs an item of the list.
    const std::optional<PlayListItem> item = shownItem();
    // shownItem is empty while the display is stopped or the index lies outside the list; the
    // player is then let go instead of holding an earlier file.
    if (item && !_pageGone) _local.restart(item->localPath);
    else _local.release();
    notifyDataChanged({playVideoId});
    setIsPlaying(true, true);
}

// A playTimes of 0 repeats the item without limit, a positive number limits its plays, and a
// negative one skips it. With playTimes 2, the first end finds playCount 1 and starts the item
// again; the second finds 2, resets the count and moves on.
void AudioSyncViewModel::playVideo() {
    const QList<PlayListItem>& list = playList.value();
    if (list.isEmpty()) return;
    // Each item once, and the one that just ended once more after a full turn: a
    // list of skipped items ends the search instead of looping.
    for (int looked = 0; looked <= list.size(); ++looked) {
        // Wraps round after the last item. With a single item of playTimes 1, the first pass finds
        // it used up and steps to index 1; the second pass comes back to 0 and starts it with a
        // fresh count.
        if (!_validIndex(currentIndex)) currentIndex = 0;
        const int times = list.at(currentIndex).playTimes.toInt();
        if (times == 0 || (times > 0 && playCount < times)) {
            startPlayVideo(currentIndex);
            return;
        }
        playCount = 0;
        currentIndex += 1;
    }
    // A search that found nothing can leave the index one past the end.
    if (!_validIndex(currentIndex)) currentIndex = 0;
}

// Wraps from the first item to the last: with 3 items, index 0 leads to 2. The play counts are not
// consulted, so an item that playVideo skips can still be reached by hand.
void AudioSyncViewModel::playPrevious() {
    const int length = int(playList.value().size());
    startPlayVideo(currentIndex > 0 ? currentIndex - 1 : length - 1);
}

void AudioSyncViewModel::playNext() {
    const int length = int(playList.value().size());
    startPlayVideo(currentIndex < length - 1 ? currentIndex + 1 : 0);
}

// The caller has already changed the value; without a device nothing is sent and that value stays.
// The callback copies restore, failKey and accepted, since the answer may come after the caller's
// references are gone.
void AudioSyncViewModel::_sendSetting(bool shouldSend, const Send& send, const Step& restore, const QString& failKey,
                                      const Step& accepted) {
    if (!shouldSend || !_device) return;
    auto vm = self();
    send([vm, restore, failKey, accepted](const ResponseModel<bool>& response) {
        if (response.isSuccess()) {
            if (accepted) accepted(*vm);
            return;
        }
        // The restoring setters leave shouldSend false, so undoing a refusal sends nothing and
        // cannot start a loop of refusals.
        restore(*vm);
        if (!failKey.isEmpty()) ToastUtil::errorToast(failKey);
    });
}

void AudioSyncViewModel::destroy() {
    _pageGone = true;
    _local.release();
}

void AudioSyncViewModel::_stopSteps() {
    _steps.cancelAll();
    _local.release();
}

void AudioSyncViewModel::playLocal(bool play) {
    if (play) _local.play();
    else _local.pause();
    setIsPlaying(play, true);
}

void AudioSyncViewModel::setIsPlaying(bool value, bool shouldSend) {
    // Read before the assignment, for the lambda that undoes the change on a refusal.
    const bool previous = isPlaying.value();
    isPlaying = value;
    _sendSetting(
        shouldSend, [this, value](CommonModel::BoolCallback cb) { model().devicePlay(value, std::move(cb), _device); },
        [previous](AudioSyncViewModel& vm) { vm.setIsPlaying(previous); }, QString());
    notifyDataChanged({isPlayingId});
}

void AudioSyncViewModel::setDeviceRun(bool value, bool shouldSend) {
    const bool previous = deviceRunning.value();
    deviceRunning = value;
    // A stopped display shows no local copy; a stop the user asks for also drops
    // every play step still waiting, so that nothing reaches the display after it.
    if (!value) {
        // A stop that is not sent, such as one read from the configuration or the undoing of a
        // refused start, leaves the waiting steps in place.
        if (shouldSend) _steps.cancelAll();
        _local.release();
    }
    // Stays empty for a stop; _sendSetting then has nothing to run on success.
    Step accepted;
    if (value) {
        // Guarded: a stop that follows before the answer starts nothing.
        accepted = _steps.guard([](AudioSyncViewModel& vm) {
            // No item chosen yet (or the list changed under it): the first one.
            if (!vm.playList.value().isEmpty()) vm.startPlayVideo(vm._validIndex(vm.currentIndex) ? vm.currentIndex : 0);
        });
    }
    _sendSetting(
        shouldSend, [this, value](CommonModel::BoolCallback cb) { model().deviceRun(value, std::move(cb), _device); },
        [previous](AudioSyncViewModel& vm) { vm.setDeviceRun(previous); }, QStringLiteral("startDeviceFail"),
        accepted);
    notifyDataChanged({deviceRunStatusId});
}

void AudioSyncViewModel::setPlayGapIndex(int index, bool shouldSend) {
    const int previous = selectedPlayGapIndex.value();
    selectedPlayGapIndex = index;
    // An index outside the table keeps the pause that was in force, so the table is not read out
    // of range.
    if (index >= 0 && index < PlayGapTable::entries().size()) playGapDelay = PlayGapTable::waitMs(index);
    _sendSetting(
        shouldSend, [this, index](CommonModel::BoolCallback cb) { model().setPlayGap(index, std::move(cb), _device); },
        [previous](AudioSyncViewModel& vm) { vm.setPlayGapIndex(previous); }, QStringLiteral("setPlayGapFail"));
    notifyDataChanged({playGapIndexId});
}

QString AudioSyncViewModel::playGapLabel() const {
    const int index = selectedPlayGapIndex.value();
    return index >= 0 && index < playGapList.size() ? playGapList.at(index) : QString();
}

void AudioSyncViewModel::askClearLocalVideos() {
    auto vm = self();
    DialogUtil::showDialog(
        StringExtension::tr("clearVideosSure"), kClearDialogHeight,
        [vm] {
            vm->back();
            vm->clearLocalVideos();
        },
        StringExtension::tr("clearVideos"), *this, kClearDialogWidth);
}

void AudioSyncViewModel::clearLocalVideos() {
    const QString root = GlobalConfig::audioSyncPath;
    const QString support = GlobalConfig::appSupportPath;
    // isSymLink is asked before exists below, because exists follows a link and reports false when
    // its target is gone. A folder that is not there passes all branches without a warning, as
    // there is nothing to delete.
    const QFileInfo info(root);
    // Only the audio-sync folder below the application-support folder, never through
    // a link; links inside it are removed, not followed.
    if (support.isEmpty() || !SafePath::isInside(support, root) || QDir::cleanPath(root) == QDir::cleanPath(support)) {
        qWarning() << "audio sync: the copies folder is not inside the application-support folder; nothing deleted";
    } else if (info.isSymLink() || (info.exists() && !info.isDir())) {
        qWarning() << "audio sync: the copies folder is not a plain folder; nothing deleted";
    } else if (info.exists() && !QDir(root).removeRecursively()) {
        qWarning() << "audio sync: some local copies could not be deleted";
    }
    // Runs after each of the branches above, a refused or failed deletion included.
    playList = QList<PlayListItem>{};
    notifyDataChanged({playListId});
}

std::optional<PlayListItem> AudioSyncViewModel::shownItem() const {
    if (!deviceRunning.value() || !_validIndex(currentIndex)) return std::nullopt;
    return playList.value().at(currentIndex);
}

AudioSyncViewModel::CopyState AudioSyncViewModel::copyState(int index) const {
    // A row without progress reads as 0 and so counts as downloading, unlike in
    // _checkPlayListAllDownloadFinish, where the default is -1.
    const int percent = notExistPlayListDownloadProgressMap.value().value(index, 0);
    if (existIndexList.contains(index) || percent == 100) return CopyState::present;
    if (percent < 0) return CopyState::failed;
    return CopyState::downloading;
}

int AudioSyncViewModel::downloadPercent(int index) const {
    // The -1 of a failed row comes out as 0.
    return qBound(0, notExistPlayListDownloadProgressMap.value().value(index, 0), 100);
}

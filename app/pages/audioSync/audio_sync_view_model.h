#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/rx.h"
#include "common/utils/timed_steps.h"
#include "model/play_list_item.h"
#include "pages/audioSync/audio_sync_model.h"
#include "widget/video/local_player.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class HoloDevice;

// Audio sync with one display: the display plays an item of its play list by index
// while the computer plays its local copy of the same file, so the computer's sound
// runs with the display's picture. Missing copies are first fetched over the
// download link; the end of a local copy picks the next item by the play counts.
// The local player lives here, across every redraw of the page; stopping the
// display drops every play step still waiting.
class AudioSyncViewModel : public CommonViewModel<AudioSyncModel> {
public:
    static inline const QString deviceRunStatusId = QStringLiteral("DeviceRunStatus");
    static inline const QString isPlayingId = QStringLiteral("IsPlaying");
    static inline const QString playListId = QStringLiteral("PlayList");
    static inline const QString playVideoId = QStringLiteral("PlayVideo");
    static inline const QString downloadProgressId = QStringLiteral("UpdatePlayListDownloadProgress");
    static inline const QString playGapIndexId = QStringLiteral("PlayGapIndex");

    // The pause after the display accepted a play command, before the local copy starts.
    // The timed steps go through DelayScheduler; a stop drops them.
    static constexpr int afterPlayAcceptedMs = 200;
    // The play-gap choices are PlayGapTable's: the label shown and the pause before
    // every play command. A choice's position is the value the display stores.

    Rx<bool> deviceRunning = BoolExtension::listen(false);
    Rx<bool> isPlaying = BoolExtension::listen(false);
    Rx<QList<PlayListItem>> playList;
    int currentIndex = -1;
    // Indexes whose local copy was missing or present at the last list taken.
    QList<int> notExistIndexList;
    QList<int> existIndexList;
    // Play-list index to download percent: 0..99 running, 100 done, -1 failed.
    Rx<QMap<int, int>> notExistPlayListDownloadProgressMap;
    Rx<int> selectedPlayGapIndex = IntExtension::listen(0);
    int playGapDelay = 500;
    // How often the current item has been started on the display.
    int playCount = 0;
    QStringList playGapList;
    // Play commands the display accepted so far: each starts the local copy again
    // from its beginning.
    quint64 playStep = 0;

    AudioSyncViewModel();

    // The page has gone: the local copy stops with it (play steps already waiting still
    // reach the display, but start no local copy).
    void destroy() override;

    // The player of the local copy while an item is shown (the page shows it).
    std::shared_ptr<VideoPlayer> player() const { return _local.player(); }
    // Play steps still waiting.
    int pendingSteps() const { return _steps.pending(); }

    const std::shared_ptr<HoloDevice>& device() const { return _device; }
    // Stores the display and reads its configuration (play gap, run state).
    void setDevice(std::shared_ptr<HoloDevice> device);

    // Audio-sync mode on, then the play list is read.
    void openAudioSync();
    // Audio-sync mode off: the list is emptied and the display paused.
    void closeAudioSync();
    void refreshPlayList();

    // Plays `index` on the display one play gap from now, and its local copy once the
    // display accepted it.
    void startPlayVideo(int index);
    // After the local copy ended: the next item by the play counts.
    void playVideo();
    void playPrevious();
    void playNext();

    // The play and pause buttons: the local player, then the display.
    void playLocal(bool play);
    void setIsPlaying(bool value, bool shouldSend = false);
    // Stopping the display (sent) drops every play step that still waits, and the local player.
    void setDeviceRun(bool value, bool shouldSend = false);
    void setPlayGapIndex(int index, bool shouldSend = false);

    // Asks first; "sure" closes the box and clears the local copies.
    void askClearLocalVideos();
    // Deletes the audio-sync folder (and nothing outside it) and empties the list.
    void clearLocalVideos();

    // The item the video area shows: the current one while the display runs.
    std::optional<PlayListItem> shownItem() const;
    // What a row's state mark shows.
    enum class CopyState { present, failed, downloading };
    CopyState copyState(int index) const;
    // The download percent of `index`, 0 before any progress arrived.
    int downloadPercent(int index) const;
    // The label of the chosen play gap; "" when the choice is outside the table.
    QString playGapLabel() const;

    // Where the local copy of `fileName` lives; "" when the name cannot be one file
    // name inside the audio-sync folder.
    static QString localPathOf(const QString& fileName);

private:
    std::shared_ptr<AudioSyncViewModel> self();
    void _readConfig();
    void _setPlayList(const QList<PlayListItem>& list);
    void _updatePlayListDownloadProgress(int index, int percent);
    void _checkPlayListAllDownloadFinish();
    // Sends a changed setting when asked: a refusal shows the old value again through
    // `restore`, with the error toast `failKey` unless it is ""; an acceptance runs `accepted`.
    using Send = std::function<void(CommonModel::BoolCallback)>;
    using Step = std::function<void(AudioSyncViewModel&)>;
    void _sendSetting(bool shouldSend, const Send& send, const Step& restore, const QString& failKey,
                      const Step& accepted = {});
    void _playOnDisplay();
    void _startLocalCopy();
    bool _validIndex(int index) const { return index >= 0 && index < playList.value().size(); }

    void _stopSteps();

    std::shared_ptr<HoloDevice> _device;
    LocalPlayer _local;
    TimedSteps _steps;
    bool _pageGone = false;
    quint64 _listGeneration = 0;  // counts the lists taken; downloads of older ones are ignored
};

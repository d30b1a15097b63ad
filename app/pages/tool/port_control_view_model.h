#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/utils/timed_steps.h"
#include "model/file_model.h"
#include "model/play_list_item.h"
#include "pages/tool/serial_frame.h"
#include "widget/video/local_player.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct PendingAdd;
class SerialPortDriver;
class SerialPortFactory;

// One opening of the serial-port control dialog: the ports, the local video list, the
// current item, its local player and the frames that drive a display through its
// serial input. It is made afresh at every opening; steps still waiting when the
// dialog closes run to their end and write their frames, while "stop" drops them.
class PortControlViewModel : public ViewModelBase {
public:
    static inline const QString currentPlayVideoIndexId = QStringLiteral("CurrentPlayVideoIndex");
    static inline const QString playListId = QStringLiteral("PlayList");
    static inline const QString selectedSerialPortIndexId = QStringLiteral("SelectedSerialPortIndex");
    static inline const QString playGapIndexId = QStringLiteral("PlayGapIndex");
    static inline const QString isRunningId = QStringLiteral("isRunning");

    // The waits of the timed steps.
    static constexpr int startToContinueMs = 400;
    static constexpr int continueDelayMs = 100;

    // Reads the port names once, through `ports` (none: no port is listed). The timed
    // steps wait through DelayScheduler.
    explicit PortControlViewModel(SerialPortFactory* ports);
    ~PortControlViewModel() override;

    QStringList serialPortList;
    int selectedSerialPortIndex = 0;
    QList<PlayListItem> playList;
    QStringList videoIndexList;
    int currentPlayVideoIndex = 1;  // 1-based
    bool isPlaying = true;
    bool isRunning = false;
    int selectedPlayGapIndex = 0;

    // The open port, if any: the one handle this opening holds.
    SerialPortDriver* serialPort() const { return _port.get(); }
    QString serialPortName() const { return _portName; }
    // The player of the current local video (the dialog shows it), while there is one.
    std::shared_ptr<VideoPlayer> player() const { return _local.player(); }
    // The local path to play now: set while running with a current row.
    std::optional<QString> currentVideoPath() const;
    // Steps still waiting.
    int pendingSteps() const { return _steps.pending(); }

    void refreshPlayList();
    void setSelectedSerialPortIndex(int position);
    void setSelectedPlayGapIndex(int position);
    // True when the chosen port is open for the command that follows.
    bool checkSerialPort();

    // The controls; each checks the port first.
    void start();
    void stop();
    void playNext();
    void playPre();
    void playPause();
    void pressContinuePlay();
    // The continue step: continue is written 100 ms later, to the port of that moment.
    void continuePlay();
    // The item drop-down: label k at 1-based position k.
    void chooseVideoIndex(int k);

    // The local video has played to its end: the next item.
    void onVideoEnded();

    // The list: rewrite SerialPortText.txt, then read it again.
    void addVideo();
    void addFiles(const QList<FileModel>& files);
    void deleteVideo(int row);
    void moveUpPlayItem(int row);
    void moveDownPlayItem(int row);

    // The dialog has closed: the local player goes; the port closes once no step waits.
    void dialogClosed();

private:
    std::shared_ptr<PortControlViewModel> self();
    void later(int ms, std::function<void()> step);
    // False when a frame could not be written whole (the action ends there).
    bool writeFrame(const QByteArray& frame);
    void closePort();
    void closePortWhenIdle();
    void toast(const char* key);
    // The current item's local video from its beginning (none while not running).
    void restartVideo();
    // Next or previous: the frame, the new current item, then the continue step.
    void skipTo(SerialCommand command, int index);
    void waitGapThenContinue();
    bool writeList(const QString& text);
    void copyNext(std::shared_ptr<PendingAdd> add);

    SerialPortFactory* _ports;
    std::unique_ptr<SerialPortDriver> _port;
    QString _portName;
    LocalPlayer _local;
    TimedSteps _steps;
    bool _dialogOpen = true;
};

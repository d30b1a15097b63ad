/*
 * Sends commands as frames to a display on the serial port while a local player follows along. The
 * usual path of a control is port check, frame, change of state, notification; delayed follow-ups
 * pass through later. List edits write the text file and then call refreshPlayList, which reads it
 * back, so the file decides what playList holds. The constructor reads the port names but not the
 * list, so refreshPlayList has to run before there is one. The object must be owned by a shared
 * pointer, as self relies on that.
 */
#include "pages/tool/port_control_view_model.h"

#include "common/translation/string_extension.h"
#include "common/utils/safe_path.h"
#include "common/view/widget/busy_overlay.h"
#include "config/global_config.h"
#include "common/utils/delay_scheduler.h"
#include "pages/playList/play_list_edits.h"
#include "pages/tool/chunked_file_copy.h"
#include "model/play_gap_table.h"
#include "pages/tool/serial_frame_writer.h"
#include "pages/tool/serial_port_text.h"
#include "platform/platform_components.h"
#include "utils/toast_util.h"
#include "utils/zyr_file_util.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

// The videos of one add, copied one after the other before the list is written.
struct PendingAdd {
    struct Copy {
        QString source;
        QString target;
        qint64 bytes = 0;
    };
    QList<PlayListItem> rows;
    QList<Copy> copies;
    qint64 totalBytes = 0;
    qint64 copiedBytes = 0;
    // Set once a real copy begins, so the overlay is dismissed at the end only if it was shown.
    bool showsProgress = false;
};

PortControlViewModel::PortControlViewModel(SerialPortFactory* ports) : _ports(ports) {
    _local.setOnEnded([this] { onVideoEnded(); });
    if (!_ports) return;
    if (std::unique_ptr<SerialPortDriver> lister = _ports->create()) serialPortList = lister->listPorts();
}

PortControlViewModel::~PortControlViewModel() { closePort(); }

std::shared_ptr<PortControlViewModel> PortControlViewModel::self() {
    return std::static_pointer_cast<PortControlViewModel>(shared_from_this());
}

// --- Timed steps and the port ------------------------------------------------------

void PortControlViewModel::later(int ms, std::function<void()> step) {
    auto me = self();
    // The step keeps this state alive: a step that is waiting runs even after the
    // dialog has gone (only "stop" drops it).
    _steps.after(ms, [me, step = std::move(step)] {
        // The step runs first because it may queue another: the 400 ms step of start queues the
        // 100 ms continue, and the port must stay open for that.
        step();
        me->closePortWhenIdle();
    });
}

bool PortControlViewModel::checkSerialPort() {
    if (serialPortList.isEmpty()) {
        toast("plzChooseSerialPort");
        return false;
    }
    if (selectedSerialPortIndex < 0 || selectedSerialPortIndex >= serialPortList.size()) return false;
    const QString name = serialPortList[selectedSerialPortIndex];
    // The handle stays open while the same port is chosen: reopening would pulse the
    // modem lines before every command.
    if (_port && _port->isOpen() && _portName == name) return true;
    // Reached when another port is chosen or none is open. The old handle is closed first, so a
    // failed open leaves no port at all.
    closePort();
    if (!_ports) return false;
    std::unique_ptr<SerialPortDriver> port = _ports->create();
    if (!port) return false;
    if (!port->open(name)) {
        qWarning().noquote() << "serial port" << name << "did not open:" << port->lastError();
        return false;
    }
    _port = std::move(port);
    _portName = name;
    return true;
}

bool PortControlViewModel::writeFrame(const QByteArray& frame) {
    // Lets the local video go on without a display: after onVideoEnded finds no port, the later
    // continue step gets true here and still plays.
    if (!_port) return true;  // nothing to write to
    if (SerialFrameWriter::write(*_port, frame)) return true;
    qWarning().noquote() << "serial port" << _portName << "write failed:" << _port->lastError();
    toast("serialWriteFailed");
    // The next control opens the port afresh.
    closePort();
    return false;
}

void PortControlViewModel::closePort() {
    if (_port) _port->close();
    _port.reset();
    _portName.clear();
}

void PortControlViewModel::closePortWhenIdle() {
    // Both conditions count: a closed dialog with a continue step still waiting keeps the port,
    // and later tries again after that step.
    if (!_dialogOpen && _steps.pending() == 0) closePort();
}

void PortControlViewModel::dialogClosed() {
    _dialogOpen = false;
    _local.release();
    closePortWhenIdle();
}

void PortControlViewModel::toast(const char* key) {
    ToastUtil::showPcToast(currentContext(), StringExtension::tr(QString::fromLatin1(key)));
}

// --- Selections ----------------------------------------------------------------------

void PortControlViewModel::setSelectedSerialPortIndex(int position) {
    // The port itself changes only at the next checkSerialPort, which sees that the names differ.
    selectedSerialPortIndex = position;
    notifyDataChanged({selectedSerialPortIndexId});
}

void PortControlViewModel::setSelectedPlayGapIndex(int position) {
    // waitGapThenContinue reads this when it queues its step, so a wait already running keeps its
    // old length.
    selectedPlayGapIndex = position;
    notifyDataChanged({playGapIndexId});
}

std::optional<QString> PortControlViewModel::currentVideoPath() const {
    if (!isRunning || currentPlayVideoIndex < 1 || currentPlayVideoIndex > playList.size()) return std::nullopt;
    return playList[currentPlayVideoIndex - 1].localPath;
}

void PortControlViewModel::restartVideo() {
    const std::optional<QString> path = currentVideoPath();
    // Steps that still run after the dialog has closed take the release branch: their frames go
    // out, but no local video starts.
    if (_dialogOpen && path) _local.restart(*path, isPlaying);
    else _local.release();
}

// --- Controls ------------------------------------------------------------------------

void PortControlViewModel::start() {
    if (!checkSerialPort()) return toast("openSerialPortFailed");
    if (!writeFrame(SerialFrame::of(SerialCommand::start))) return;
    // The continue frame leaves about 500 ms after start: 400 here and 100 in continuePlay. A stop
    // before that drops whichever is waiting.
    later(startToContinueMs, [this] {
        continuePlay();
        // Must precede restartVideo, which finds no path while isRunning is false. The
        // notification comes last so that the dialog draws the new player.
        isRunning = true;
        restartVideo();
        notifyDataChanged({isRunningId});
    });
}

void PortControlViewModel::stop() {
    // Whatever the port does, nothing that waits goes out after a stop.
    _steps.cancelAll();
    if (!checkSerialPort()) return toast("openSerialPortFailed");
    if (!writeFrame(SerialFrame::of(SerialCommand::stop))) return;
    isRunning = false;
    _local.release();
    notifyDataChanged({isRunningId});
}

void PortControlViewModel::playNext() {
    // Wraps round: with 5 rows, item 4 goes to 5 and item 5 to 1.
    skipTo(SerialCommand::next, currentPlayVideoIndex < playList.size() ? currentPlayVideoIndex + 1 : 1);
}

void PortControlViewModel::playPre() {
    skipTo(SerialCommand::previous, currentPlayVideoIndex > 1 ? currentPlayVideoIndex - 1 : int(playList.size()));
}

void PortControlViewModel::skipTo(SerialCommand command, int index) {
    if (!checkSerialPort()) return toast("openSerialPortFailed");
    if (!writeFrame(SerialFrame::of(command))) return;
    // Changed only after the frame is written, so a failed write leaves the old item current here
    // too.
    currentPlayVideoIndex = index;
    restartVideo();
    notifyDataChanged({currentPlayVideoIndexId});
    continuePlay();
}

void PortControlViewModel::playPause() {
    if (!checkSerialPort()) return toast("openSerialPortFailed");
    if (!writeFrame(SerialFrame::of(SerialCommand::pause))) return;
    isPlaying = false;
    _local.pause();
}

void PortControlViewModel::pressContinuePlay() {
    if (!checkSerialPort()) return toast("openSerialPortFailed");
    continuePlay();
}

void PortControlViewModel::continuePlay() {
    later(continueDelayMs, [this] {
        // The port is not checked again: the frame goes to the one open at that moment. If the
        // write fails, isPlaying and the player stay as they are.
        if (!writeFrame(SerialFrame::of(SerialCommand::resume))) return;
        isPlaying = true;
        _local.play();
    });
}

void PortControlViewModel::waitGapThenContinue() {
    // With a gap of 2000 ms the local video restarts after 2000 and the continue frame goes out
    // after about 2100.
    later(PlayGapTable::waitMs(selectedPlayGapIndex), [this] {
        continuePlay();
        restartVideo();
        notifyDataChanged({currentPlayVideoIndexId});
    });
}

void PortControlViewModel::chooseVideoIndex(int k) {
    // Play item names a row in one byte: a later row would play another one.
    if (k > SerialFrame::maxPlayItemRows) return toast("videoIndexTooLarge");
    if (k < 1) return;
    currentPlayVideoIndex = k;
    if (!checkSerialPort()) return toast("openSerialPortFailed");
    // k is 1 to maxPlayItemRows here, and the dereference relies on the two tests above. Rows
    // count from 0 in the frame: item 5 is sent as row 4.
    if (!writeFrame(*SerialFrame::playItem(k - 1))) return;
    waitGapThenContinue();
}

// --- The local video -----------------------------------------------------------------

void PortControlViewModel::onVideoEnded() {
    // After the last row play item can name, the list starts over.
    const int reachable = qMin(int(playList.size()), SerialFrame::maxPlayItemRows);
    // With 5 reachable rows, 4 becomes 5 and 5 becomes 1. An empty list also gives 1.
    currentPlayVideoIndex = currentPlayVideoIndex < reachable ? currentPlayVideoIndex + 1 : 1;
    // A port that does not open is reported but does not end the round: the next local video still
    // comes after the gap.
    if (!checkSerialPort()) toast("openSerialPortFailed");
    // A write that fails ends the action: no gap, no continue.
    else if (!writeFrame(*SerialFrame::playItem(currentPlayVideoIndex - 1))) return;
    waitGapThenContinue();
}

// --- The list ------------------------------------------------------------------------

void PortControlViewModel::refreshPlayList() {
    playList = SerialPortText::parse(ZyrFileUtil::readContent(GlobalConfig::serialPortTextPath));
    videoIndexList.clear();
    for (int i = 1; i <= playList.size(); ++i) videoIndexList << QString::number(i);
    // The item drop-down never shows past the last row.
    if (!playList.isEmpty() && currentPlayVideoIndex > playList.size()) currentPlayVideoIndex = int(playList.size());
    // An edit of the list under the running item plays the file now in its place.
    if (isRunning && currentVideoPath().value_or(QString()) != _local.source()) restartVideo();
    notifyDataChanged({currentPlayVideoIndexId, playListId});
}

bool PortControlViewModel::writeList(const QString& text) {
    const QFileInfo path(GlobalConfig::serialPortTextPath);
    const FileWriteResult written = ZyrFileUtil::saveStringContentToLocal(text, path.fileName(), path.absolutePath());
    // Callers go on to refreshPlayList whether this worked or not, so after a failed write the
    // dialog shows what the file really holds.
    if (!written.ok) {
        qWarning().noquote() << "cannot write" << path.filePath() << written.error;
        toast("saveFail");
    }
    return written.ok;
}

void PortControlViewModel::addVideo() {
    auto me = self();
    ZyrFileUtil::pickFiles(true, StringExtension::tr("plzSelectFile"),
                           [me](const QList<FileModel>& files) { me->addFiles(files); }, PickFileType::video);
}

void PortControlViewModel::addFiles(const QList<FileModel>& files) {
    if (files.isEmpty()) return;
    const QString folder = GlobalConfig::serialPortVideoPath;
    if (!QDir().mkpath(folder)) {
        qWarning().noquote() << "cannot create" << folder;
        return toast("copyVideoFailed");
    }
    auto add = std::make_shared<PendingAdd>();
    bool refused = false;
    for (const FileModel& file : files) {
        const std::optional<QString> target = SafePath::join(folder, file.name);
        // A refused name drops only that file: of three files with one refused, two are added and
        // one message is shown.
        if (!target || !SerialPortText::isListableName(file.name)) {
            refused = true;
            continue;
        }
        const qint64 bytes = QFileInfo(file.path).size();
        add->rows.append(PlayListItem{file.name, SerialPortText::sizeText(bytes), QString(), QString(), *target});
        add->copies.append({file.path, *target, bytes});
        add->totalBytes += bytes;
    }
    if (refused) toast("fileNameIllegal");
    if (add->rows.isEmpty()) return;
    copyNext(add);
}

void PortControlViewModel::copyNext(std::shared_ptr<PendingAdd> add) {
    // A file already in the folder under that name stays; its row refers to it.
    while (!add->copies.isEmpty() && QFileInfo::exists(add->copies.first().target)) {
        // Skipped files count as done, or the bar could not reach its end: with two files of equal
        // size and the first present, it starts at 0.5.
        add->copiedBytes += add->copies.takeFirst().bytes;
    }
    if (add->copies.isEmpty()) {
        if (add->showsProgress) BusyOverlay::dismiss();
        // Reached once nothing is left to copy. The rows are appended to the file's present text,
        // not to playList, which may be older by now.
        const QString text = ZyrFileUtil::readContent(GlobalConfig::serialPortTextPath);
        writeList(SerialPortText::append(text, add->rows));
        refreshPlayList();
        return;
    }
    const PendingAdd::Copy copy = add->copies.takeFirst();
    auto me = self();
    add->showsProgress = true;
    BusyOverlay::showProgress(add->totalBytes > 0 ? double(add->copiedBytes) / double(add->totalBytes) : 0);
    ChunkedFileCopy::copy(
        copy.source, copy.target,
        [add](qint64 copied, qint64) {
            if (add->totalBytes <= 0) return;
            BusyOverlay::showProgress(double(add->copiedBytes + copied) / double(add->totalBytes));
        },
        [me, add, copy](bool ok) {
            if (!ok) {
                // The list stays as it was; copies made before this one stay in the folder.
                BusyOverlay::dismiss();
                qWarning().noquote() << "cannot copy" << copy.source << "to" << copy.target;
                return me->toast("copyVideoFailed");
            }
            add->copiedBytes += copy.bytes;
            me->copyNext(add);
        });
}

void PortControlViewModel::deleteVideo(int row) {
    if (row < 0 || row >= playList.size()) return;
    const QString name = playList[row].fileName;
    QList<PlayListItem> kept;
    for (const PlayListItem& item : playList) {
        // Goes by name, so all rows of that name leave the list: deleting the first of a, b, a
        // leaves b. The video file stays in the folder.
        if (item.fileName != name) kept.append(item);
    }
    writeList(SerialPortText::encode(kept));
    refreshPlayList();
}

void PortControlViewModel::moveUpPlayItem(int row) {
    // Works on a copy; playList changes only when the file is read back. The current number stays
    // where it is, so if another file moves under it while running, refreshPlayList plays that
    // one.
    QList<PlayListItem> moved = playList;
    if (!PlayListEdits::moveUp(moved, row)) return;
    writeList(SerialPortText::encode(moved));
    refreshPlayList();
}

void PortControlViewModel::moveDownPlayItem(int row) {
    QList<PlayListItem> moved = playList;
    // When moveDown refuses, nothing is written or notified.
    if (!PlayListEdits::moveDown(moved, row)) return;
    writeList(SerialPortText::encode(moved));
    refreshPlayList();
}

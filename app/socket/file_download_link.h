#pragma once
#include "config/global_config.h"
#include "model/fail_reason.h"
#include "socket/download_message_saver.h"
#include "socket/socket_manager.h"
#include "socket/transfer_config.h"
#include "socket/transfer_frames.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;

// Fetches items of a display's current play list over its download link and saves
// each into a folder (the audio-sync folder by default) under the name the display
// gives, as its bytes arrive.
//
// One connection for the whole list: the request N, index..., then one message per
// file; a message is complete when all its declared bytes are in and the link has
// been silent for downloadSilenceMs, and the single byte N then asks for the next
// file. Bytes past a message's declared length are dropped. The socket is closed
// after the last file.
//
// Outcomes, each exactly once, on the event loop and never inside download():
// - onFinish(index, true) after onProgress(index, 100) when a file is saved;
// - onFinish(index, false) for an index that does not fit in the request (outside
//   0..255, or beyond the 255th), a malformed message, a name that is not one safe
//   file name, a failed write, and for every index still waiting when the link
//   fails, ends, or sends no byte of its message for downloadStallMs;
// - onFinish(-1, false) alone when the link cannot be opened.
// onProgress(index, percent) reports the share of the message received, again after
// every silence while a message is incomplete.
class FileDownloadLink : public QObject {
    Q_OBJECT
public:
    using FinishCallback = std::function<void(int index, bool ok)>;
    using ProgressCallback = std::function<void(int index, int percent)>;

    // Starts the download of `indexes`, in that order, and returns at once. An empty
    // list does nothing and calls nothing. The link deletes itself when done.
    static QPointer<FileDownloadLink> download(const TransferConfig& config, const QList<int>& indexes,
                                               FinishCallback onFinish, ProgressCallback onProgress,
                                               const QString& folder = GlobalConfig::audioSyncPath);

    ~FileDownloadLink() override;

    // Why the link gave up ("" while it runs or after a full download), and its
    // reason (none then).
    QString failure() const { return _failure; }
    FailReason reason() const { return _reason; }

private:
    enum class Stage { connecting, receiving, done };

    FileDownloadLink(const TransferConfig& config, FinishCallback onFinish, ProgressCallback onProgress,
                     const QString& folder);
    void _start(const QList<int>& indexes);
    void _connect();
    void _adopt(SocketHandle socket);
    void _onConnected();
    void _onReadyRead();
    void _feed(QByteArrayView bytes);
    void _onSilence();
    void _completeCurrent();
    void _abandon(FailReason reason, const QString& why);
    void _finish(int index, bool ok);
    void _progress(int index, int percent);
    void _end();

    TransferConfig _config;
    FinishCallback _onFinish;
    ProgressCallback _onProgress;

    Stage _stage = Stage::connecting;
    QList<int> _indexes;   // the requested ones, in order
    QList<int> _refused;   // ones the request cannot carry
    int _cursor = 0;
    SocketHandle _socket;
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<ClockTimer> _silenceTimer;
    std::unique_ptr<ClockTimer> _stallTimer;
    TransferFrames::DownloadMessageReader _reader;
    DownloadMessageSaver _saver;
    QString _failure;
    FailReason _reason = FailReason::none;
};

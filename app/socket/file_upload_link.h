#pragma once
#include "model/fail_reason.h"
#include "model/file_model.h"
#include "socket/socket_manager.h"
#include "socket/transfer_config.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QTcpSocket;

// Sends one local file to a display's upload link: one connection per file, the
// message 0x01, T, L, name, data. The file is streamed from disk in 4096-byte
// pieces, handed to the socket up to 64 KiB at a time (one write), the next ones
// only when those have been written out, so memory does not grow with the file.
//
// Progress: 10 once connected, then per piece the share of the file written
// (truncated), reported once its hand-over has been written out; 100 with the
// last one. The result is true only when the display's side has taken every byte:
// the socket's send queue has drained (where the system shows it), or else the
// display has closed the link after the last byte. It is false for a refused or
// timed-out connection, a file that cannot be read, a link that breaks or ends in
// any stage, and when no byte leaves for uploadStallMs while sending or while the
// send queue drains. The tag is only handed back. Each callback runs on the event
// loop, never inside send(), and the result exactly once.
class FileUploadLink : public QObject {
    Q_OBJECT
public:
    using ProgressCallback = std::function<void(int percent, int tag)>;
    using ResultCallback = std::function<void(bool ok, int tag)>;

    // Starts the upload of `file` (FileModel::name and FileModel::path) to
    // config.address : config.uploadPort and returns at once. The link deletes
    // itself after the result; the pointer becomes null then.
    static QPointer<FileUploadLink> send(const TransferConfig& config, const FileModel& file, int tag,
                                         ProgressCallback onProgress, ResultCallback onResult);

    ~FileUploadLink() override;

    // Stops the upload: the link is reset and the result (false, reason cancelled)
    // is called at once. Nothing after the result.
    void cancel();

    // Most bytes that waited in the socket at one time (one hand-over at most).
    qint64 largestPendingWrite() const { return _largestPending; }
    // Why the upload failed ("" while it runs or after success), and its reason
    // (none while it runs or after success).
    QString failure() const { return _failure; }
    FailReason reason() const { return _reason; }

private:
    enum class Stage { connecting, sending, draining, done };

    FileUploadLink(const TransferConfig& config, const FileModel& file, int tag, ProgressCallback onProgress,
                   ResultCallback onResult);
    void _start();
    void _adopt(SocketHandle socket);
    void _onConnected();
    void _onReadable();
    void _onLinkEnded();
    void _pump();
    bool _handOver();
    bool _report(int percent);
    void _drain();
    void _checkDrain();
    qint64 _sendQueue() const;
    void _fail(FailReason reason, const QString& why);
    void _end(bool ok);

    TransferConfig _config;
    FileModel _fileModel;
    int _tag;
    ProgressCallback _onProgress;
    ResultCallback _onResult;

    Stage _stage = Stage::connecting;
    SocketHandle _socket;
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<ClockTimer> _stallTimer;  // no byte has left for uploadStallMs
    QTimer _drainTimer;  // looks at the send queue while it drains (a poll, not a deadline)
    qint64 _queued = -1;  // bytes in the send queue at the last look
    bool _waitingForClose = false;  // no send queue to look at: the display's close ends it
    QFile _file;
    qint64 _total = 0;
    qint64 _sent = 0;
    bool _headerSent = false;
    bool _pumping = false;
    QList<qint64> _inFlight;  // ends of the pieces handed over, not yet reported
    QByteArray _out;          // the hand-over being written
    qint64 _largestPending = 0;
    QString _failure;
    FailReason _reason = FailReason::none;
};

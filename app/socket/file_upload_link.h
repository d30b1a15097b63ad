#pragma once
#include "model/fail_reason.h"
#include "model/file_model.h"
#include "socket/socket_manager.h"
#include "socket/transfer_config.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QTcpSocket;

// Sends one local file to a display's upload link: one connection per file, the
// message 0x01, T, L, name, data. The file is streamed from disk and handed to the
// system in pieces of up to TransferFrames::uploadPieceSize (4 MiB, the header with
// the first), the next one once the socket has written the last out, so memory stays
// within two pieces whatever the file's size.
//
// Progress is what the display has taken: the bytes written out less the socket's
// send queue (where the system shows it, else the bytes written out), as the share of
// the file, truncated: 0 once connected, then each time the value rises; 100 once the
// display has taken the whole message. The result is true only when the display has
// read every byte: the send queue has drained, the link's half of the connection is
// ended, and the display closes the connection in order within uploadCloseWaitMs
// (with no send queue to look at: within uploadStallMs). It is false for a refused or
// timed-out connection, a file that cannot be read, a link that is reset (a display
// that closes with bytes unread resets it), ends early or breaks, and when the display
// takes no byte for uploadStallMs at any stage. The tag is only handed back. Each
// callback runs on the event loop, never inside send(), and the result exactly once.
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

    // Bytes of the message the display has taken so far (header included).
    qint64 taken() const { return _taken; }
    // Most bytes that waited in the socket's own buffer at one time (one piece at most).
    qint64 largestPendingWrite() const { return _largestPending; }
    // Why the upload failed ("" while it runs or after success), and its reason
    // (none while it runs or after success).
    QString failure() const { return _failure; }
    FailReason reason() const { return _reason; }

private:
    // draining: everything is written out, the display has not taken all of it yet;
    // closing: it has, the link's half is ended, the display's close is awaited.
    enum class Stage { connecting, sending, draining, closing, done };

    FileUploadLink(const TransferConfig& config, const FileModel& file, int tag, ProgressCallback onProgress,
                   ResultCallback onResult);
    void _start();
    void _adopt(SocketHandle socket);
    void _onConnected();
    void _onReadable();
    void _onDisplayClosed();
    void _onLinkEnded();
    void _pump();
    bool _handOver();
    bool _report(int percent);
    void _look();
    void _endOurHalf();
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
    std::unique_ptr<ClockTimer> _stallTimer;  // the display has taken no byte for uploadStallMs
    std::unique_ptr<ClockTimer> _closeTimer;  // the display has not closed the link in time
    QTimer _lookTimer;  // looks at what the display has taken (a poll, not a deadline)
    bool _queueVisible = false;  // the system shows the send queue
    QFile _file;
    qint64 _total = 0;        // file bytes
    qint64 _headerLength = 0;
    qint64 _sent = 0;         // file bytes handed to the socket
    qint64 _handed = 0;       // message bytes handed to the socket
    qint64 _taken = 0;        // message bytes the display has taken
    int _percent = -1;        // the last progress reported
    bool _headerSent = false;
    bool _pumping = false;
    QByteArray _out;          // the piece being handed over
    qint64 _largestPending = 0;
    QString _failure;
    FailReason _reason = FailReason::none;
};

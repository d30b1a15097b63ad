#include "socket/file_upload_link.h"

#include "common/utils/guarded_call.h"
#include "common/utils/program_end.h"
#include "socket/transfer_frames.h"

#include <QTcpSocket>
#include <QtDebug>
#include <exception>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <cstring>
#endif
#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace {
// Most bytes handed to the socket at once: header and pieces, at least one piece.
constexpr qint64 maxHandOver = 16 * TransferFrames::uploadPieceSize;
// How often the send queue is looked at while it drains.
constexpr int drainLookMs = 10;
}  // namespace

QPointer<FileUploadLink> FileUploadLink::send(const TransferConfig& config, const FileModel& file, int tag,
                                              ProgressCallback onProgress, ResultCallback onResult) {
    auto* link = new FileUploadLink(config, file, tag, std::move(onProgress), std::move(onResult));
    QPointer<FileUploadLink> guard(link);
    ProgramEnd::deleteAtEnd(link);
    link->_start();
    return guard;
}

FileUploadLink::FileUploadLink(const TransferConfig& config, const FileModel& file, int tag,
                               ProgressCallback onProgress, ResultCallback onResult)
    : _config(config),
      _fileModel(file),
      _tag(tag),
      _onProgress(std::move(onProgress)),
      _onResult(std::move(onResult)),
      _clock(Clock::orSystem(config.clock)) {
    // A precise timer: the stall never ends early.
    _stallTimer = _clock->timer([this] {
        _fail(FailReason::timeout,
              _stage == Stage::draining ? QStringLiteral("the display took no byte for %1 ms").arg(_config.uploadStallMs)
                                        : QStringLiteral("no byte left for %1 ms").arg(_config.uploadStallMs));
    });
    _drainTimer.setInterval(drainLookMs);
    connect(&_drainTimer, &QTimer::timeout, this, &FileUploadLink::_checkDrain);
}

FileUploadLink::~FileUploadLink() = default;

void FileUploadLink::cancel() { _fail(FailReason::cancelled, QStringLiteral("cancelled")); }

void FileUploadLink::_start() {
    // The file is opened first, so a file that cannot be read never opens a link.
    _file.setFileName(_fileModel.path);
    if (!_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const QString why = QStringLiteral("cannot open %1: %2").arg(_fileModel.path, _file.errorString());
        QTimer::singleShot(0, this, [this, why] { _fail(FailReason::fileError, why); });
        return;
    }
    if (_file.isSequential()) {
        QTimer::singleShot(0, this, [this] { _fail(FailReason::fileError, QStringLiteral("not a regular file")); });
        return;
    }
    _total = _file.size();

    // Unbuffered: a piece goes straight to the system when it has room, without
    // waking the event loop for each one.
    SocketManager::connect(
        _config.address, _config.uploadPort,
        [this](ConnectState state, SocketHandle socket) {
            if (state != ConnectState::success || !socket) {
                _fail(FailReason::noLink, QStringLiteral("cannot connect"));
                return;
            }
            _adopt(std::move(socket));
        },
        _config.connectTimeoutMs, this, QIODevice::ReadWrite | QIODevice::Unbuffered, _clock);
}

void FileUploadLink::_adopt(SocketHandle socket) {
    _socket = std::move(socket);
    QTcpSocket* s = _socket.get();
    connect(s, &QTcpSocket::bytesWritten, this, &FileUploadLink::_pump);
    connect(s, &QTcpSocket::disconnected, this, &FileUploadLink::_onLinkEnded);
    connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError) {
        if (_stage == Stage::draining && _waitingForClose && s->error() == QAbstractSocket::RemoteHostClosedError) {
            _onLinkEnded();  // the display closing is the end we wait for
            return;
        }
        _fail(FailReason::noLink, QStringLiteral("link error: %1").arg(s->errorString()));
    });
    connect(s, &QTcpSocket::readyRead, this, &FileUploadLink::_onReadable);
    // The link may have ended between the connect and this turn.
    if (s->state() != QAbstractSocket::ConnectedState) {
        _fail(FailReason::noLink, QStringLiteral("link closed before the file was sent"));
        return;
    }
    _onConnected();
}

void FileUploadLink::_onConnected() {
    if (_stage != Stage::connecting) return;
    _stage = Stage::sending;
    _stallTimer->start(_config.uploadStallMs);
    if (!_report(10)) return;
    _pump();
}

void FileUploadLink::_onReadable() {
    if (_stage == Stage::done) return;
    // The queue is looked at first: the read below may find the link's end and close it.
    if (_stage == Stage::draining && !_waitingForClose) {
        _checkDrain();
        if (_stage == Stage::done) return;
    }
    // Whatever the display might send is dropped. An unbuffered socket that reads the
    // end of the link this way closes without a signal, so its state is looked at.
    _socket->readAll();
    if (_socket->state() != QAbstractSocket::ConnectedState) _onLinkEnded();
}

void FileUploadLink::_onLinkEnded() {
    if (_stage == Stage::done) return;
    if (_stage == Stage::draining && _waitingForClose) {
        _end(true);
        return;
    }
    _fail(FailReason::noLink, _stage == Stage::draining ? QStringLiteral("link closed before the display took the file")
                                                        : QStringLiteral("link closed before the file was sent"));
}

void FileUploadLink::_pump() {
    if (_pumping || _stage != Stage::sending) return;
    _pumping = true;
    while (_stage == Stage::sending && _socket->bytesToWrite() == 0) {
        // Everything handed over has left the socket's buffer: one progress per piece.
        const QList<qint64> written = std::exchange(_inFlight, {});
        bool reported = true;
        for (qint64 end : written) {
            if (!(reported = _report(TransferFrames::percent(end, _total)))) break;
        }
        if (!reported) break;
        if (_headerSent && _sent >= _total) {
            _drain();
            break;
        }
        // What the system could not take yet waits in the socket; bytesWritten
        // brings us back here once it has gone out.
        if (!_handOver()) break;
    }
    _pumping = false;
}

bool FileUploadLink::_handOver() {
    // The next pieces, as many as fit in one hand-over; the header goes with the first.
    _out.resize(0);
    if (!_headerSent) _out.append(TransferFrames::uploadHeader(_fileModel.name, _total));
    const qint64 header = _out.size();
    qint64 end = _sent;
    do {
        const qint64 next = TransferFrames::nextPieceEnd(end, _total);
        if (!_inFlight.isEmpty() && header + (next - _sent) > maxHandOver) break;
        _inFlight.append(next);
        end = next;
    } while (end < _total);

    const qint64 length = end - _sent;
    _out.resize(header + length);
    char* data = _out.data() + header;
    for (qint64 got = 0; got < length;) {
        const qint64 n = _file.read(data + got, length - got);
        if (n <= 0) {
            _fail(FailReason::fileError, QStringLiteral("reading %1 failed: %2")
                      .arg(_fileModel.path, n < 0 ? _file.errorString() : QStringLiteral("the file got shorter")));
            return false;
        }
        got += n;
    }
    if (_socket->write(_out.constData(), _out.size()) != _out.size()) {
        _fail(FailReason::writeFailed, QStringLiteral("write failed: %1").arg(_socket->errorString()));
        return false;
    }
    _headerSent = true;
    _sent = end;
    _stallTimer->start(_config.uploadStallMs);  // bytes left: the stall starts again
    _largestPending = std::max(_largestPending, _socket->bytesToWrite());
    _socket->flush();
    return true;
}

bool FileUploadLink::_report(int percent) {
    if (!guardedCall("upload progress callback", _onProgress, percent, _tag)) {
        _fail(FailReason::cancelled, QStringLiteral("progress callback threw"));
        return false;
    }
    return _stage != Stage::done;
}

void FileUploadLink::_drain() {
#ifdef Q_OS_UNIX
    // A reset that arrived after the last write is still pending on the socket.
    int pending = 0;
    socklen_t size = sizeof pending;
    if (::getsockopt(int(_socket->socketDescriptor()), SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending != 0) {
        _fail(FailReason::noLink,
              QStringLiteral("link error: %1").arg(QString::fromLocal8Bit(std::strerror(pending))));
        return;
    }
#endif
    _stage = Stage::draining;
    _file.close();
    _stallTimer->start(_config.uploadStallMs);
    if (_config.useSendQueue && _sendQueue() >= 0) {
        _queued = _sendQueue();
        _drainTimer.start();
        _checkDrain();
        return;
    }
    // No send queue to look at: the display shows it has the file by closing the link
    // once ours has ended its half.
    _waitingForClose = true;
#ifdef Q_OS_UNIX
    ::shutdown(int(_socket->socketDescriptor()), SHUT_WR);
#endif
}

qint64 FileUploadLink::_sendQueue() const {
#ifdef Q_OS_LINUX
    int queued = 0;
    if (_socket && ::ioctl(int(_socket->socketDescriptor()), SIOCOUTQ, &queued) == 0) return queued;
#endif
    return -1;
}

void FileUploadLink::_checkDrain() {
    if (_stage != Stage::draining || _waitingForClose) return;
    if (_socket->state() != QAbstractSocket::ConnectedState) {
        _onLinkEnded();
        return;
    }
    const qint64 queued = _sendQueue();
    if (queued < 0) {
        _fail(FailReason::writeFailed, QStringLiteral("the send queue cannot be read"));
        return;
    }
    if (queued == 0) {
        // Every byte is acknowledged by the display's side.
        _end(true);
        return;
    }
    if (queued < _queued) {
        _queued = queued;
        _stallTimer->start(_config.uploadStallMs);
    }
}

void FileUploadLink::_fail(FailReason reason, const QString& why) {
    if (_stage == Stage::done) return;
    _failure = why;
    _reason = reason;
    qWarning().noquote() << "upload of" << _fileModel.name << "failed (" + toString(reason) + "):" << why;
    _end(false);
}

void FileUploadLink::_end(bool ok) {
    if (_stage == Stage::done) return;
    _stage = Stage::done;
    _stallTimer->stop();
    _drainTimer.stop();
    _file.close();
    if (_socket) {
        QObject::disconnect(_socket.get(), nullptr, this, nullptr);
        // After success the link closes in order; after a failure it is reset.
        if (ok) {
            _socket->disconnectFromHost();
        } else {
            _socket->abort();
        }
    }
    deleteLater();
    guardedCall("upload result callback", _onResult, ok, _tag);
}

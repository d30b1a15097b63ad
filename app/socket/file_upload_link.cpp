#include "socket/file_upload_link.h"

#include "common/utils/guarded_call.h"
#include "common/utils/program_end.h"
#include "socket/transfer_frames.h"

#include <QTcpSocket>
#include <QtDebug>
#include <exception>
#include <utility>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace {
// How often what the display has taken is looked at (acknowledgements raise no event).
constexpr int lookMs = 10;
// Most pieces handed over in one turn of the event loop while the system takes them
// whole, so a fast link still lets the loop run.
constexpr int piecesPerTurn = 4;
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
    // Precise timers: the stall never ends early.
    _stallTimer = _clock->timer([this] {
        _fail(FailReason::timeout, QStringLiteral("the display took no byte for %1 ms").arg(_config.uploadStallMs));
    });
    _closeTimer = _clock->timer([this] {
        _fail(FailReason::timeout, QStringLiteral("the display did not close the link within %1 ms of the last byte")
                                       .arg(_queueVisible ? _config.uploadCloseWaitMs : _config.uploadStallMs));
    });
    _lookTimer.setInterval(lookMs);
    connect(&_lookTimer, &QTimer::timeout, this, &FileUploadLink::_look);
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

    // Unbuffered: a piece goes straight to the system as far as it has room, and
    // nothing is read from the link behind the link's back.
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
    _queueVisible = _config.useSendQueue && _sendQueue() >= 0;
    _headerLength = TransferFrames::uploadHeader(_fileModel.name, _total).size();
    _stallTimer->start(_config.uploadStallMs);
    _lookTimer.start();
    _percent = 0;
    if (!_report(0)) return;
    _pump();
}

void FileUploadLink::_onReadable() {
    if (_stage == Stage::done) return;
#ifdef Q_OS_UNIX
    // The display sends nothing but its end. It is looked at before it is read: the
    // socket reads a reset as an orderly end, and a reset is what a display that
    // closes with bytes unread sends.
    const int fd = int(_socket->socketDescriptor());
    char scratch[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            // Dropped.
            if (_socket->read(scratch, n) != n) {
                _fail(FailReason::noLink, QStringLiteral("reading the link failed: %1").arg(_socket->errorString()));
                return;
            }
            continue;
        }
        if (n == 0) {
            _onDisplayClosed();
            return;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        _fail(FailReason::noLink,
              QStringLiteral("the display reset the link: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
#endif
    // Elsewhere a reset cannot be told from a close. An unbuffered socket that reads the
    // end of the link this way closes without a signal, so its state is looked at.
    _socket->readAll();
    if (_socket->state() != QAbstractSocket::ConnectedState) _onDisplayClosed();
}

void FileUploadLink::_onDisplayClosed() {
    // Closed in order, the display had read what had reached it; it has the file when
    // that was all of it.
    if (_stage == Stage::draining) _look();
    if (_stage == Stage::done) return;
    if (_stage == Stage::closing || (_stage == Stage::draining && _taken == _handed)) {
        _end(true);
        return;
    }
    _fail(FailReason::noLink, QStringLiteral("the display closed the link before it had the file"));
}

void FileUploadLink::_onLinkEnded() {
    if (_stage == Stage::done) return;
    _fail(FailReason::noLink, _stage == Stage::sending ? QStringLiteral("link closed before the file was sent")
                                                       : QStringLiteral("link closed before the display took the file"));
}

void FileUploadLink::_pump() {
    if (_pumping || _stage != Stage::sending) return;
    _pumping = true;
    int pieces = 0;
    while (_stage == Stage::sending && _socket->bytesToWrite() == 0) {
        // The last piece has left the socket's buffer.
        _look();
        if (_stage != Stage::sending) break;
        if (_headerSent && _sent >= _total) {
            if (_queueVisible) {
                _stage = Stage::draining;
                _file.close();
                _look();
            } else {
                _endOurHalf();
            }
            break;
        }
        if (++pieces > piecesPerTurn) {
            QMetaObject::invokeMethod(this, &FileUploadLink::_pump, Qt::QueuedConnection);
            break;
        }
        // What the system cannot take yet waits in the socket; bytesWritten brings us
        // back here once it has gone out.
        if (!_handOver()) break;
    }
    _pumping = false;
}

bool FileUploadLink::_handOver() {
    // The next piece; the header goes with the first.
    const qint64 header = _headerSent ? 0 : _headerLength;
    const qint64 length = std::min(std::max<qint64>(TransferFrames::uploadPieceSize - header, 0), _total - _sent);
    _out.resize(header + length);
    if (header > 0) {
        const QByteArray bytes = TransferFrames::uploadHeader(_fileModel.name, _total);
        std::memcpy(_out.data(), bytes.constData(), size_t(header));
    }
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
    _sent += length;
    _handed += _out.size();
    _largestPending = std::max(_largestPending, _socket->bytesToWrite());
    return true;
}

bool FileUploadLink::_report(int percent) {
    if (!guardedCall("upload progress callback", _onProgress, percent, _tag)) {
        _fail(FailReason::cancelled, QStringLiteral("progress callback threw"));
        return false;
    }
    return _stage != Stage::done;
}

void FileUploadLink::_look() {
    if (_stage != Stage::sending && _stage != Stage::draining) return;
    // Written out is what left the socket's own buffer; of that, the send queue holds
    // what the display has not acknowledged yet.
    const qint64 written = _handed - _socket->bytesToWrite();
    qint64 taken = written;
    if (_queueVisible) {
        const qint64 queued = _sendQueue();
        if (queued < 0) {
            _fail(FailReason::writeFailed, QStringLiteral("the send queue cannot be read"));
            return;
        }
        taken = written - queued;
    }
    if (taken > _taken) {
        _taken = taken;
        _stallTimer->start(_config.uploadStallMs);  // the display took bytes: the stall starts again
        const int percent = TransferFrames::uploadProgress(_taken, _headerLength, _total);
        if (percent > _percent) {
            _percent = percent;
            if (!_report(percent)) return;
        }
    }
    if (_stage == Stage::draining && _taken >= _handed) _endOurHalf();
}

void FileUploadLink::_endOurHalf() {
    _file.close();
#ifdef Q_OS_UNIX
    const int fd = int(_socket->socketDescriptor());
    // A reset that arrived after the last write is still pending on the socket.
    int pending = 0;
    socklen_t size = sizeof pending;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending != 0) {
        _fail(FailReason::noLink,
              QStringLiteral("link error: %1").arg(QString::fromLocal8Bit(std::strerror(pending))));
        return;
    }
    // The display reads the declared length and then closes: ending our half tells it
    // nothing more comes, and its close or reset answers.
    if (::shutdown(fd, SHUT_WR) != 0) {
        _fail(FailReason::noLink, QStringLiteral("the link ended before the display closed it: %1")
                                      .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
#endif
    _stage = Stage::closing;
    _lookTimer.stop();
    _stallTimer->stop();
    // Without a send queue to look at, the display may still be taking what the system
    // holds: it has the stall time to take it and close.
    _closeTimer->start(_queueVisible ? _config.uploadCloseWaitMs : _config.uploadStallMs);
}

qint64 FileUploadLink::_sendQueue() const {
#ifdef Q_OS_LINUX
    int queued = 0;
    if (_socket && ::ioctl(int(_socket->socketDescriptor()), SIOCOUTQ, &queued) == 0) return queued;
#endif
    return -1;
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
    _closeTimer->stop();
    _lookTimer.stop();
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

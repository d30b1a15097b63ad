#include "socket/file_download_link.h"

#include "common/utils/guarded_call.h"
#include "common/utils/program_end.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtDebug>

namespace {
// Most bytes taken from the socket at once.
constexpr qint64 readChunk = 1 << 20;
}  // namespace

QPointer<FileDownloadLink> FileDownloadLink::download(const TransferConfig& config, const QList<int>& indexes,
                                                      FinishCallback onFinish, ProgressCallback onProgress,
                                                      const QString& folder) {
    auto* link = new FileDownloadLink(config, std::move(onFinish), std::move(onProgress), folder);
    QPointer<FileDownloadLink> guard(link);
    ProgramEnd::deleteAtEnd(link);
    link->_start(indexes);
    // Turns null once the link has deleted itself, so a caller must test it before each use.
    return guard;
}

FileDownloadLink::FileDownloadLink(const TransferConfig& config, FinishCallback onFinish,
                                   ProgressCallback onProgress, const QString& folder)
    : _config(config),
      _onFinish(std::move(onFinish)),
      _onProgress(std::move(onProgress)),
      _clock(Clock::orSystem(config.clock)),
      _saver(folder) {
    // Precise timers: the silence decides when a file is complete, never end it early.
    _silenceTimer = _clock->timer([this] { _onSilence(); });
    _stallTimer =
        _clock->timer([this] { _abandon(FailReason::timeout, QStringLiteral("no data for %1 ms").arg(_config.downloadStallMs)); });
}

FileDownloadLink::~FileDownloadLink() = default;

void FileDownloadLink::_start(const QList<int>& indexes) {
    for (int index : indexes) {
        // The request carries its count in one byte, hence the limit of 255. Of 300 valid indexes,
        // the first 255 are requested and the other 45 are reported as failed before the
        // connection is tried.
        if (TransferFrames::isDownloadIndex(index) && _indexes.size() < 255)
            _indexes.append(index);
        else
            _refused.append(index);
    }
    if (_indexes.isEmpty() && _refused.isEmpty()) {
        _stage = Stage::done;
        deleteLater();
        return;
    }
    // Answers come later, never inside download().
    QTimer::singleShot(0, this, [this] {
        for (int index : std::as_const(_refused)) {
            qWarning() << "download link: index" << index << "cannot be requested";
            _finish(index, false);
        }
        if (_indexes.isEmpty()) {
            _end();
            return;
        }
        _connect();
    });
}

void FileDownloadLink::_connect() {
    SocketManager::connect(
        _config.address, _config.downloadPort,
        [this](ConnectState state, SocketHandle socket) {
            if (state != ConnectState::success || !socket || socket->state() != QAbstractSocket::ConnectedState) {
                qWarning() << "download link failed (noLink): cannot connect";
                _failure = QStringLiteral("cannot connect");
                _reason = FailReason::noLink;
                _finish(-1, false);
                _end();
                return;
            }
            _adopt(std::move(socket));
        },
        _config.connectTimeoutMs, this, QIODevice::ReadWrite, _clock);
}

void FileDownloadLink::_adopt(SocketHandle socket) {
    _socket = std::move(socket);
    QTcpSocket* s = _socket.get();
    s->setReadBufferSize(readChunk);
    connect(s, &QTcpSocket::readyRead, this, &FileDownloadLink::_onReadyRead);
    connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError) {
        _abandon(FailReason::noLink, QStringLiteral("link error: %1").arg(s->errorString()));
    });
    connect(s, &QTcpSocket::disconnected, this, [this] {
        _abandon(FailReason::noLink, QStringLiteral("link closed by the display"));
    });
    _onConnected();
}

void FileDownloadLink::_onConnected() {
    if (_stage != Stage::connecting) return;
    _stage = Stage::receiving;
    _feed({});  // progress 0 for the first index, and the silence check armed
    if (_stage != Stage::receiving) return;
    const auto request = TransferFrames::downloadRequest(_indexes);
    if (!request || _socket->write(*request) != request->size()) {
        _abandon(FailReason::writeFailed, QStringLiteral("request could not be written"));
        return;
    }
    _stallTimer->start(_config.downloadStallMs);
}

void FileDownloadLink::_onReadyRead() {
    if (_stage != Stage::receiving) {
        _socket->readAll();
        return;
    }
    const QByteArray bytes = _socket->read(readChunk);
    if (bytes.isEmpty()) return;
    const qint64 before = _reader.received();
    _feed(bytes);
    if (_stage == Stage::receiving && _reader.received() > before) _stallTimer->start(_config.downloadStallMs);
    // More may wait in the socket's buffer than one read takes.
    if (_stage == Stage::receiving && _socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &FileDownloadLink::_onReadyRead);
}

void FileDownloadLink::_feed(QByteArrayView bytes) {
    _silenceTimer->stop();
    const auto step = _reader.feed(bytes);
    if (step.nameReady && !_saver.begin(*_reader.name()))
        qWarning().noquote() << "download link: index" << _indexes[_cursor] << _saver.error();
    if (!step.data.isEmpty() && !_saver.failed() && !_saver.write(step.data))
        qWarning().noquote() << "download link: index" << _indexes[_cursor] << "write failed:" << _saver.error();
    _progress(_indexes[_cursor], _reader.progress());
    if (_stage == Stage::receiving) _silenceTimer->start(_config.downloadSilenceMs);
}

void FileDownloadLink::_onSilence() {
    if (_stage != Stage::receiving) return;
    if (!_reader.whole()) {
        _feed({});  // still waiting: report again and check after another silence
        return;
    }
    _completeCurrent();
    if (_stage != Stage::receiving) return;
    if (_cursor >= _indexes.size()) {
        _end();
        return;
    }
    if (_socket->write(TransferFrames::downloadNextRequest(int(_indexes.size()))) != 1) {
        _abandon(FailReason::writeFailed, QStringLiteral("next request could not be written"));
        return;
    }
    _stallTimer->start(_config.downloadStallMs);
}

void FileDownloadLink::_completeCurrent() {
    const int index = _indexes[_cursor];
    qInfo().noquote() << QStringLiteral("qemor:文件总大小->%1").arg(_reader.received());
    bool ok = false;
    if (_reader.malformed()) {
        qWarning().noquote() << "download link: index" << index << "malformed message:" << _reader.problem();
    } else if (_saver.failed()) {
        qWarning().noquote() << "download link: index" << index << "not saved:" << _saver.error();
    } else {
        const FileWriteResult saved = _saver.commit();
        ok = saved.ok;
        if (!ok) qWarning().noquote() << "download link: index" << index << "not saved:" << saved.error;
    }
    if (_reader.extraBytes() > 0)
        qWarning() << "download link: index" << index << "dropped" << _reader.extraBytes() << "bytes past its end";
    // Does nothing after a successful commit; after a malformed message it removes the data
    // already written.
    _saver.discard();
    // Reader and cursor move on before the callbacks run, so the link's state already belongs to
    // the next index when the caller's code executes.
    _reader = TransferFrames::DownloadMessageReader();
    ++_cursor;
    if (ok) _progress(index, 100);
    _finish(index, ok);
}

void FileDownloadLink::_abandon(FailReason reason, const QString& why) {
    if (_stage != Stage::receiving) return;
    _silenceTimer->stop();
    _stallTimer->stop();
    // Nothing more is read: a message already whole is kept, the rest fail.
    QObject::disconnect(_socket.get(), nullptr, this, nullptr);
    if (_cursor < _indexes.size() && _reader.whole()) _completeCurrent();
    if (_cursor < _indexes.size()) {
        _failure = why;
        _reason = reason;
        qWarning().noquote() << "download link failed (" + toString(reason) + "):" << why << "-"
                             << (_indexes.size() - _cursor) << "file(s) not received";
    }
    _saver.discard();
    while (_cursor < _indexes.size()) _finish(_indexes[_cursor++], false);
    _end();
}

void FileDownloadLink::_progress(int index, int percent) { guardedCall("download progress callback", _onProgress, index, percent); }

void FileDownloadLink::_finish(int index, bool ok) { guardedCall("download finish callback", _onFinish, index, ok); }

void FileDownloadLink::_end() {
    if (_stage == Stage::done) return;
    _stage = Stage::done;
    _silenceTimer->stop();
    _stallTimer->stop();
    _saver.discard();
    if (_socket) {
        QObject::disconnect(_socket.get(), nullptr, this, nullptr);
        _socket->abort();
    }
    deleteLater();
}

/*
 * Streams one file at a time to disk through a QSaveFile. begin() checks the name and opens the
 * target, write() appends, and commit() moves the result into place, after which begin() may be
 * called again. _error links these steps: once it is set, write() and commit() refuse until the
 * next begin() clears it.
 */
#include "socket/download_message_saver.h"

#include "common/utils/safe_path.h"

#include <QDir>

namespace {
// The name as a log can show it: control characters become "?".
QString printable(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control) c = QLatin1Char('?');
    }
    return out;
}
}  // namespace

DownloadMessageSaver::DownloadMessageSaver(QString folder) : _folder(std::move(folder)) {}

DownloadMessageSaver::~DownloadMessageSaver() { discard(); }

bool DownloadMessageSaver::begin(const QString& name) {
    // Drops a file left open by an earlier begin(), so its partial content never takes its final
    // name.
    discard();
    _error.clear();
    _target.clear();
    const QString fileName = name.isEmpty() ? QStringLiteral("Unknown.txt") : name;
    if (_folder.isEmpty()) {
        _error = QStringLiteral("no folder for downloads");
        return false;
    }
    const auto path = SafePath::join(_folder, fileName);
    if (!path) {
        _error = QStringLiteral("refused file name: %1").arg(printable(fileName));
        return false;
    }
    if (!QDir().mkpath(_folder)) {
        _error = QStringLiteral("cannot create folder %1").arg(_folder);
        return false;
    }
    _target = *path;
    _file = std::make_unique<QSaveFile>(_target);
    // Without this, QSaveFile could write straight into the target when no temporary file can be
    // made, and a broken transfer would then damage the older copy.
    _file->setDirectWriteFallback(false);
    if (!_file->open(QIODevice::WriteOnly)) {
        _error = _file->errorString();
        _file.reset();
        return false;
    }
    return true;
}

bool DownloadMessageSaver::write(QByteArrayView bytes) {
    if (failed() || !_file) {
        if (!failed()) _error = QStringLiteral("no file started");
        return false;
    }
    if (bytes.isEmpty()) return true;
    if (_file->write(bytes.data(), bytes.size()) != bytes.size()) {
        _error = _file->errorString();
        // Only the file goes; _error stays set, which is what makes later writes and commit()
        // fail.
        discard();
        return false;
    }
    return true;
}

FileWriteResult DownloadMessageSaver::commit() {
    FileWriteResult result;
    if (failed() || !_file) {
        result.error = failed() ? _error : QStringLiteral("no file started");
        discard();
        return result;
    }
    if (!_file->commit()) {
        _error = _file->errorString();
        result.error = _error;
        _file.reset();
        return result;
    }
    _file.reset();
    result.ok = true;
    result.path = _target;
    return result;
}

void DownloadMessageSaver::discard() {
    if (_file) {
        _file->cancelWriting();
        _file.reset();  // the temporary file goes with it
    }
}

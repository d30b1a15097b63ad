/*
 * Passes calls on to one media backend while it exists and turns the backend's callbacks into Qt
 * signals. Once dispose() has taken the backend away, calls do nothing and queries give 0, false
 * or a null image, while the source, failure, mode and volume kept here can still be read.
 */
#include "widget/video/video_player.h"

VideoPlayer::VideoPlayer(std::unique_ptr<MediaPlayerBackend> backend, QObject* parent)
    : QObject(parent), _backend(std::move(backend)) {
    if (!_backend) return;
    // The backend calls these on the event loop.
    _backend->setFrameCallback([this] {
        ++_frames;
        emit frameReady();
    });
    _backend->setStateCallback([this] {
        const bool ended = isCompleted();
        // State reports may repeat, so completed is emitted on a change alone: once with true at
        // the end, once with false when the file plays again.
        if (ended != _ended) {
            _ended = ended;
            emit completed(ended);
        }
        emit stateChanged();
    });
    _backend->setErrorCallback([this](const QString& reason) { fail(reason); });
}

VideoPlayer::~VideoPlayer() { dispose(); }

void VideoPlayer::open(const QString& source) {
    if (!_backend) return;
    _source = source;
    // A failure belongs to one source; left in place, it would make hasFailed() true for the new
    // one.
    _failure.clear();
    if (!_backend->valid()) {
        // Reported on the next turn, as a backend reports its own failures.
        QMetaObject::invokeMethod(this, [this] { fail(QStringLiteral("no media player")); }, Qt::QueuedConnection);
        return;
    }
    _backend->load(source);
    _backend->play();
}

void VideoPlayer::fail(const QString& reason) {
    // hasFailed() tests this text for emptiness, so an empty reason must be replaced.
    _failure = reason.isEmpty() ? QStringLiteral("playback failed") : reason;
    emit failed(_failure);
}

void VideoPlayer::play() {
    if (!_backend) return;
    // A file that has played to its end starts again from its beginning.
    if (_backend->completed()) _backend->seek(0);
    _backend->play();
}

void VideoPlayer::pause() {
    if (_backend) _backend->pause();
}

void VideoPlayer::playOrPause() {
    if (isPlaying()) pause();
    else play();
}

void VideoPlayer::seek(double seconds) {
    if (_backend) _backend->seek(seconds);
}

void VideoPlayer::setPlaylistMode(PlaylistMode mode) {
    _mode = mode;
    if (_backend) _backend->setLooping(mode == PlaylistMode::single);
}

void VideoPlayer::setVolume(double percent) {
    // Clamped before it is stored: 130 becomes 100, and volume() returns that.
    _volume = qBound(0.0, percent, 100.0);
    if (_backend) _backend->setVolume(_volume);
}

bool VideoPlayer::isPlaying() const { return _backend && _backend->isPlaying(); }
bool VideoPlayer::isCompleted() const { return _backend && _backend->completed(); }
double VideoPlayer::position() const { return _backend ? _backend->position() : 0; }
double VideoPlayer::duration() const { return _backend ? _backend->duration() : 0; }
QImage VideoPlayer::currentFrame() const { return _backend ? _backend->currentFrame() : QImage(); }

void VideoPlayer::setRenderSize(const QSize& size) {
    if (_backend) _backend->setRenderSize(size);
}

void VideoPlayer::dispose() {
    if (!_backend) return;
    // Moved out first, so calls made during the shutdown find no backend and a second dispose()
    // returns at once. The callbacks are cleared before stop() so that stopping cannot report back
    // into this object.
    std::unique_ptr<MediaPlayerBackend> backend = std::move(_backend);
    backend->setFrameCallback({});
    backend->setStateCallback({});
    backend->setErrorCallback({});
    backend->stop();
    backend.reset();
    // Emitted after the backend is gone, so listeners read isPlaying() as false.
    emit stateChanged();
}

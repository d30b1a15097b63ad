#include "widget/video/local_player.h"

#include "platform/platform_registry.h"

#include <QTimer>

LocalPlayer::~LocalPlayer() { release(); }

void LocalPlayer::restart(const QString& path, bool playing) {
    release();
    MediaPlayerFactory* factory = Platform::get<MediaPlayerFactory>();
    if (!factory) return;
    _player = std::make_shared<VideoPlayer>(factory->create());
    std::weak_ptr<VideoPlayer> current = _player;
    _ended = QObject::connect(_player.get(), &VideoPlayer::completed, &_context, [this, current](bool ended) {
        // A report that the file plays again is no end.
        if (!ended) return;
        QTimer::singleShot(0, &_context, [this, current] {
            if (_onEnded && _player && _player == current.lock()) _onEnded();
        });
    });
    _player->setVolume(100);
    _player->open(path);
    if (!playing) _player->pause();
}

void LocalPlayer::play() {
    if (_player) _player->play();
}

void LocalPlayer::pause() {
    if (_player) _player->pause();
}

void LocalPlayer::release() {
    if (!_player) return;
    QObject::disconnect(_ended);
    const std::shared_ptr<VideoPlayer> gone = std::move(_player);
    _player.reset();
    // A view may still hold it for a moment: it shows nothing more and plays no more.
    gone->dispose();
}

#pragma once
#include "platform/platform_components.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>

// What happens when the current file ends: stop there, or play it again.
enum class PlaylistMode { none, single };

// One media player (the platform's backend) as the screens use it. It belongs to
// its video view; after the view is gone (dispose) every call does nothing.
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    explicit VideoPlayer(std::unique_ptr<MediaPlayerBackend> backend, QObject* parent = nullptr);
    ~VideoPlayer() override;

    bool valid() const { return _backend && _backend->valid(); }
    bool isDisposed() const { return !_backend; }

    // Opens a local path or a network address; playback starts at once.
    void open(const QString& source);
    QString source() const { return _source; }
    void play();
    void pause();
    void playOrPause();
    void seek(double seconds);
    void setPlaylistMode(PlaylistMode mode);
    PlaylistMode playlistMode() const { return _mode; }
    // 0 to 100.
    void setVolume(double percent);
    double volume() const { return _volume; }

    bool isPlaying() const;
    bool isCompleted() const;
    // The current source could not be opened or played (see failed()).
    bool hasFailed() const { return !_failure.isEmpty(); }
    QString failure() const { return _failure; }
    double position() const;
    double duration() const;
    QImage currentFrame() const;
    int framesRendered() const { return _frames; }
    void setRenderSize(const QSize& size);

    // Stops playback and releases the backend.
    void dispose();

signals:
    void frameReady();
    void stateChanged();
    // The end of playback: true when the file has played to its end, false when
    // playing starts again.
    void completed(bool ended);
    // The source could not be opened, or playing it failed; `reason` says why.
    void failed(const QString& reason);

private:
    void fail(const QString& reason);

    std::unique_ptr<MediaPlayerBackend> _backend;
    QString _source;
    QString _failure;
    PlaylistMode _mode = PlaylistMode::none;
    double _volume = 100;
    bool _ended = false;
    int _frames = 0;
};

#pragma once
#include "widget/video/video_player.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class VideoControls;
class FullScreenVideo;

// How the picture fills the view: stretched to it, or whole with its aspect ratio.
enum class VideoFit { fill, contain };

// A video view on one media player. The player is created with the view, opens the
// first source given (videoPath, filePath, videoUrl) and is released with the view.
// After the first frame, onCreated gets the player, then it plays (autoPlay) or
// pauses. A view given a `player` instead only shows it: its owner opens, plays
// and releases it, so the player outlives the view (a redraw of the page).
// The computer is kept awake while any view plays.
class VideoPlay : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> videoPath;
        std::optional<QString> filePath;
        std::optional<QString> videoUrl;
        // A player kept by someone else, shown in place of a source.
        std::shared_ptr<VideoPlayer> player;
        std::function<void(std::shared_ptr<VideoPlayer>)> onCreated;
        VideoFit fit = VideoFit::contain;
        bool autoPlay = true;
        bool showControls = false;
        // Shown in place of the picture when the source cannot be played; "" shows black.
        QString failureText;
    };

    static inline const QString sourceErrorText = QStringLiteral("数据源错误~");
    // The translation key of the text shown when the media library is missing.
    static inline const QString playerMissingKey = QStringLiteral("videoPlayerMissing");

    explicit VideoPlay(Options options, QWidget* parent = nullptr);
    ~VideoPlay() override;

    // Null when no source was given or no media player is available.
    std::shared_ptr<VideoPlayer> player() const { return _player; }
    // The source taken (empty when none was given).
    QString source() const { return _source; }
    bool hasSourceError() const { return _sourceError; }
    // The player could not play the source (or there is no player for it).
    bool hasPlaybackFailure() const;
    QString failureText() const { return _options.failureText; }
    void setFailureText(const QString& text);
    // The platform's media library could not be loaded: the view shows why.
    bool isPlayerMissing() const { return _playerMissing; }
    // onCreated has run (after the first frame).
    bool isCreated() const { return _created; }
    VideoFit fit() const { return _options.fit; }
    QWidget* controls() const;
    bool isFullScreen() const { return _fullScreen != nullptr; }
    void setFullScreen(bool on);

    // Views playing now (each holds the computer awake).
    static int playingViews();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void onFrame();
    void onState();
    void holdAwake(bool on);
    void updateRenderSize();
    void layoutControls();

    Options _options;
    QString _source;
    bool _sourceError = false;
    bool _playerMissing = false;
    bool _created = false;
    bool _holdingAwake = false;
    bool _ownsPlayer = true;
    std::shared_ptr<VideoPlayer> _player;
    VideoControls* _controls = nullptr;
    QPointer<QWidget> _fullScreen;  // the FullScreenVideo window while it is open
};

// Draws the player's current frame into `target` by `fit`, on black.
void paintVideoFrame(QPainter& painter, const QRect& target, const QImage& frame, VideoFit fit);

/*
 * Shows a media player's frames in a widget and, on request, in a second window that covers the
 * screen. The view's constructor picks a source or takes a ready player, connects to its signals,
 * sets the render size and then opens the source if the player is its own. After that the player's
 * signals drive it: a frame leads to a repaint, a state change updates the controls and the wake
 * lock. The controls and the second window hold weak pointers to the player, so neither keeps it
 * alive. The count of playing views is shared by the whole process.
 */
#include "widget/video/video_play.h"

#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "platform/platform_registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>

namespace {
// Changed in holdAwake() alone, which lets a view count at most once.
int g_playingViews = 0;

// Cuts off fractions and has no hours: 75.9 gives "1:15" and 3725 gives "62:05". A negative time
// shows as "0:00".
QString clock(double seconds) {
    const int s = qMax(0, int(seconds));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// White text of `px` pixels on the controls' dark bar.
void whiteText(QWidget* w, QPalette::ColorRole role, int px) {
    QFont f = w->font();
    f.setPixelSize(px);
    w->setFont(f);
    QPalette colors = w->palette();
    // The role depends on the widget: a button draws its text with ButtonText, a label with
    // WindowText.
    colors.setColor(role, Theme::Color::text);
    w->setPalette(colors);
}

// The button has no parent yet; the layout it is added to gives it one. Without a focus policy, a
// click on it leaves the keyboard focus where it was.
QPushButton* controlButton(const QString& text, const QString& name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(32, 28);
    b->setFlat(true);
    whiteText(b, QPalette::ButtonText, 15);
    return b;
}

// A control drawn as an icon: no font needs to have a glyph for it.
QPushButton* iconControlButton(const QPixmap& icon, const QString& name) {
    QPushButton* b = controlButton(QString(), name);
    b->setIcon(QIcon(icon));
    // The size in logical pixels: a pixmap of 36 pixels at a device ratio of 2 is shown 18 wide.
    b->setIconSize(icon.deviceIndependentSize().toSize());
    return b;
}
}  // namespace

void paintVideoFrame(QPainter& painter, const QRect& target, const QImage& frame, VideoFit fit) {
    // The black goes under the whole target first, because the frame may leave bars and the view
    // promises Qt an opaque paint.
    painter.fillRect(target, Qt::black);
    if (frame.isNull()) return;
    QSizeF s = frame.size();
    if (fit == VideoFit::fill) s = target.size();
    else s.scale(target.size(), Qt::KeepAspectRatio);
    // Centres the picture. A 1920x1080 frame contained in a 400x400 target scales to 400x225 and
    // starts 87.5 below the top; with fill both offsets are 0.
    const QRectF r(target.x() + (target.width() - s.width()) / 2, target.y() + (target.height() - s.height()) / 2,
                   s.width(), s.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);  // low filter quality
    painter.drawImage(r, frame);
}

// The on-screen controls: play/pause, seek bar, time, volume and full screen.
class VideoControls : public QWidget {
public:
    VideoControls(VideoPlay* view, std::shared_ptr<VideoPlayer> player) : QWidget(view), _player(player) {
        setObjectName("videoControls");
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 2, 6, 2);
        row->setSpacing(6);
        _playButton = controlButton(QString(), "videoPlayPause");
        row->addWidget(_playButton);
        _seek = new QSlider(Qt::Horizontal);
        _seek->setObjectName("videoSeek");
        // The bar counts thousandths of the duration, so its range need not change with the file.
        _seek->setRange(0, 1000);
        _seek->setFocusPolicy(Qt::NoFocus);
        row->addWidget(_seek, 1);
        _time = new QLabel;
        whiteText(_time, QPalette::WindowText, 12);
        row->addWidget(_time);
        _volume = new QSlider(Qt::Horizontal);
        _volume->setObjectName("videoVolume");
        _volume->setRange(0, 100);
        _volume->setFixedWidth(70);
        _volume->setFocusPolicy(Qt::NoFocus);
        row->addWidget(_volume);
        auto* full = iconControlButton(Icons::fullScreen(18, Theme::Color::text), "videoFullScreen");
        row->addWidget(full);

        connect(_playButton, &QPushButton::clicked, this, [this] {
            if (auto p = _player.lock()) p->playOrPause();
        });
        // Seeks once when the handle is let go, not at each step of a drag. At value 250 in a file
        // of 120 seconds it seeks to 30. An unknown duration of 0 is left alone.
        connect(_seek, &QSlider::sliderReleased, this, [this] {
            auto p = _player.lock();
            if (p && p->duration() > 0) p->seek(p->duration() * _seek->value() / 1000.0);
        });
        // Unlike the seek bar, the volume follows the handle while it is dragged.
        connect(_volume, &QSlider::valueChanged, this, [this](int v) {
            if (auto p = _player.lock()) p->setVolume(v);
        });
        connect(full, &QPushButton::clicked, this, [view] { view->setFullScreen(!view->isFullScreen()); });
        describeControls(full);
        refresh();
    }

    // Shows the player's state; the sliders are set with their signals blocked so
    // that showing a value never sends it back.
    void refresh() {
        auto p = _player.lock();
        const bool playing = p && p->isPlaying();
        _playButton->setText(playing ? QStringLiteral("❚❚") : QStringLiteral("▶"));
        // A bar held by the user is left alone, or playback would pull the handle away. Otherwise
        // 30 seconds of 120 give 250, and a duration of 0 gives 0 without a division.
        if (!_seek->isSliderDown()) {
            const QSignalBlocker block(_seek);
            const double d = p ? p->duration() : 0;
            _seek->setValue(d > 0 ? int(1000 * p->position() / d) : 0);
        }
        {
            // The slider holds whole numbers: unblocked, a volume of 55.5 would be shown as 55 and
            // then set to 55 in the player.
            const QSignalBlocker block(_volume);
            _volume->setValue(p ? int(p->volume()) : 0);
        }
        _time->setText(p ? clock(p->position()) + " / " + clock(p->duration()) : QString());
    }

private:
    // The buttons show symbols and the sliders no label: each is read out by a key.
    void describeControls(QPushButton* full) {
        AccessibleTraits play;
        // A function rather than a fixed key, since the name depends on whether the player is
        // playing when it is asked for.
        play.name = [this] {
            auto p = _player.lock();
            return StringExtension::tr(p && p->isPlaying() ? QStringLiteral("playPause") : QStringLiteral("a11yPlay"));
        };
        // Goes through click(), so a press from here takes the same path as the mouse.
        play.press = [this] { _playButton->click(); };
        Accessible::describe(_playButton, play);
        AccessibleTraits screen;
        screen.nameKey = QStringLiteral("a11yFullScreen");
        screen.press = [full] { full->click(); };
        Accessible::describe(full, screen);
        for (auto [slider, key] : {std::pair{_seek, "a11yPosition"}, std::pair{_volume, "volumeControl"}}) {
            AccessibleTraits traits;
            traits.role = QAccessible::Slider;
            traits.nameKey = QString::fromLatin1(key);
            // A plain copy for the lambdas below, as capturing a structured binding is not allowed
            // before C++20.
            QSlider* s = slider;
            traits.value = AccessibleTraits::Value{[s] { return double(s->value()); }, double(s->minimum()),
                                                   double(s->maximum()), 1, [s](double v) {
                                                       // setValue() is enough for the volume, which listens
                                                       // to valueChanged. The seek bar listens to
                                                       // sliderReleased, so that is emitted by hand or the
                                                       // new position would never reach the player.
                                                       s->setValue(int(v));
                                                       emit s->sliderReleased();
                                                   }};
            Accessible::describe(slider, traits);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::Color::videoControls);
    }

private:
    std::weak_ptr<VideoPlayer> _player;
    QPushButton* _playButton;
    QSlider* _seek;
    QSlider* _volume;
    QLabel* _time;
};

// The same player's frames over the whole screen; Esc or a double click closes it.
class FullScreenVideo : public QWidget {
public:
    // Needs a player that is not null, because it connects to its frames at once. With no parent
    // widget, the window is not deleted along with the view; the view has to close it.
    FullScreenVideo(std::shared_ptr<VideoPlayer> player, VideoFit fit, std::function<void()> onClose)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), _player(player), _fit(fit), _onClose(std::move(onClose)) {
        // Closing deletes the window, which clears the view's QPointer and so ends isFullScreen().
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("fullScreenVideo");
        connect(player.get(), &VideoPlayer::frameReady, this, qOverload<>(&QWidget::update));
    }
    ~FullScreenVideo() override {
        if (_onClose) _onClose();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The player may be gone before this window is; the null image then paints plain black.
        auto player = _player.lock();
        paintVideoFrame(p, rect(), player ? player->currentFrame() : QImage(), _fit);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) close();
        else QWidget::keyPressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { close(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            if (auto p = _player.lock()) p->playOrPause();
    }

private:
    std::weak_ptr<VideoPlayer> _player;
    VideoFit _fit;
    std::function<void()> _onClose;
};

// The early returns leave a view with no player, connections or controls, so the other methods
// test for null before they use them.
VideoPlay::VideoPlay(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    setObjectName("videoPlay");
    // Qt no longer clears the background, so paintEvent() has to cover the whole rectangle on each
    // of its paths.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    if (_options.player) {
        // Someone else's player: shown as it is, never opened or released here.
        _player = _options.player;
        _ownsPlayer = false;
        // Marks the first frame as already handled, so onFrame() neither calls onCreated nor plays
        // or pauses a player that belongs to someone else.
        _created = true;
        _source = _player->source();
    } else {
        // An optional holding an empty string still counts as given; the source error needs all
        // three to be unset.
        if (_options.videoPath) _source = *_options.videoPath;
        else if (_options.filePath) _source = *_options.filePath;
        else if (_options.videoUrl) _source = *_options.videoUrl;
        else _sourceError = true;
        if (_sourceError) return;

        MediaPlayerFactory* factory = Platform::get<MediaPlayerFactory>();
        if (!factory) return;  // no player: a black picture
        _playerMissing = !factory->available();
        if (_playerMissing) return;
        _player = std::make_shared<VideoPlayer>(factory->create());
    }
    // Connected before open(), so that no early frame, state or failure is missed.
    connect(_player.get(), &VideoPlayer::frameReady, this, &VideoPlay::onFrame);
    connect(_player.get(), &VideoPlayer::stateChanged, this, &VideoPlay::onState);
    connect(_player.get(), &VideoPlayer::failed, this, qOverload<>(&QWidget::update));
    // A view that goes to the background pauses and does not resume by itself.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (_player && (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)) _player->pause();
    });
    if (_options.showControls) {
        _controls = new VideoControls(this, _player);
        _controls->hide();
    }
    // Set before the source is opened, so the backend knows the size from the start.
    updateRenderSize();
    // A player taken over may already be playing and send no new signal, so its present state is
    // read here.
    if (_ownsPlayer) _player->open(_source);
    else onState();
}

// The order matters: dispose() emits stateChanged, and without the disconnect before it onState()
// would run on a view being destroyed. The wake lock is given back by hand for the same reason. A
// player owned elsewhere is just disconnected and plays on.
VideoPlay::~VideoPlay() {
    if (_fullScreen) _fullScreen->close();
    holdAwake(false);
    if (_player) {
        disconnect(_player.get(), nullptr, this, nullptr);
        if (_ownsPlayer) _player->dispose();
    }
}

// A source error is reported separately and does not count here, but having no player at all does.
bool VideoPlay::hasPlaybackFailure() const { return !_sourceError && (!_player || _player->hasFailed()); }

void VideoPlay::setFailureText(const QString& text) {
    if (text == _options.failureText) return;
    _options.failureText = text;
    update();
}

int VideoPlay::playingViews() { return g_playingViews; }

QWidget* VideoPlay::controls() const { return _controls; }

void VideoPlay::onFrame() {
    if (!_created && _player) {
        // Set before the callback, so a frame that arrives while it runs cannot call onCreated
        // again.
        _created = true;
        // The caller may keep the player (looping, volume, later control).
        const auto player = _player;
        // The callback may delete this view or dispose the player. The guard and the local shared
        // pointer allow both to be checked without touching a dead object.
        QPointer<VideoPlay> self(this);
        if (_options.onCreated) _options.onCreated(player);
        if (!self || player->isDisposed()) return;
        // open() has already started playback, so without autoPlay the player is paused here, on
        // its first frame.
        if (_options.autoPlay) player->play();
        else player->pause();
    }
    update();
}

void VideoPlay::onState() {
    holdAwake(_player && _player->isPlaying());
    if (_controls) {
        static_cast<VideoControls*>(_controls)->refresh();
        // A paused or ended video keeps its controls in sight. Before the first frame they stay as
        // they are, since not playing then just means still loading.
        if (_player && !_player->isPlaying() && _created) {
            _controls->show();
            layoutControls();
        }
    }
}

// Repeated calls with the same value change nothing. With two views playing the count goes 1, 2,
// 1, 0, and the lock is switched at the first step and the last.
void VideoPlay::holdAwake(bool on) {
    if (on == _holdingAwake) return;
    _holdingAwake = on;
    g_playingViews += on ? 1 : -1;
    WakeLock* lock = Platform::get<WakeLock>();
    if (!lock) return;
    if (on && g_playingViews == 1) lock->enable(true);
    else if (!on && g_playingViews == 0) lock->enable(false);
}

void VideoPlay::updateRenderSize() {
    if (!_player) return;
    // In device pixels: a 400x300 view at a ratio of 1.5 asks for 600x450. Both windows share one
    // player, so while the second is open the larger width and the larger height are taken. A view
    // without an area yet asks for 480x480.
    QSize wanted = size() * devicePixelRatioF();
    if (_fullScreen) wanted = wanted.expandedTo(_fullScreen->size() * _fullScreen->devicePixelRatioF());
    if (wanted.isEmpty()) wanted = QSize(480, 480);
    _player->setRenderSize(wanted);
}

void VideoPlay::setFullScreen(bool on) {
    if (on == isFullScreen() || !_player) return;
    if (!on) {
        // The pointer is not cleared here; it becomes null when the closed window is deleted.
        _fullScreen->close();
        return;
    }
    QPointer<VideoPlay> self(this);
    // The callback runs in the window's destructor, while _fullScreen still points to it. Waiting
    // one turn of the event loop lets the pointer clear, so the size is computed from the view
    // alone. The guard is tested twice because the view may go in between.
    _fullScreen = new FullScreenVideo(_player, _options.fit, [self] {
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->updateRenderSize(); });
    });
    // Placed before it is shown, so it opens on the screen that holds this view.
    if (QScreen* screen = this->screen()) _fullScreen->setGeometry(screen->geometry());
    _fullScreen->showFullScreen();
    // Done after showing, when the window has its size.
    updateRenderSize();
}

// The controls lie over the picture in a strip at the bottom: in a view 300 high they start at
// 268. No layout manages them, so a resize or a show has to call this.
void VideoPlay::layoutControls() {
    if (!_controls) return;
    const int h = 32;
    _controls->setGeometry(0, height() - h, width(), h);
    _controls->raise();
}

void VideoPlay::resizeEvent(QResizeEvent*) {
    updateRenderSize();
    layoutControls();
}

void VideoPlay::enterEvent(QEnterEvent*) {
    if (_controls) {
        _controls->show();
        layoutControls();
    }
}

void VideoPlay::leaveEvent(QEvent*) {
    // While paused the controls stay, matching onState().
    if (_controls && _player && _player->isPlaying()) _controls->hide();
}

void VideoPlay::mouseMoveEvent(QMouseEvent*) {
    // Mouse tracking brings moves with no button held, so controls that are hidden under the
    // pointer come back; visible ones are not laid out again.
    if (_controls && !_controls->isVisible()) {
        _controls->show();
        layoutControls();
    }
}

void VideoPlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Tested first: without a media library there is no player, which hasPlaybackFailure() also
    // counts, so the failure text would hide this message.
    if (_sourceError || _playerMissing) {
        p.fillRect(rect(), Qt::black);
        p.setPen(QColor(0xE5, 0x39, 0x35));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                   _sourceError ? sourceErrorText : StringExtension::tr(playerMissingKey));
        return;
    }
    // With an empty text the picture is painted instead, black if there is no frame.
    if (hasPlaybackFailure() && !_options.failureText.isEmpty()) {
        p.fillRect(rect(), Qt::black);
        p.setPen(Theme::Color::text);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, _options.failureText);
        return;
    }
    paintVideoFrame(p, rect(), _player ? _player->currentFrame() : QImage(), _options.fit);
}

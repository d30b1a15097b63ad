#include "mpv_media_player.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <clocale>
#include <dlfcn.h>
#include <malloc.h>

namespace {

// libmpv is opened with dlopen when the first player is wanted, so the program
// starts without it and its libraries. The pointers below carry the library's own
// names and hide the header's declarations in this file, so the player code calls
// them as it would call the linked functions.
#define ORVANTA_MPV_FUNCTIONS(X)                                                                   \
    X(mpv_client_api_version) X(mpv_create) X(mpv_initialize) X(mpv_terminate_destroy)            \
    X(mpv_set_option_string) X(mpv_set_property) X(mpv_set_property_string)                       \
    X(mpv_set_property_async) X(mpv_observe_property) X(mpv_command_async) X(mpv_wait_event)      \
    X(mpv_set_wakeup_callback) X(mpv_error_string) X(mpv_render_context_create)                   \
    X(mpv_render_context_free) X(mpv_render_context_set_update_callback)                          \
    X(mpv_render_context_update) X(mpv_render_context_render)

#define ORVANTA_MPV_POINTER(name) decltype(&::name) name = nullptr;
ORVANTA_MPV_FUNCTIONS(ORVANTA_MPV_POINTER)
#undef ORVANTA_MPV_POINTER

void clearLibmpv() {
#define ORVANTA_MPV_CLEAR(name) name = nullptr;
    ORVANTA_MPV_FUNCTIONS(ORVANTA_MPV_CLEAR)
#undef ORVANTA_MPV_CLEAR
}

// Opens `file` and looks up every function; "" on success, else why not. The
// functions of the first library opened stay for the whole run (it is never closed:
// its threads may still be winding down).
QString loadLibmpv(const QString& file) {
    void* handle = dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return QString::fromLocal8Bit(dlerror());
    if (mpv_create) return QString();
    QString missing;
#define ORVANTA_MPV_RESOLVE(name)                                              \
    name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));             \
    if (!name && missing.isEmpty()) missing = QStringLiteral(#name);
    ORVANTA_MPV_FUNCTIONS(ORVANTA_MPV_RESOLVE)
#undef ORVANTA_MPV_RESOLVE
    QString why;
    if (!missing.isEmpty()) why = QStringLiteral("%1 has no %2").arg(file, missing);
    // The header's major version must be the library's.
    else if ((mpv_client_api_version() >> 16) != (MPV_CLIENT_API_VERSION >> 16))
        why = QStringLiteral("%1 has client API %2, built for %3")
                  .arg(file)
                  .arg(mpv_client_api_version() >> 16)
                  .arg(MPV_CLIENT_API_VERSION >> 16);
    if (!why.isEmpty()) clearLibmpv();
    return why;
}

class MpvPlayer : public MediaPlayerBackend {
public:
    MpvPlayer() {
        _mpv = mpv_create();
        if (!_mpv) return;
        mpv_set_option_string(_mpv, "vo", "libmpv");
        mpv_set_option_string(_mpv, "hwdec", "no");
        mpv_set_option_string(_mpv, "keep-open", "yes");
        mpv_set_option_string(_mpv, "idle", "yes");
        mpv_set_option_string(_mpv, "input-default-bindings", "no");
        mpv_set_option_string(_mpv, "terminal", "no");
        // No helper programs or scripts: a network address is opened as it is.
        mpv_set_option_string(_mpv, "ytdl", "no");
        mpv_set_option_string(_mpv, "load-scripts", "no");
        mpv_set_option_string(_mpv, "osc", "no");
        // Frames are handed over at their display time, and the render call never
        // waits for it (see renderFrame): the event loop is never held by a video.
        mpv_set_option_string(_mpv, "video-timing-offset", "0");
        // The displays' videos are small: a few decoder threads are plenty, and each
        // one more holds frames of its own (one per core otherwise).
        mpv_set_option_string(_mpv, "vd-lavc-threads", "4");
        const QByteArray ao = qgetenv("ORVANTA_MPV_AO");
        if (!ao.isEmpty()) mpv_set_option_string(_mpv, "ao", ao.constData());
        if (mpv_initialize(_mpv) < 0) {
            mpv_terminate_destroy(_mpv);
            _mpv = nullptr;
            return;
        }
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&_render, _mpv, params) < 0) {
            qWarning() << "media player: no software render context";
            _render = nullptr;
        }
        mpv_observe_property(_mpv, 0, "pause", MPV_FORMAT_FLAG);
        mpv_observe_property(_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
        mpv_observe_property(_mpv, 0, "duration", MPV_FORMAT_DOUBLE);
        mpv_observe_property(_mpv, 0, "idle-active", MPV_FORMAT_FLAG);
        mpv_observe_property(_mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
        mpv_observe_property(_mpv, 0, "dwidth", MPV_FORMAT_INT64);
        mpv_observe_property(_mpv, 0, "dheight", MPV_FORMAT_INT64);
        // mpv calls these from its own threads: they only post to the event loop.
        mpv_set_wakeup_callback(_mpv, &MpvPlayer::onWakeup, this);
        if (_render) mpv_render_context_set_update_callback(_render, &MpvPlayer::onUpdate, this);
    }

    ~MpvPlayer() override {
        if (_render) mpv_render_context_free(_render);
        if (_mpv) mpv_terminate_destroy(_mpv);
        delete _poster;
        // Hand the freed decoder buffers back to the system.
        malloc_trim(0);
    }

    bool valid() const override { return _mpv && _render; }
    void load(const QString& source) override {
        if (!_mpv) return;
        const QByteArray s = source.toUtf8();
        const char* cmd[] = {"loadfile", s.constData(), nullptr};
        _completed = false;
        mpv_command_async(_mpv, 0, cmd);
    }
    void play() override { setFlag("pause", false); }
    void pause() override { setFlag("pause", true); }
    void stop() override {
        if (!_mpv) return;
        const char* cmd[] = {"stop", nullptr};
        mpv_command_async(_mpv, 0, cmd);
    }
    void seek(double seconds) override {
        if (!_mpv) return;
        const QByteArray t = QByteArray::number(seconds, 'f', 3);
        const char* cmd[] = {"seek", t.constData(), "absolute", nullptr};
        mpv_command_async(_mpv, 0, cmd);
    }
    void setLooping(bool loop) override {
        if (_mpv) mpv_set_property_string(_mpv, "loop-file", loop ? "inf" : "no");
    }
    void setMuted(bool muted) override { setFlag("mute", muted); }
    void setVolume(double percent) override {
        if (_mpv) mpv_set_property(_mpv, "volume", MPV_FORMAT_DOUBLE, &percent);
    }
    bool isPlaying() const override { return _loaded && !_paused && !_idle && !_completed; }
    bool completed() const override { return _completed; }
    double position() const override { return _position; }
    double duration() const override { return _duration; }
    QImage currentFrame() const override { return _frame; }
    void setFrameCallback(std::function<void()> onFrame) override { _onFrame = std::move(onFrame); }
    void setStateCallback(std::function<void()> onState) override { _onState = std::move(onState); }
    void setErrorCallback(std::function<void(const QString&)> onError) override { _onError = std::move(onError); }
    void setRenderSize(const QSize& size) override {
        if (size.isValid() && !size.isEmpty()) _renderSize = size;
    }

private:
    void setFlag(const char* name, bool value) {
        if (!_mpv) return;
        int flag = value ? 1 : 0;
        // mpv copies the value during the call, so a pointer to a local variable is enough even
        // though the change happens later.
        mpv_set_property_async(_mpv, 0, name, MPV_FORMAT_FLAG, &flag);
    }

    static void onWakeup(void* ctx) {
        auto* self = static_cast<MpvPlayer*>(ctx);
        // The queued connection moves the work to the thread of _poster; mpv forbids calling its
        // API from inside this callback.
        QMetaObject::invokeMethod(self->_poster, [self] { self->drainEvents(); }, Qt::QueuedConnection);
    }
    static void onUpdate(void* ctx) {
        auto* self = static_cast<MpvPlayer*>(ctx);
        QMetaObject::invokeMethod(self->_poster, [self] { self->renderFrame(); }, Qt::QueuedConnection);
    }

    void drainEvents() {
        bool changed = false;
        QString error;
        while (_mpv) {
            mpv_event* e = mpv_wait_event(_mpv, 0);
            if (!e || e->event_id == MPV_EVENT_NONE) break;
            if (e->event_id == MPV_EVENT_FILE_LOADED) {
                _loaded = true;
                changed = true;
            } else if (e->event_id == MPV_EVENT_END_FILE) {
                auto* end = static_cast<mpv_event_end_file*>(e->data);
                if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
                    qWarning() << "media player:" << mpv_error_string(end->error);
                    error = QString::fromUtf8(mpv_error_string(end->error));
                }
                changed = true;
            } else if (e->event_id == MPV_EVENT_PROPERTY_CHANGE) {
                auto* p = static_cast<mpv_event_property*>(e->data);
                const QByteArray name(p->name);
                if (p->format == MPV_FORMAT_FLAG && name == "pause") _paused = *static_cast<int*>(p->data) != 0;
                else if (p->format == MPV_FORMAT_FLAG && name == "idle-active") _idle = *static_cast<int*>(p->data) != 0;
                else if (p->format == MPV_FORMAT_FLAG && name == "eof-reached") _completed = *static_cast<int*>(p->data) != 0;
                else if (p->format == MPV_FORMAT_INT64 && name == "dwidth") _videoSize.setWidth(int(*static_cast<int64_t*>(p->data)));
                else if (p->format == MPV_FORMAT_INT64 && name == "dheight") _videoSize.setHeight(int(*static_cast<int64_t*>(p->data)));
                else if (p->format == MPV_FORMAT_DOUBLE && name == "time-pos") _position = *static_cast<double*>(p->data);
                else if (p->format == MPV_FORMAT_DOUBLE && name == "duration") _duration = *static_cast<double*>(p->data);
                changed = true;
            }
        }
        if (changed && _onState) _onState();
        if (!error.isEmpty() && _onError) _onError(error);
    }

    void renderFrame() {
        if (!_render) return;
        const uint64_t flags = mpv_render_context_update(_render);
        if (!(flags & MPV_RENDER_UPDATE_FRAME)) return;
        const QSize target = frameSize();
        if (_frame.size() != target) _frame = QImage(target, QImage::Format_RGBX8888);
        int size[2] = {_frame.width(), _frame.height()};
        size_t stride = size_t(_frame.bytesPerLine());
        int block = 0;  // the frame is due now: draw it without waiting
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},
            {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            {MPV_RENDER_PARAM_SW_POINTER, _frame.bits()},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(_render, params) >= 0 && _onFrame) _onFrame();
    }

    // The video's own aspect ratio within the wanted size, never larger than the
    // video itself.
    QSize frameSize() const {
        QSize s = _renderSize;
        if (_videoSize.width() > 0 && _videoSize.height() > 0) {
            // With 480 by 480 wanted, a 1920 by 1080 video gives 480 by 270. A 320 by 240 video
            // would scale up to 480 by 360, so its own size is used instead.
            s = _videoSize.scaled(_renderSize, Qt::KeepAspectRatio);
            if (s.width() > _videoSize.width()) s = _videoSize;
        }
        // Very flat or narrow videos can round down to zero: 1000 by 2 scales to 480 by 0 and is
        // raised to 480 by 2.
        return s.expandedTo(QSize(2, 2));
    }

    mpv_handle* _mpv = nullptr;
    mpv_render_context* _render = nullptr;
    QObject* _poster = new QObject;
    QImage _frame;
    QSize _renderSize{480, 480};
    bool _loaded = false;
    bool _paused = false;
    bool _idle = true;
    bool _completed = false;
    QSize _videoSize;
    double _position = 0;
    double _duration = 0;
    std::function<void()> _onFrame;
    std::function<void()> _onState;
    std::function<void(const QString&)> _onError;
};

}  // namespace

MpvMediaPlayerFactory::MpvMediaPlayerFactory(QString library) : _library(std::move(library)) {}

void MpvMediaPlayerFactory::ensureInitialized() {
    // libmpv parses numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");
}

bool MpvMediaPlayerFactory::available() {
    if (!_loaded) {
        // Each of mpv's decoder threads would get a heap of its own (up to eight per
        // core), which keeps the memory of the players before: a few shared heaps
        // hand it on to the next player instead. Frames and other large buffers are
        // mapped on their own, so a released player gives them back at once.
        mallopt(M_ARENA_MAX, 2);
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        _loadError = loadLibmpv(_library);
        _loaded = true;
        if (!_loadError.isEmpty()) qWarning() << "media player: cannot load libmpv:" << _loadError;
    }
    return _loadError.isEmpty();
}

std::unique_ptr<MediaPlayerBackend> MpvMediaPlayerFactory::create() {
    if (!available()) return nullptr;
    ensureInitialized();
    return std::make_unique<MpvPlayer>();
}

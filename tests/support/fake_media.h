#pragma once
// A media player without media: it records what it is told, and the test says when
// its file ends or fails.
#include "platform/platform_components.h"
#include "platform/platform_registry.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace testing_support {

class FakeMediaBackend : public MediaPlayerBackend {
public:
    // Told when the backend goes, so a factory knows which of its players are alive.
    explicit FakeMediaBackend(std::shared_ptr<QList<FakeMediaBackend*>> alive = {}) : _alive(std::move(alive)) {
        if (_alive) _alive->append(this);
    }
    ~FakeMediaBackend() override {
        if (_alive) _alive->removeAll(this);
    }

    bool valid() const override { return true; }
    void load(const QString& source) override {
        loads << source;
        ended = false;
    }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void stop() override { playing = false; }
    void seek(double) override {}
    void setLooping(bool) override {}
    void setMuted(bool) override {}
    void setVolume(double percent) override { volume = percent; }
    bool isPlaying() const override { return playing && !ended; }
    bool completed() const override { return ended; }
    double position() const override { return 0; }
    double duration() const override { return 0; }
    QImage currentFrame() const override { return {}; }
    void setFrameCallback(std::function<void()> onFrame) override { _onFrame = std::move(onFrame); }
    void setStateCallback(std::function<void()> onState) override { _onState = std::move(onState); }
    void setErrorCallback(std::function<void(const QString&)> onError) override { _onError = std::move(onError); }
    void setRenderSize(const QSize&) override {}

    // The file has played to its end, as the real backend reports it.
    void finish() {
        ended = true;
        if (_onState) _onState();
    }
    void fail(const QString& reason) {
        if (_onError) _onError(reason);
    }
    bool reports() const { return bool(_onState); }

    QStringList loads;
    bool playing = false;
    bool ended = false;
    double volume = -1;

private:
    std::shared_ptr<QList<FakeMediaBackend*>> _alive;
    std::function<void()> _onFrame;
    std::function<void()> _onState;
    std::function<void(const QString&)> _onError;
};

// Registers itself as the media player factory while it lives.
class FakeMediaFactory : public MediaPlayerFactory {
public:
    void ensureInitialized() override {}
    std::unique_ptr<MediaPlayerBackend> create() override {
        ++made;
        return std::make_unique<FakeMediaBackend>(alive);
    }
    // The newest player that is still alive; null when none is.
    FakeMediaBackend* current() const { return alive->isEmpty() ? nullptr : alive->last(); }

    std::shared_ptr<QList<FakeMediaBackend*>> alive = std::make_shared<QList<FakeMediaBackend*>>();
    int made = 0;
};

// Installs a FakeMediaFactory for the life of the object.
struct FakeMedia {
    FakeMedia() { PlatformRegistry::instance().add<MediaPlayerFactory>("video_output", factory); }
    std::shared_ptr<FakeMediaFactory> factory = std::make_shared<FakeMediaFactory>();
};

}  // namespace testing_support

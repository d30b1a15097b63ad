#include "common/utils/clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class SystemTimer : public ClockTimer {
public:
    explicit SystemTimer(std::function<void()> onTimeout) : _timer(new QTimer) {
        _timer->setSingleShot(true);
        _timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(_timer, &QTimer::timeout, _timer, [onTimeout = std::move(onTimeout)] { onTimeout(); });
    }
    ~SystemTimer() override {
        // Freed later: this may run inside the timer's own signal.
        _timer->stop();
        QObject::disconnect(_timer, nullptr, nullptr, nullptr);
        _timer->deleteLater();
    }
    void start(int ms) override { _timer->start(std::max(0, ms)); }
    void stop() override { _timer->stop(); }
    bool isActive() const override { return _timer->isActive(); }

private:
    QTimer* _timer;
};

class SystemClock : public Clock {
public:
    SystemClock() { _clock.start(); }
    qint64 nowMs() const override { return _clock.elapsed(); }
    std::unique_ptr<ClockTimer> timer(std::function<void()> onTimeout) override {
        return std::make_unique<SystemTimer>(std::move(onTimeout));
    }

private:
    QElapsedTimer _clock;
};

}  // namespace

std::shared_ptr<Clock> Clock::system() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

std::shared_ptr<Clock> Clock::orSystem(const std::shared_ptr<Clock>& clock) { return clock ? clock : system(); }

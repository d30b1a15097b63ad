#include "common/view/widget/marquee_text.h"

#include "common/view/widget/accessible.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <chrono>

namespace {
const QString kGap = QStringLiteral("     ");
constexpr int kFirstDelayMs = 2000;
constexpr int kPauseMs = 1000;
constexpr double kPixelsPerSecond = 50.0;

qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

MarqueeText::MarqueeText(const QString& text, QWidget* parent) : QWidget(parent), _text(text), _clock(steadyMs) {
    _ticker.setInterval(50);
    connect(&_ticker, &QTimer::timeout, this, &MarqueeText::tick);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    AccessibleTraits traits;
    traits.role = QAccessible::StaticText;
    traits.name = [this] { return _text; };
    Accessible::describe(this, traits);
}

void MarqueeText::setText(const QString& text) {
    _text = text;
    _offset = 0;
    update();
}

QSize MarqueeText::sizeHint() const {
    return {fontMetrics().horizontalAdvance(_text), fontMetrics().height()};
}

bool MarqueeText::overflows() const { return fontMetrics().horizontalAdvance(_text) > width(); }
int MarqueeText::cycleWidth() const { return fontMetrics().horizontalAdvance(_text + kGap); }

void MarqueeText::showEvent(QShowEvent*) {
    if (_started) return;
    _started = true;
    _phaseStart = _clock();
    _ticker.start();
}

void MarqueeText::tick() {
    if (!overflows()) {
        _offset = 0;
        _scrolling = false;
        return;
    }
    const qint64 elapsed = _clock() - _phaseStart;
    if (!_scrolling) {
        const int wait = _scrolls == 0 ? kFirstDelayMs : kPauseMs;
        if (elapsed < wait) return;
        if (_scrolls >= kMaxScrolls) {
            _ticker.stop();
            return;
        }
        _scrolling = true;
        ++_scrolls;
        _phaseStart += elapsed;
        return;
    }
    _offset = elapsed * kPixelsPerSecond / 1000.0;
    if (_offset >= cycleWidth()) {
        _offset = 0;  // jump back, then pause
        _scrolling = false;
        _phaseStart += elapsed;
    }
    update();
}

void MarqueeText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(_color);
    p.setFont(font());
    if (!overflows()) {
        p.drawText(rect(), int(_alignment), _text);
        return;
    }
    // A text that does not fit fades out at the edge it runs past, so it reads as
    // moving text rather than a cut one.
    const qreal dpr = devicePixelRatioF();
    QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QPainter lp(&layer);
    lp.setPen(_color);
    lp.setFont(font());
    QRect r = rect();
    r.setLeft(int(-_offset));
    r.setWidth(cycleWidth() * 2 + width());
    lp.drawText(r, int(Qt::AlignLeft | Qt::AlignVCenter), _text + kGap + _text);
    lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const int fade = qMin(height(), width() / 4);
    QLinearGradient right(width() - fade, 0, width(), 0);
    right.setColorAt(0, Qt::black);
    right.setColorAt(1, Qt::transparent);
    lp.fillRect(QRect(width() - fade, 0, fade, height()), right);
    if (_offset > 0) {
        QLinearGradient left(0, 0, fade, 0);
        left.setColorAt(0, Qt::transparent);
        left.setColorAt(1, Qt::black);
        lp.fillRect(QRect(0, 0, fade, height()), left);
    }
    lp.end();
    p.drawImage(0, 0, layer);
}

/*
 * Draws a round gauge from two inputs: the percent held by setPercent sets the liquid's level, and
 * a looping animation sets the phase of its waves. The animation runs between the show and hide
 * events, so it causes no repaints while the gauge is hidden.
 */
#include "pages/audioSync/liquid_progress_indicator.h"

#include "common/view/theme/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

LiquidProgressIndicator::LiquidProgressIndicator(int diameter, QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _wave.setStartValue(0.0);
    _wave.setEndValue(1.0);
    _wave.setDuration(wavePeriodMs);
    // -1 repeats until stopped. The end value 1.0 is one full turn, so the wrap to 0.0 shows no
    // jump.
    _wave.setLoopCount(-1);
    connect(&_wave, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void LiquidProgressIndicator::setPercent(int percent) {
    const int held = qBound(0, percent, 100);
    if (held == _percent) return;
    _percent = held;
    update();
}

QString LiquidProgressIndicator::text() const { return QString::number(_percent) + QLatin1Char('%'); }

void LiquidProgressIndicator::showEvent(QShowEvent*) { _wave.start(); }

void LiquidProgressIndicator::hideEvent(QHideEvent*) { _wave.stop(); }

void LiquidProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = qMin(width(), height());
    const double border = qMax(1.0, d / 22);
    // A pen is centred on its outline, so the inset of half a border keeps the stroke inside: d =
    // 44 gives border 2 and a circle from 1 to 43.
    const QRectF circle(border / 2, border / 2, d - border, d - border);
    QPainterPath clip;
    clip.addEllipse(circle);

    p.setPen(Qt::NoPen);
    p.setBrush(Theme::Color::surface);
    p.drawPath(clip);

    // Two waves, half a turn apart, over the level of the percent.
    const double turn = _wave.currentValue().toDouble() * 2 * M_PI;
    // y grows downward: 25 percent of a circle 40 high puts the level 10 above its bottom.
    const double level = circle.bottom() - circle.height() * _percent / 100.0;
    // The surface is flat at 0 and 100, so an empty gauge shows no crest and a full one no trough.
    const double amplitude = _percent > 0 && _percent < 100 ? d * 0.05 : 0;
    auto wave = [&](double shift) {
        QPainterPath path;
        path.moveTo(circle.left(), circle.bottom());
        const int steps = 24;
        for (int i = 0; i <= steps; ++i) {
            const double x = circle.left() + circle.width() * i / steps;
            const double y = level + amplitude * qSin(2 * M_PI * i / steps + turn + shift);
            path.lineTo(x, y);
        }
        path.lineTo(circle.right(), circle.bottom());
        path.closeSubpath();
        return path.intersected(clip);
    };
    QColor back = Theme::Color::accent;
    back.setAlpha(110);
    p.setBrush(back);
    p.drawPath(wave(M_PI));
    p.setBrush(Theme::Color::accent);
    p.drawPath(wave(0));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::Color::accent, border));
    p.drawEllipse(circle);

    QFont f = Theme::font(Theme::Text::cell);
    f.setBold(true);
    f.setPixelSize(qMax(6, int(d * 0.3)));
    p.setFont(f);
    p.setPen(Theme::Color::text);
    p.drawText(rect(), Qt::AlignCenter, text());
}

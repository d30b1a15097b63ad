#include "common/view/widget/liquid_linear_progress.h"

#include "common/view/widget/accessible.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>
#include <cmath>
#include <algorithm>

namespace {
constexpr int kFrameMs = 40;
constexpr double kTurnsPerSecond = 0.6;

// Seconds on the clock every bar's wave follows.
double waveClock() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed() / 1000.0;
}

// The fill up to `front`, its right edge a wave of `amplitude` that moves with `phase`.
QPainterPath fillPath(double front, double height, double amplitude, double phase) {
    QPainterPath path;
    path.moveTo(0, 0);
    const int steps = std::max(8, int(height / 2));
    for (int i = 0; i <= steps; ++i) {
        const double y = height * i / steps;
        path.lineTo(front + amplitude * std::sin(2 * M_PI * (y / height) + phase), y);
    }
    path.lineTo(0, height);
    path.closeSubpath();
    return path;
}
}  // namespace

LiquidLinearProgress::LiquidLinearProgress(Style style, QWidget* parent) : QWidget(parent), _style(std::move(style)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Read out as its label, at a value in per cent (the value text where it has one).
    AccessibleTraits traits;
    traits.role = QAccessible::ProgressBar;
    traits.name = [this] { return _label; };
    traits.value = AccessibleTraits::Value{[this] { return std::round(_value * 100); }, 0, 100, 1, {}};
    traits.valueText = [this] { return _valueText.isEmpty() ? QStringLiteral("%1 %").arg(std::round(_value * 100)) : _valueText; };
    Accessible::describe(this, traits);
    _timer = new QTimer(this);
    _timer->setInterval(kFrameMs);
    connect(_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void LiquidLinearProgress::setValue(double value) {
    _value = std::clamp(value, 0.0, 1.0);
    updateTimer();
    update();
    Accessible::valueChanged(this);
}

void LiquidLinearProgress::setLabel(const QString& label) {
    _label = label;
    update();
}

void LiquidLinearProgress::setValueText(const QString& text) {
    _valueText = text;
    update();
}


void LiquidLinearProgress::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    updateTimer();
}

void LiquidLinearProgress::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    updateTimer();
}

void LiquidLinearProgress::updateTimer() {
    const bool wave = isVisible() && _value > 0 && _value < 1;
    if (wave && !_timer->isActive()) _timer->start();
    else if (!wave) _timer->stop();
}

QString LiquidLinearProgress::shownLabel() const {
    const QFontMetrics fm(_style.font);
    const int valueWidth = fm.horizontalAdvance(_valueText);
    const int room = width() - 2 * _style.textInset - valueWidth - fm.horizontalAdvance(QLatin1Char(' ')) * 2;
    return fm.elidedText(_label, Qt::ElideRight, std::max(0, room));
}

void LiquidLinearProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath outline;
    outline.addRoundedRect(box, _style.radius, _style.radius);
    p.setClipPath(outline);
    p.fillRect(box, _style.track);

    QPainterPath filled;
    if (_value >= 1) {
        filled.addRect(box);
    } else if (_value > 0) {
        const double front = box.width() * _value;
        const double amplitude = std::min(box.height() * 0.12, front);
        const double phase = 2 * M_PI * kTurnsPerSecond * waveClock();
        // A paler wave behind the fill gives the liquid its depth.
        QColor pale = _style.fill;
        pale.setAlphaF(pale.alphaF() * 0.45);
        p.fillPath(fillPath(front, box.height(), amplitude, -phase + M_PI / 2), pale);
        filled = fillPath(front, box.height(), amplitude, phase);
    }
    if (!filled.isEmpty()) p.fillPath(filled, _style.fill);

    const QRectF text = box.adjusted(_style.textInset, 0, -_style.textInset, 0);
    const QString label = shownLabel();
    auto drawTexts = [&](const QColor& color) {
        p.setPen(color);
        p.setFont(_style.font);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label);
        p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, _valueText);
    };
    drawTexts(_style.textColor);
    if (!filled.isEmpty()) {
        p.setClipPath(filled, Qt::IntersectClip);
        drawTexts(_style.filledTextColor);
    }
}

#pragma once
#include "widget/slider/round_slider/math.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <functional>

// How a round dial looks. Lengths in logical pixels.
struct RoundSliderStyle {
    int divisions = 120;  // tick steps in one turn
    QColor ringColor;
    QColor pointerColor;
    double pointerWidth = 3;
    double ringWidth = 3;
    double haloWidth = 25;  // how far the halo reaches beyond the ring
    double tickGap = 2;     // between the ring's inner edge and the ticks
    std::array<double, 3> tickLengths{10, 14, 20};  // minor, middle, major (and the pointer)
    QColor tickColor;
    double tickWidth = 1;
    double dragScale = 5;  // diameters a drag covers for the whole range
    double radius = 70;
    double widthFactor = 1;  // the box's width in diameters
    RoundSliderAlignment alignment = RoundSliderAlignment::left;
    QList<QColor> haloColors;  // of the halo's radial gradient, at haloStops
    QList<double> haloStops;
    QStringList labels{QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")};
    QFont labelFont;
    QColor labelColor;

    bool operator==(const RoundSliderStyle&) const = default;
};
size_t qHash(const RoundSliderStyle& style, size_t seed = 0);

// A round dial that shows a value of 0..1 as an angle and lets the user turn it by
// dragging up and down. A value given from outside is reached with an animation;
// the user's value is reported once, when a drag ends. The widget is the dial's box
// with room for the halo around it.
class RoundSlider : public QWidget {
    Q_OBJECT
public:
    // Distance from the box's edges to its fixed labels.
    static constexpr double labelInset = 35;
    // Movement that makes a press a drag.
    static constexpr int panSlop = 2;

    RoundSlider(double value, std::function<void(double)> onChanged, RoundSliderStyle style, int durationMs,
                QWidget* parent = nullptr);

    // A value from outside: animates from the current value to it when they differ.
    void setValue(double value);
    void setOnChanged(std::function<void(double)> onChanged) { _onChanged = std::move(onChanged); }
    void setStyle(const RoundSliderStyle& style);
    const RoundSliderStyle& style() const { return _style; }

    // Where the dial is heading (the user's value during a drag).
    double value() const { return _current; }
    // What is drawn now.
    double displayedValue() const;
    double displayedAngle() const { return displayedValue() * 360.0; }
    bool isAnimating() const { return _controller.state() == QAbstractAnimation::Running; }
    // The dial's box inside the widget.
    QRectF box() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    // Up and Right turn it a degree on, Down and Left back, Page Up and Page Down ten;
    // each step is reported like the end of a drag.
    void keyPressEvent(QKeyEvent*) override;

private:
    void applySize();

    RoundSliderStyle _style;
    std::function<void(double)> _onChanged;
    QVariantAnimation _controller;  // progress 0..1 of the way to a new value
    double _from = 0;               // the tween from the previous value ...
    double _current = 0;            // ... to the current one
    bool _pressed = false;
    bool _dragging = false;
    QPointF _pressAt;
    double _lastY = 0;
};

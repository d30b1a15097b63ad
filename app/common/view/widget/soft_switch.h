#pragma once
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

// An on/off switch: a rounded track with a knob that slides over when the state it
// shows changes. It only shows a state; a click hands the other one to `onToggle`,
// and what it shows next is the owner's to set.
class SoftSwitch : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor onTrack = QColor(0x2E, 0xCC, 0x71);
        QColor offTrack = QColor(0x55, 0x5A, 0x72);
        QColor knob = Qt::white;
        int width = 52;
        int height = 28;
        int durationMs = 200;  // linear
    };

    SoftSwitch(bool on, std::function<void(bool wanted)> onToggle, Style style, QWidget* parent = nullptr);

    bool isOn() const { return _on; }
    // Shows `on`, sliding the knob over when it changes; never calls onToggle.
    void setOn(bool on);
    // What a click does (tests and keyboard activation).
    void toggle();
    bool isAnimating() const { return _slide.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override { return {_style.width, _style.height}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    Style _style;
    bool _on;
    std::function<void(bool)> _onToggle;
    QVariantAnimation _slide;  // the knob's place, 0 off to 1 on
};

#pragma once
#include <QColor>
#include <QTimer>
#include <QWidget>
#include <functional>

// A plain box that runs an action when clicked, with a background colour, corner
// radius and a light press highlight. One with an action is in the Tab order: Space
// or Enter runs it, and the theme's focus ring shows while it has the focus.
class TapArea : public QWidget {
    Q_OBJECT
public:
    explicit TapArea(std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    void setBackground(const QColor& color) { _background = color; update(); }
    QColor background() const { return _background; }
    void setRadius(int radius) { _radius = radius; update(); }
    void setBorder(const QColor& color, int width) { _border = color; _borderWidth = width; update(); }
    // What a click does (tests and keyboard activation).
    void tap() { if (_onTap) _onTap(); }
    // Held down, it runs its action on the press, again after `delayMs` and then every
    // `intervalMs` until it is let go (a step arrow).
    void setAutoRepeat(int delayMs = 350, int intervalMs = 60);
    bool autoRepeats() const { return _repeatDelay > 0; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    std::function<void()> _onTap;
    QColor _background = Qt::transparent;
    QColor _border = Qt::transparent;
    int _borderWidth = 0;
    int _radius = 0;
    bool _pressed = false;
    int _repeatDelay = 0;
    int _repeatInterval = 0;
    QTimer _repeat;
};

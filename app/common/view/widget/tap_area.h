#pragma once
#include <QColor>
#include <QWidget>
#include <functional>

// A plain box that runs an action when clicked, with a background colour, corner
// radius and a light press highlight.
class TapArea : public QWidget {
    Q_OBJECT
public:
    explicit TapArea(std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    void setBackground(const QColor& color) { _background = color; update(); }
    QColor background() const { return _background; }
    void setRadius(int radius) { _radius = radius; update(); }
    void setBorder(const QColor& color, int width) { _border = color; _borderWidth = width; update(); }
    // What a click does (tests and keyboard activation).
    void tap() { if (_onTap) _onTap(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::function<void()> _onTap;
    QColor _background = Qt::transparent;
    QColor _border = Qt::transparent;
    int _borderWidth = 0;
    int _radius = 0;
    bool _pressed = false;
};

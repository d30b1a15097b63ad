#pragma once
#include <QColor>
#include <QTimer>
#include <QWidget>

// A turning ring, the busy indicator of buttons, lists and the busy overlay.
class RingSpinner : public QWidget {
    Q_OBJECT
public:
    explicit RingSpinner(int diameter, const QColor& color = Qt::white, QWidget* parent = nullptr);

    void setColor(const QColor& color) { _color = color; update(); }
    QColor color() const { return _color; }
    void setLineWidth(double width) { _lineWidth = width; update(); }
    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override { _timer.start(); }
    void hideEvent(QHideEvent*) override { _timer.stop(); }

private:
    int _diameter;
    QColor _color;
    double _lineWidth;
    int _angle = 0;
    QTimer _timer;
};

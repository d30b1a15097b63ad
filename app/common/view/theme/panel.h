#pragma once
#include <QColor>
#include <QFrame>

// A box painted in one colour, with rounded corners and an optional border; the
// theme's surfaces, cards and dialog boxes. Lengths are pixels.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(const QColor& color = Qt::transparent, int radius = 0, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return _color; }
    void setRadius(int radius);
    int radius() const { return _radius; }
    void setBorder(const QColor& color, int width);
    // Rounds the top corners only (a table's header).
    void setTopCornersOnly(bool on);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor _color;
    QColor _border = Qt::transparent;
    int _borderWidth = 0;
    int _radius = 0;
    bool _topOnly = false;
};

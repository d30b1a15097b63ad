#pragma once
#include <QAbstractSlider>
#include <QColor>
#include <QFont>

// A slider over whole values. The user drags or taps the thumb to a value (the tap
// jumps there) or steps it with the keys; each value the user sets is reported by
// moved() and the end of the gesture by released(). A value shown from outside
// (showValue) reports nothing. While it is held a small tip shows the value. The
// mouse wheel is left to the page around it.
class ValueSlider : public QAbstractSlider {
    Q_OBJECT
public:
    struct Style {
        QColor track = QColor(0x55, 0x5A, 0x72);
        QColor active = QColor(0x32, 0x9C, 0xFF);  // the track up to the thumb
        QColor thumb = Qt::white;
        QColor mark = Qt::white;  // tick marks and their labels
        QFont markFont;
        int thickness = 4;   // of the track
        int thumbSize = 18;  // the thumb's diameter
        int markLength = 5;
    };

    // `marks`: a tick mark and a label at every whole value.
    ValueSlider(Qt::Orientation orientation, int minimum, int maximum, Style style, bool marks = false,
                QWidget* parent = nullptr);

    // Shows `value` without reporting it; ignored while the user holds the slider.
    void showValue(int value);
    // Where value `v` sits along the track, in pixels from the left or top.
    int positionOf(int v) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void moved(int value);
    void released(int value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    bool horizontal() const { return orientation() == Qt::Horizontal; }
    int edge() const;  // from each end to the first and last value's place
    int span() const;  // the thumb's travel in pixels
    int valueAt(const QPointF& at) const;
    void moveTo(int value);
    void showTip();
    int markBand() const;  // room the marks and labels take across the track

    Style _style;
    bool _marks;
};

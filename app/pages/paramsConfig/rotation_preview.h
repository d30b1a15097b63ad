#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>

class RotateAnimController;

// The spinning cross of the rotation preview: a thin circle with two crossing bars
// that turn once per period of the preview's animation.
class RotationCross : public QWidget {
    Q_OBJECT
public:
    // `diameter` in pixels; without a controller the cross stands still.
    RotationCross(RotateAnimController* spin, int diameter, QWidget* parent = nullptr);

    // The bars' angle now, in degrees.
    double barAngle() const;
    // Paints the cross of `diameter` centred in `area`, turned by `degrees`.
    static void paintCross(QPainter& p, const QRectF& area, double degrees);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<RotateAnimController> _spin;
};

// The picture position preview: the spinning cross under a sample picture that is
// turned by the angle and moved by the offsets as the display will, clipped to a circle.
class PicturePreview : public RotationCross {
    Q_OBJECT
public:
    PicturePreview(RotateAnimController* spin, int diameter, QWidget* parent = nullptr);

    void setPlacement(int angle, int x, int y);
    // Where the picture's box lies in the preview (pixels, before the turn): each
    // offset widens the box outwards on one side, so its centre moves x / 3.6 to the
    // right and y / 3.6 up.
    static QRectF pictureBox(const QRectF& area, int x, int y);
    QRectF pictureBox() const { return pictureBox(QRectF(rect()), _x, _y); }
    int angle() const { return _angle; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage _picture;
    int _angle = 0;
    int _x = 0;
    int _y = 0;
};

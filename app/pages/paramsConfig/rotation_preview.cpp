/*
 * Paints a cross that turns with the shared animation and, in the derived preview, a picture over
 * it at a set angle and offset. Each animation step only requests a repaint, and the paint code
 * reads the current turn from the animation, so the widgets keep no rotation of their own.
 */
#include "pages/paramsConfig/rotation_preview.h"

#include "common/view/theme/theme.h"
#include "pages/paramsConfig/rotate_anim_controller.h"
#include "utils/screen_util.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kAcross = 120;   // design units: the circle, the bars' length and the picture
constexpr double kBar = 3;        // design units: the bars' width
constexpr double kCorner = 1;     // design units: the picture's corners
constexpr double kOffsetShare = 1.8;  // an offset widens the picture's box by offset / 1.8
}  // namespace

RotationCross::RotationCross(RotateAnimController* spin, int diameter, QWidget* parent)
    : QWidget(parent), _spin(spin) {
    setObjectName("rotationCross");
    setFixedSize(diameter, diameter);
    // Lets clicks and drags through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (spin) connect(spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

double RotationCross::barAngle() const { return _spin ? _spin->turn() * 360.0 : 0.0; }

// Leaves the painter as it found it, because PicturePreview goes on drawing with the same painter
// in unrotated coordinates.
void RotationCross::paintCross(QPainter& p, const QRectF& area, double degrees) {
    const double across = qMin(area.width(), area.height());
    const double bar = qMax(1.0, across * kBar / kAcross);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::Color::guide, 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel less keeps the one-pixel outline inside the area.
    p.drawEllipse(area.center(), across / 2 - 0.5, across / 2 - 0.5);
    p.translate(area.center());
    p.rotate(degrees);
    p.setPen(QPen(Theme::Color::dial, bar, Qt::SolidLine, Qt::RoundCap));
    // The round caps add half a bar at each end: across 120 with a bar of 3 gives 58.5, and the
    // cap reaches 60.
    const double half = across / 2 - bar / 2;
    p.drawLine(QPointF(-half, 0), QPointF(half, 0));
    p.drawLine(QPointF(0, -half), QPointF(0, half));
    p.restore();
}

void RotationCross::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCross(p, QRectF(rect()), barAngle());
}

PicturePreview::PicturePreview(RotateAnimController* spin, int diameter, QWidget* parent)
    : RotationCross(spin, diameter, parent), _picture(QStringLiteral(":/assets/images/ic_cat.png")) {
    setObjectName("picturePreview");
}

void PicturePreview::setPlacement(int angle, int x, int y) {
    // An unchanged placement costs no repaint.
    if (angle == _angle && x == _x && y == _y) return;
    _angle = angle;
    _x = x;
    _y = y;
    update();
}

QRectF PicturePreview::pictureBox(const QRectF& area, int x, int y) {
    // Edges inward from the area's; negative ones lie outside it.
    const double left = qMin(x, 0) / kOffsetShare;
    const double right = -qMax(x, 0) / kOffsetShare;
    const double top = -qMax(y, 0) / kOffsetShare;
    const double bottom = qMin(y, 0) / kOffsetShare;
    // The box grows on one side only, which moves its centre by half the growth: x = 36 pushes the
    // right edge out by 20, so the centre goes 10 to the right. A positive y grows the box
    // upwards.
    return area.adjusted(left, top, -right, -bottom);
}

void PicturePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area(rect());
    QPainterPath circle;
    circle.addEllipse(area);
    // Set before the painter is moved, so the circle stays fixed to the widget while the picture
    // shifts and turns.
    p.setClipPath(circle);
    paintCross(p, area, barAngle());

    // Only the centre of the box is used; the picture keeps its fixed size and turns about that
    // point.
    const QRectF box = pictureBox();
    const double side = ScreenUtil::w(kAcross);
    const QRectF picture(-side / 2, -side / 2, side, side);
    p.translate(box.center());
    p.rotate(_angle);
    QPainterPath corners;
    const double r = ScreenUtil::w(kCorner);
    corners.addRoundedRect(picture, r, r);
    // Intersecting keeps the circle's clip in force; replacing it would let a shifted picture
    // spill over the edge.
    p.setClipPath(corners, Qt::IntersectClip);
    // If the image could not be loaded, a plain square still shows the placement.
    if (_picture.isNull()) p.fillRect(picture, Theme::Color::dial);
    else p.drawImage(picture, _picture);
}

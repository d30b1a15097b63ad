// Draws Home's menu icons ic_tool.png (a wrench) and ic_union.png (four screens
// joined into one) as white shapes on a clear 96 x 96 picture.
//
//   c++ -std=c++20 -fPIC tools/draw_menu_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_menu_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_menu_icons assets/images
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cstdio>

namespace {
constexpr int kSize = 96;

QImage blank() {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void fill(QImage& image, const QPainterPath& path) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, Qt::white);
}

// An open-ended wrench lying from the lower left to the upper right.
QImage wrench() {
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), 21, 21);
    QPainterPath handle;
    handle.addRoundedRect(QRectF(-7.5, 0, 15, 58), 7.5, 7.5);
    QPainterPath jaw;
    jaw.addRoundedRect(QRectF(-7, -26, 14, 24), 3, 3);
    QPainterPath hole;
    hole.addEllipse(QPointF(0, 50), 3.5, 3.5);
    const QPainterPath shape = head.united(handle).subtracted(jaw).subtracted(hole);
    QTransform place;
    place.translate(58, 38);
    place.rotate(45);
    QImage image = blank();
    fill(image, place.map(shape));
    return image;
}

// Four round displays in two rows and two columns, spliced into one picture: discs
// with a clear hub, framed together.
QImage joinedScreens() {
    const double radius = 19, step = 42, first = (kSize - step) / 2;
    QPainterPath frame;
    frame.addRoundedRect(QRectF(4, 4, kSize - 8, kSize - 8), 12, 12);
    QPainterPath inside;
    inside.addRoundedRect(QRectF(10, 10, kSize - 20, kSize - 20), 7, 7);
    QPainterPath shape = frame.subtracted(inside);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QPointF centre(first + column * step, first + row * step);
            QPainterPath disc;
            disc.addEllipse(centre, radius - 4, radius - 4);
            QPainterPath hub;
            hub.addEllipse(centre, 4, 4);
            shape = shape.united(disc.subtracted(hub));
        }
    }
    QImage image = blank();
    fill(image, shape);
    return image;
}
}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets/images"));
    const bool ok = wrench().save(out.filePath("ic_tool.png")) && joinedScreens().save(out.filePath("ic_union.png"));
    if (!ok) std::fprintf(stderr, "could not write the icons to %s\n", qPrintable(out.path()));
    return ok ? 0 : 1;
}

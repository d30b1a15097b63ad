// Draws the parameter screen's sample picture ic_cat.png: a cat's face on a warm
// square, upright and lopsided enough that a turn or a shift of it shows at once.
//
//   c++ -std=c++20 -fPIC tools/draw_sample_picture.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_sample_picture
//   QT_QPA_PLATFORM=offscreen /tmp/draw_sample_picture assets/images
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    constexpr int kSize = 256;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xFF, 0xB7, 0x4D));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor fur(0x5D, 0x40, 0x37);
    const QColor light(0xF5, 0xE6, 0xD3);
    // Ears, then the head over them.
    for (int side : {-1, 1}) {
        QPainterPath ear;
        ear.moveTo(128 + side * 92, 36);
        ear.lineTo(128 + side * 30, 96);
        ear.lineTo(128 + side * 96, 120);
        ear.closeSubpath();
        p.fillPath(ear, fur);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fur);
    p.drawEllipse(QPointF(128, 150), 92, 82);
    p.setBrush(light);
    p.drawEllipse(QPointF(128, 182), 50, 36);
    // Eyes: green with slit pupils.
    for (int side : {-1, 1}) {
        p.setBrush(QColor(0x9C, 0xCC, 0x65));
        p.drawEllipse(QPointF(128 + side * 40, 136), 17, 20);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(128 + side * 40, 136), 5, 16);
    }
    // Nose, mouth and whiskers.
    QPainterPath nose;
    nose.moveTo(116, 166);
    nose.lineTo(140, 166);
    nose.lineTo(128, 180);
    nose.closeSubpath();
    p.fillPath(nose, QColor(0xEC, 0x40, 0x7A));
    p.setPen(QPen(fur, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(106, 172, 22, 22), 180 * 16, 180 * 16);
    p.drawArc(QRectF(128, 172, 22, 22), 180 * 16, 180 * 16);
    p.setPen(QPen(light, 3, Qt::SolidLine, Qt::RoundCap));
    for (int side : {-1, 1}) {
        for (int i = -1; i <= 1; ++i) p.drawLine(QPointF(128 + side * 58, 178 + i * 9), QPointF(128 + side * 118, 170 + i * 16));
    }
    // A mark in one corner, so a quarter turn cannot pass for none.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x42, 0xA5, 0xF5));
    p.drawEllipse(QPointF(30, 30), 18, 18);
    p.end();

    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath("ic_cat.png");
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

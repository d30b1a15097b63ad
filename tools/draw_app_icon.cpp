// Draws the program's icon from the logo (assets/images/ic_orvanta_logo.png): the logo's
// first letter on a rounded square of the logo's background, at each size asked for, as
// <out>/hicolor/<size>x<size>/apps/<name>.png. The build runs it (packaging/CMakeLists.txt):
//   draw_app_icon <logo.png> <out> <name> <size>...
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <cstdio>
#include <cstdlib>

namespace {
// Whether a pixel belongs to the lettering rather than the background.
bool isInk(const QImage& logo, int x, int y, QColor background) {
    const QColor c = logo.pixelColor(x, y);
    return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
               std::abs(c.blue() - background.blue()) > 96;
}

// The bounding box of the leftmost letter: columns with ink up to the first gap after it.
QRect firstLetter(const QImage& logo, QColor background) {
    int left = -1, right = -1, top = logo.height(), bottom = -1;
    for (int x = 0; x < logo.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < logo.height(); ++y) {
            if (!isInk(logo, x, y, background)) continue;
            ink = true;
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
        if (ink && left < 0) left = x;
        if (ink) right = x;
        if (!ink && left >= 0) break;
    }
    if (left < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage icon(const QImage& logo, QRect letter, QColor background, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double margin = size / 16.0;
    QPainterPath square;
    square.addRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size * 0.18, size * 0.18);
    p.fillPath(square, background);
    // The letter fills 60 % of the square's height, centred, its own margin of background around it.
    const double height = size * 0.6, width = height * letter.width() / letter.height();
    const QRectF target((size - width) / 2, (size - height) / 2, width, height);
    p.setClipPath(square);
    p.drawImage(target, logo, QRectF(letter));
    return image;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <logo.png> <out> <name> <size>...\n", argv[0]);
        return 2;
    }
    const QImage logo = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (logo.isNull()) {
        std::fprintf(stderr, "cannot read the logo %s\n", argv[1]);
        return 1;
    }
    const QColor background = logo.pixelColor(0, 0);
    const QRect letter = firstLetter(logo, background);
    if (letter.isEmpty()) {
        std::fprintf(stderr, "no lettering found in %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]), name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(out).arg(size);
        const QString file = folder + "/" + name + ".png";
        if (size <= 0 || !QDir().mkpath(folder) || !icon(logo, letter, background, size).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

#pragma once
// Checks of a screenshot's look: dark surfaces with no light areas, a splash video
// that shows a picture, icons that show.
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

namespace testing_support {

inline bool light(QRgb pixel) { return QColor(pixel).lightnessF() > 0.8; }

// Light bars across or down the picture, `thin` pixels by `length`: a light
// background, a default scroll bar or a standard dialog in the dark interface. The
// strokes of text and icons are never that long and wide at once.
inline QList<QRect> lightAreas(const QImage& shot, int thin = 12, int length = 40) {
    QList<QRect> areas;
    auto allLight = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (!light(shot.pixel(x, y))) return false;
        return true;
    };
    for (int y = 0; y + thin <= shot.height(); y += thin / 2) {
        for (int x = 0; x + thin <= shot.width(); x += thin / 2) {
            if (!light(shot.pixel(x, y))) continue;
            for (const QRect& r : {QRect(x, y, length, thin), QRect(x, y, thin, length)}) {
                if (shot.rect().contains(r) && allLight(r)) {
                    areas.append(r);
                    break;
                }
            }
        }
    }
    return areas;
}

// The share of light pixels in `rect`.
inline double lightShare(const QImage& shot, const QRect& rect) {
    const QRect r = rect & shot.rect();
    if (r.isEmpty()) return 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += light(shot.pixel(x, y));
    return double(n) / (r.width() * r.height());
}

// How many different colours `rect` holds (a picture has many, a blank box one).
inline int colourCount(const QImage& shot, const QRect& rect) {
    QList<QRgb> seen;
    const QRect r = rect & shot.rect();
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            if (!seen.contains(shot.pixel(x, y)) && seen.size() < 64) seen.append(shot.pixel(x, y));
    return int(seen.size());
}

}  // namespace testing_support

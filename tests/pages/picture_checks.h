#pragma once
// What a screenshot must show, checked on the picture and on the widgets in it: named
// controls in their order, whole inside the window and apart from one another, and
// the theme's colours where named widgets are (the dark grounds, the light texts).
#include "common/view/theme/theme.h"
#include "pages/ui/look_checks.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace testing_support {

// Where `w` lies in `window`.
inline QRect placeIn(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The first widget called `name` below `top` that is shown.
template <class W = QWidget>
W* shownNamed(QWidget* top, const QString& name) {
    for (W* w : top->findChildren<W*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

enum class Order {
    down,     // each one below the one before
    across,   // each one right of the one before, side by side
    reading,  // across a line, then on to the next line down (a flowing row of buttons)
};

// The shown widgets called `names` below `top`, in this order in the window by
// `order`, none over another, and each whole inside the window unless `mayScroll`
// (a list that scrolls holds parts beyond it).
inline void expectPlaced(QWidget* top, const QStringList& names, Order order, const std::string& shot,
                         bool mayScroll = false) {
    QWidget* window = top->window();
    QList<QRect> places;
    for (const QString& name : names) {
        QWidget* w = shownNamed(top, name);
        ASSERT_NE(w, nullptr) << shot << ": " << name.toStdString() << " is not shown";
        const QRect r = placeIn(w, window);
        EXPECT_TRUE(mayScroll || window->rect().contains(r)) << shot << ": " << name.toStdString() << " lies partly outside the window";
        places << r;
    }
    for (int i = 0; i < places.size(); ++i)
        for (int j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE(places[i].intersects(places[j]))
                << shot << ": " << names[i].toStdString() << " and " << names[j].toStdString() << " overlap";
    for (int i = 1; i < places.size(); ++i) {
        const QRect& a = places[i - 1];
        const QRect& b = places[i];
        const bool below = b.top() > a.bottom();
        const bool sameLine = qAbs(a.center().y() - b.center().y()) <= qMin(a.height(), b.height()) / 2;
        const bool right = b.left() > a.right();
        const bool beside = right && b.top() <= a.bottom() && a.top() <= b.bottom();
        const bool inOrder = order == Order::down ? below : order == Order::across ? beside : ((sameLine && right) || below);
        EXPECT_TRUE(inOrder) << shot << ": " << names[i].toStdString() << " does not follow "
                             << names[i - 1].toStdString();
    }
}

// The colour most of `rect` shows in the picture.
inline QColor groundOf(const QImage& shot, const QRect& rect) {
    QHash<QRgb, int> count;
    const QRect r = rect & shot.rect();
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) ++count[shot.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) best = it.key(), most = it.value();
    return QColor(best);
}

// The picture shows `ground` at the widget called `name` (most of its area).
inline void expectGround(const QImage& shot, QWidget* top, const QString& name, const QColor& ground,
                         const std::string& where) {
    QWidget* w = shownNamed(top, name);
    ASSERT_NE(w, nullptr) << where << ": " << name.toStdString() << " is not shown";
    EXPECT_EQ(groundOf(shot, placeIn(w, top->window())).name().toStdString(), ground.name().toStdString())
        << where << ": the ground of " << name.toStdString();
}

// The text of the widget called `name` shows light on its ground: its lightest
// pixels are near `text`, and most of its area shows `ground` (or, without one, is dark).
inline void expectLightText(const QImage& shot, QWidget* top, const QString& name, const QColor& text,
                            const std::string& where, const QColor& ground = QColor()) {
    QWidget* w = shownNamed(top, name);
    ASSERT_NE(w, nullptr) << where << ": " << name.toStdString() << " is not shown";
    const QRect r = placeIn(w, top->window()) & shot.rect();
    ASSERT_FALSE(r.isEmpty()) << where << ": " << name.toStdString();
    int lightest = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) lightest = qMax(lightest, QColor(shot.pixel(x, y)).lightness());
    EXPECT_GE(lightest, text.lightness() - 40) << where << ": the text of " << name.toStdString() << " does not show light";
    if (ground.isValid())
        EXPECT_EQ(groundOf(shot, r).name().toStdString(), ground.name().toStdString()) << where << ": the ground of " << name.toStdString();
    else
        EXPECT_LT(groundOf(shot, r).lightness(), 110) << where << ": " << name.toStdString() << " is not on a dark ground";
}

// The picture shows `colour` at `at` inside the widget called `name`.
inline void expectColourAt(const QImage& shot, QWidget* top, const QString& name, QPoint at, const QColor& colour,
                           const std::string& where) {
    QWidget* w = shownNamed(top, name);
    ASSERT_NE(w, nullptr) << where << ": " << name.toStdString() << " is not shown";
    const QPoint p = placeIn(w, top->window()).topLeft() + at;
    EXPECT_EQ(QColor(shot.pixel(p)).name().toStdString(), colour.name().toStdString())
        << where << ": " << name.toStdString() << " at " << at.x() << "," << at.y();
}

// Light bars of the picture outside progress bars (their empty part is light by design).
inline QList<QRect> lightAreasBesideBars(const QImage& shot, QWidget* window) {
    QList<QRect> bars;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && QByteArray(w->metaObject()->className()).contains("Progress")) bars << placeIn(w, window);
    QList<QRect> light;
    for (const QRect& r : lightAreas(shot)) {
        bool inBar = false;
        for (const QRect& bar : bars) inBar = inBar || bar.adjusted(-2, -2, 2, 2).contains(r);
        if (!inBar) light << r;
    }
    return light;
}

}  // namespace testing_support

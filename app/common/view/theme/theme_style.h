#pragma once
#include <QProxyStyle>

class QKeyEvent;

// The application's style: Fusion under the dark palette, with slim scroll bars (a
// rounded handle on a clear groove, no arrow buttons) that sit quietly in the dark
// surfaces, check boxes framed light enough to show on them, and an accent ring
// round whatever has the keyboard focus.
class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    ThemeStyle();

    // The keyboard focus ring: an outline in the accent just inside `r`, following
    // corners of `radius`; on an accent ground (`under`) it is drawn in the text colour.
    static void drawFocusRing(QPainter* painter, const QRectF& r, qreal radius, const QColor& under = Qt::transparent);
    // Its width in pixels.
    static qreal focusRingWidth();
    // Space or Enter alone: the keys that press the focused control.
    static bool isPressKey(const QKeyEvent* key);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

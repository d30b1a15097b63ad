/*
 * Puts slim scroll bars without arrow buttons on top of a Fusion base style and leaves what it
 * does not handle to that base. One helper works out the handle's rectangle from range, page step
 * and position; subControlRect hands it to Qt for hit testing and drawComplexControl fetches it
 * from there for painting, so the handle is grabbed where it is drawn. The thickness and the
 * shortest handle length come from two small functions that pixelMetric also reports.
 */
#include "common/view/theme/theme_style.h"

#include "common/view/theme/theme.h"
#include "utils/screen_util.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {
int extent() { return qMax(6, ScreenUtil::w(6)); }
int minimumHandle() { return qMax(20, ScreenUtil::w(30)); }

// Where the handle of a bar without arrow buttons lies along its length.
QRect handleRect(const QStyleOptionSlider& bar) {
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    // Widened to 64 bits, since maximum minus minimum of two ints can overflow an int.
    const qint64 span = qint64(bar.maximum) - bar.minimum;
    int handle = length;
    if (span > 0) {
        // The handle takes the share of the bar that one page takes of the whole content: length
        // 200, range 0 to 300 and page step 100 give 200 * 100 / 400 = 50.
        handle = int(qint64(length) * bar.pageStep / (span + bar.pageStep));
        // On a bar shorter than the minimum handle the lower bound drops to the bar's length,
        // which keeps the bounds in order for qBound.
        handle = qBound(qMin(minimumHandle(), length), handle, length);
    }
    // Only length - handle pixels are left to travel: with the 50 pixel handle above, position 150
    // of 300 starts at 75 of 150. upsideDown counts from the far end.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - handle, bar.upsideDown);
    return horizontal ? QRect(bar.rect.left() + start, bar.rect.top(), handle, bar.rect.height())
                      : QRect(bar.rect.left(), bar.rect.top() + start, bar.rect.width(), handle);
}
}  // namespace

// The proxy takes ownership of the base style created here.
ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return extent();
    case PM_ScrollBarSliderMin: return minimumHandle();
    case PM_ScrollView_ScrollBarSpacing: return 0;
    // Check boxes as large as the text beside them.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight: return qMax(13, ScreenUtil::w(14));
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    // A click on the groove jumps there: there are no arrow buttons to step with.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition) return 1;
    if (hint == SH_ScrollView_FrameOnlyAroundContents) return 0;
    if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;  // a bullet for each hidden character
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect ThemeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                 const QWidget* widget) const {
    if (control != CC_ScrollBar) return QProxyStyle::subControlRect(control, option, sub, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar) return QProxyStyle::subControlRect(control, option, sub, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect handle = handleRect(*bar);
    switch (sub) {
    case SC_ScrollBarGroove: return bar->rect;
    case SC_ScrollBarSlider: return handle;
    // QRect corners are inclusive, so the page areas stop one pixel short of the handle: a handle
    // on 75 to 124 of 200 leaves 0 to 74 and 125 to 199. At either end of the range the area on
    // that side is empty.
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(bar->rect.topLeft(), QPoint(handle.left() - 1, bar->rect.bottom()))
                          : QRect(bar->rect.topLeft(), QPoint(bar->rect.right(), handle.top() - 1));
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(QPoint(handle.right() + 1, bar->rect.top()), bar->rect.bottomRight())
                          : QRect(QPoint(bar->rect.left(), handle.bottom() + 1), bar->rect.bottomRight());
    default: return QRect();  // no arrow buttons, no first/last buttons
    }
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (bar->maximum <= bar->minimum) return;  // nothing to scroll: nothing to show
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    QColor color = Theme::Color::inactive;
    // Pressing the handle itself wins over hovering; a press on the groove does not count as
    // pressing the handle.
    if (bar->state & State_Sunken && bar->activeSubControls & SC_ScrollBarSlider) color = Theme::Color::mutedText;
    else if (bar->state & State_MouseOver) color = Theme::Color::frame;
    const int thickness = bar->orientation == Qt::Horizontal ? handle.height() : handle.width();
    const QRectF r = QRectF(handle).adjusted(1, 1, -1, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    // The radius is half the inset thickness, which makes the ends full half circles: a 6 pixel
    // bar draws a 4 pixel handle with radius 2.
    painter->drawRoundedRect(r, (thickness - 2) / 2.0, (thickness - 2) / 2.0);
    painter->restore();
}

/*
 * Draws and measures the widgets whose look departs from Fusion: scroll bars, check boxes, the
 * keyboard focus ring and the text caret. Whatever the overrides don't handle falls through to
 * QProxyStyle and so to Fusion. Scroll bar geometry has one source, handleRect: subControlRect
 * answers from it, and drawComplexControl asks subControlRect, so the handle is painted exactly
 * where the mouse finds it. Pixel sizes come from ScreenUtil at each call, most with a lower bound
 * in pixels, and colours come from Theme::Color.
 */
#include "common/view/theme/theme_style.h"

#include "common/view/theme/theme.h"
#include "utils/screen_util.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>

namespace {
// The floors of 6 and 20 pixels keep a bar visible and its handle easy to grab when the window
// scale is small.
int extent() { return qMax(6, ScreenUtil::w(6)); }
int minimumHandle() { return qMax(20, ScreenUtil::w(30)); }

// Where the handle of a bar without arrow buttons lies along its length.
QRect handleRect(const QStyleOptionSlider& bar) {
    // The handle takes the share of the bar that one page takes of the whole content. With length
    // 200, range 0..300 and pageStep 100 it is 200 * 100 / 400 = 50 long; at position 150 it
    // starts at 75, halfway along the 150 pixels left to travel.
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    // 64-bit, because the range and the product with pageStep below can exceed an int for very
    // long content.
    const qint64 span = qint64(bar.maximum) - bar.minimum;
    // With an empty range the handle fills the whole bar, which also avoids dividing by zero.
    int handle = length;
    if (span > 0) {
        handle = int(qint64(length) * bar.pageStep / (span + bar.pageStep));
        // On a bar shorter than the minimum handle the lower bound drops to the bar's length;
        // qBound needs its minimum no greater than its maximum.
        handle = qBound(qMin(minimumHandle(), length), handle, length);
    }
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - handle, bar.upsideDown);
    return horizontal ? QRect(bar.rect.left() + start, bar.rect.top(), handle, bar.rect.height())
                      : QRect(bar.rect.left(), bar.rect.top() + start, bar.rect.width(), handle);
}
}  // namespace

// QProxyStyle takes ownership of the Fusion style passed here.
ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

bool ThemeStyle::isPressKey(const QKeyEvent* key) {
    const int k = key->key();
    // The keypad flag is masked out because the numeric pad's Enter arrives with it set. Other
    // modifiers disqualify the key, so Shift+Space is not a press.
    return !(key->modifiers() & ~Qt::KeypadModifier) &&
           (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter);
}

qreal ThemeStyle::focusRingWidth() { return qMax(2.0, ScreenUtil::w(2) * 1.0); }

void ThemeStyle::drawFocusRing(QPainter* painter, const QRectF& r, qreal radius, const QColor& under) {
    const qreal width = focusRingWidth();
    // On the accent itself the accent would not show.
    const QColor a = Theme::Color::accent;
    // Near the accent means the red, green and blue differences add up to less than 90.
    // Color::dial (3, 169, 244) against the accent (50, 156, 255) gives 47 + 13 + 11 = 71, so its
    // ring takes the text colour; Color::surface gives 294 and keeps the accent. A fully
    // transparent ground counts as unknown and gets the accent.
    const bool onAccent = under.alpha() > 0 && qAbs(under.red() - a.red()) + qAbs(under.green() - a.green()) +
                                                       qAbs(under.blue() - a.blue()) < 90;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(onAccent ? Theme::Color::text : a, width));
    painter->setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the width to keep the whole
    // stroke inside the rectangle. The corner radius shrinks by the same amount, so the ring's
    // outer edge follows the widget's own corners.
    const QRectF ring = r.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const qreal corner = qBound(0.0, radius - width / 2, qMin(ring.width(), ring.height()) / 2);
    painter->drawRoundedRect(ring, corner, corner);
    painter->restore();
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    switch (element) {
    case PE_FrameFocusRect: {
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        // An option that is not a focus rect carries no background colour; transparent then
        // selects the accent ring.
        drawFocusRing(painter, option->rect, ScreenUtil::w(Theme::Size::boxRadius) / 2.0,
                      focus ? focus->backgroundColor : QColor(Qt::transparent));
        return;
    }
    case PE_PanelLineEdit: {
        // The base panel goes first, as its background would otherwise cover the ring.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A framed field shows its focus in its frame; a frameless one gets the ring.
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame && frame->lineWidth <= 0 && option->state & State_HasFocus) {
            drawFocusRing(painter, option->rect, ScreenUtil::w(Theme::Size::boxRadius) / 2.0);
        }
        return;
    }
    case PE_IndicatorCheckBox: {
        // A rounded box with a light frame; ticked: filled with the accent and a white tick.
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = qMax(2.0, box.height() / 5);
        const bool enabled = option->state & State_Enabled;
        // A partly checked box is filled like a ticked one; only the mark drawn on it below
        // differs.
        const bool ticked = option->state & (State_On | State_NoChange);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor frameColor = enabled ? Theme::Color::mutedText : Theme::Color::inactive;
        painter->setPen(QPen(ticked && enabled ? Theme::Color::accent : frameColor, 1));
        painter->setBrush(ticked ? (enabled ? Theme::Color::accent : Theme::Color::inactive) : Theme::Color::dialogCancel);
        painter->drawRoundedRect(box, radius, radius);
        if (option->state & State_On) {
            QPainterPath tick;
            // The points are fractions of the box, so the tick scales with it: down to the low
            // point at 42 % across, then up to the right.
            tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
            painter->setPen(QPen(Theme::Color::text, qMax(1.5, box.height() / 8), Qt::SolidLine, Qt::RoundCap,
                                 Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        } else if (option->state & State_NoChange) {
            painter->setPen(QPen(Theme::Color::text, qMax(1.5, box.height() / 8), Qt::SolidLine, Qt::RoundCap));
            const qreal y = box.center().y();
            // The partly checked mark is a dash over the middle half of the box.
            painter->drawLine(QPointF(box.left() + box.width() * 0.25, y), QPointF(box.right() - box.width() * 0.25, y));
        }
        painter->restore();
        return;
    }
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return extent();
    // The same minimum that handleRect applies; keep the two in step.
    case PM_ScrollBarSliderMin: return minimumHandle();
    case PM_ScrollView_ScrollBarSpacing: return 0;
    // Check boxes as large as the text beside them.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight: return qMax(13, ScreenUtil::w(14));
    // A caret that shows on the dark fields.
    case PM_TextCursorWidth: return qMax(2, ScreenUtil::w(2));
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
    // The groove is the full bar, the same length handleRect lets the handle travel. Qt maps mouse
    // positions to values from the groove and handle rectangles, so the two must agree.
    case SC_ScrollBarGroove: return bar->rect;
    case SC_ScrollBarSlider: return handle;
    // The page areas are what the handle leaves free on either side. QRect corners are inclusive,
    // hence the - 1 and + 1: a handle over 75..124 of a 200-pixel bar leaves 0..74 and 125..199.
    // With the handle at an end, the area there is empty.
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
    // Needed because handleRect would return a handle as long as the bar here. The groove is not
    // painted in any case.
    if (bar->maximum <= bar->minimum) return;  // nothing to scroll: nothing to show
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    QColor color = Theme::Color::inactive;
    // The brightest colour is for a press on the handle itself; a press on the groove leaves the
    // hover colour.
    if (bar->state & State_Sunken && bar->activeSubControls & SC_ScrollBarSlider) color = Theme::Color::mutedText;
    else if (bar->state & State_MouseOver) color = Theme::Color::frame;
    const int thickness = bar->orientation == Qt::Horizontal ? handle.height() : handle.width();
    // The 1-pixel inset takes 2 off the thickness, and half of what remains as radius makes the
    // ends full half circles: a 6-pixel bar shows a 4-pixel handle with radius 2.
    const QRectF r = QRectF(handle).adjusted(1, 1, -1, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(r, (thickness - 2) / 2.0, (thickness - 2) / 2.0);
    painter->restore();
}

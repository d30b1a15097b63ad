#include "common/view/theme/theme.h"

#include "common/translation/string_extension.h"
#include "common/view/theme/theme_style.h"
#include "common/view/widget/accessible.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "utils/screen_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QToolTip>

namespace Theme {

namespace {
// Works on a copy of the widget's palette and sets it back, so the other roles stay as they are
// and several calls on one widget add up.
void paint(QWidget* w, QPalette::ColorRole role, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(role, color);
    w->setPalette(p);
}

QColor pillColor(PillKind kind) {
    switch (kind) {
    case PillKind::primary: return Color::accent;
    case PillKind::inactive: return Color::inactive;
    case PillKind::neutral: return Color::dialogCancel;
    case PillKind::danger: return Color::danger;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return Color::accent;
}

// A dialog's push button drawn as a pill; a ring shows the keyboard focus.
class PillPushButton : public QPushButton {
public:
    PillPushButton(const QString& text, PillKind kind) : QPushButton(text), _kind(kind) {
        setFont(Theme::font(Text::dialogButton));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(ScreenUtil::w(Size::dialogButtonHeight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Lets a layout squeeze the button down to a square instead of holding it to the width of its
    // text; paintEvent then shortens the text to fit.
    QSize minimumSizeHint() const override { return QSize(height(), height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double radius = r.height() / 2;
        QColor fill = pillColor(_kind);
        if (isDown()) fill = fill.darker(120);
        else if (underMouse()) fill = fill.lighter(110);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, radius, radius);
        if (hasFocus()) ThemeStyle::drawFocusRing(&p, r, radius, fill);
        p.setPen(Text::dialogButton.color);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
    }

private:
    PillKind _kind;
};

// A field that keeps its hint and caret when centred: Qt hides the placeholder of a
// focused, centred field, so while it is empty it stands left-aligned with a margin
// that centres the hint, and the caret waits at the hint's start.
class ThemeField : public QLineEdit {
public:
    explicit ThemeField(const QString& text) : QLineEdit(text) {
        connect(this, &QLineEdit::textChanged, this, [this] { arrange(); });
    }

protected:
    void showEvent(QShowEvent* e) override {
        arrange();
        QLineEdit::showEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QLineEdit::resizeEvent(e);
        arrange();
    }
    void focusInEvent(QFocusEvent* e) override {
        arrange();
        QLineEdit::focusInEvent(e);
    }

private:
    void arrange() {
        if (!_centred) {
            if (!(alignment() & Qt::AlignHCenter)) return;
            _centred = true;
            _alignment = alignment();
            _margins = textMargins();
        }
        if (!text().isEmpty() || placeholderText().isEmpty()) {
            setAlignment(_alignment);
            setTextMargins(_margins);
            return;
        }
        const int room = width() - _margins.left() - _margins.right() - 4;  // Qt's own 2 px each side
        const int hint = fontMetrics().horizontalAdvance(placeholderText());
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setTextMargins(_margins.left() + qMax(0, (room - hint) / 2), _margins.top(), _margins.right(), _margins.bottom());
    }

    bool _centred = false;
    Qt::Alignment _alignment;
    QMargins _margins;
};

// The weak pointer turns null when the style is destroyed with the application object, so style()
// then builds a new one instead of handing out a dangling pointer.
QPointer<ThemeStyle>& sharedStyle() {
    static QPointer<ThemeStyle> s;
    return s;
}
}  // namespace

// --- The application ---------------------------------------------------------------

QPalette palette() {
    QPalette p;
    const QColor disabledText = Color::inactiveText.darker(130);
    p.setColor(QPalette::Window, Color::surface);
    p.setColor(QPalette::WindowText, Color::text);
    p.setColor(QPalette::Base, Color::dialog);
    p.setColor(QPalette::AlternateBase, Color::stripe);
    p.setColor(QPalette::Text, Color::text);
    p.setColor(QPalette::PlaceholderText, Color::mutedText);
    p.setColor(QPalette::Button, Color::raised);
    p.setColor(QPalette::ButtonText, Color::text);
    p.setColor(QPalette::BrightText, Color::danger);
    p.setColor(QPalette::Highlight, Color::accent);
    p.setColor(QPalette::HighlightedText, Color::text);
    p.setColor(QPalette::Link, Color::accent);
    p.setColor(QPalette::LinkVisited, Color::accent);
    p.setColor(QPalette::ToolTipBase, Color::dialog);
    p.setColor(QPalette::ToolTipText, Color::dialogText);
    // Bevels of the standard controls.
    p.setColor(QPalette::Light, Color::frame);
    p.setColor(QPalette::Midlight, Color::raised.lighter(115));
    p.setColor(QPalette::Mid, Color::inactive);
    p.setColor(QPalette::Dark, Color::dialog);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // The calls above name no group and so set the colour for all groups. The disabled colours
    // have to come after them, or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabledText);
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, Color::inactive);
    return p;
}

QStyle* style() {
    QPointer<ThemeStyle>& s = sharedStyle();
    if (!s) {
        s = new ThemeStyle;
        // A widget does not take ownership of the style it is given, so the application object
        // owns this one. Call style() only once that object exists.
        s->setParent(qApp);
    }
    return s;
}

void applyApplicationLook() {
    // The application owns (and may later delete) the style it is given: its own copy.
    QApplication::setStyle(new ThemeStyle);
    // Comes after the style, because installing a style can reset the application's palette. Tool
    // tips keep a palette of their own and need the second call.
    QApplication::setPalette(palette());
    QToolTip::setPalette(palette());
}

// --- Text --------------------------------------------------------------------------

QFont font(double sp, bool bold) {
    QFont f;
    // Pixels rather than points, so text follows the window's scale and not the screen's dots per
    // inch. The scaled size has to be above zero, since Qt refuses anything else.
    f.setPixelSize(ScreenUtil::sp(sp));
    f.setBold(bold);
    return f;
}

QFont font(const TextStyle& style) { return font(style.sp, style.bold); }

QLabel* label(const QString& text, const TextStyle& style, const QString& objectName) {
    auto* l = new QLabel(text);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setFont(font(style));
    // WindowText is the role a label draws plain text with; changing Text would have no effect
    // here.
    paint(l, QPalette::WindowText, style.color);
    return l;
}

QLabel* paragraph(const QString& text, const TextStyle& style, const QString& objectName) {
    QLabel* l = label(text, style, objectName);
    l->setWordWrap(true);
    return l;
}

MarqueeText* marquee(const QString& text, const TextStyle& style, const QString& objectName) {
    auto* m = new MarqueeText(text);
    if (!objectName.isEmpty()) m->setObjectName(objectName);
    m->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QFont f = font(style);
    m->setFont(f);
    m->setColor(style.color);
    // Reserves the height of one line in this font, so that a layout cannot squeeze the text flat.
    m->setMinimumHeight(QFontMetrics(f).height());
    return m;
}

QLabel* sectionLabel(const QString& text, const QString& objectName) { return label(text, Text::section, objectName); }

// --- Surfaces and boxes ------------------------------------------------------------

Panel* surface(const QString& objectName) { return panel(objectName, Color::surface, 0); }

Panel* panel(const QString& objectName, const QColor& color, double radius) {
    // The radius arrives in design units and is scaled here, so callers pass it unscaled; a radius
    // of 0 gives square corners.
    auto* p = new Panel(color, ScreenUtil::w(radius));
    p->setObjectName(objectName);
    return p;
}

TapArea* card(const QString& objectName, std::function<void()> onTap) {
    auto* c = new TapArea(std::move(onTap));
    c->setObjectName(objectName);
    c->setBackground(Color::raised);
    c->setRadius(ScreenUtil::w(Size::cardRadius));
    return c;
}

TapArea* framedBox(const QString& objectName, std::function<void()> onTap) {
    auto* box = new TapArea(std::move(onTap));
    box->setObjectName(objectName);
    box->setBackground(Color::raised);
    box->setBorder(Color::frame, 1);
    box->setRadius(ScreenUtil::w(Size::boxRadius));
    box->setFixedHeight(ScreenUtil::w(Size::controlHeight));
    return box;
}

// The lengths in the result are already pixels, so fetch a fresh style for each build rather than
// keeping one across a change of scale.
DropDownPicker::Style pickerStyle() {
    DropDownPicker::Style s;
    s.textColor = Text::body.color;
    s.frameColor = Color::frame;
    s.backgroundColor = Color::raised;
    s.highlightColor = Color::accent;
    s.fontPx = ScreenUtil::sp(Text::body.sp);
    s.radius = ScreenUtil::w(Size::boxRadius);
    s.height = ScreenUtil::w(Size::controlHeight);
    return s;
}

QFrame* dialogBox(double width, double height, const QString& objectName) {
    // Only the width and height are scaled in this function; panel() scales the radius itself, and
    // doing it here too would apply the factor twice.
    Panel* box = panel(objectName, Color::dialog, Size::dialogRadius);
    box->setFixedSize(ScreenUtil::w(width), ScreenUtil::w(height));
    return box;
}

// --- Rows and rules ----------------------------------------------------------------

QWidget* titleRow(const QString& title, TitleRowOptions options) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("titleRow"));
    row->setFixedHeight(ScreenUtil::w(Size::barHeight));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
    layout->setSpacing(ScreenUtil::w(10));
    if (options.onBack) {
        layout->addWidget(iconButton(QStringLiteral("backArrow"), QStringLiteral("back"), Icons::arrowBack(ScreenUtil::w(28), Color::text),
                                     std::move(options.onBack), 40));
    }
    MarqueeText* name = marquee(title, Text::title, options.titleName);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(name, 1);
    if (options.trailing) layout->addWidget(options.trailing, 0, Qt::AlignVCenter);
    return row;
}

Panel* listRow(const QString& objectName, int index) {
    // Rows 0 and 2 take the surface colour, rows 1 and 3 the stripe, so `index` should count from
    // the top of the list.
    Panel* row = panel(objectName, index % 2 == 0 ? Color::surface : Color::stripe, 0);
    row->setFixedHeight(ScreenUtil::w(Size::rowHeight));
    return row;
}

RowPool* rowList(RowPool::Source source, const QString& objectName) {
    auto* list = new RowPool(std::move(source), ScreenUtil::w(Size::rowHeight), qMax(1, ScreenUtil::w(Size::ruleWidth)),
                             Color::rule);
    if (!objectName.isEmpty()) list->setObjectName(objectName);
    list->setFocusPolicy(Qt::NoFocus);
    styleScrollBars(list);
    return list;
}

TapArea* menuEntry(const QString& objectName, bool selected, std::function<void()> onTap) {
    auto* e = new TapArea(std::move(onTap));
    e->setObjectName(objectName);
    e->setBackground(selected ? Color::raised : Color::surface);
    e->setProperty("selected", selected);
    if (AccessibleTraits* t = Accessible::traitsOf(e)) t->role = QAccessible::MenuItem;
    return e;
}

QWidget* rule(const QColor& color, Qt::Orientation orientation) {
    auto* line = new Panel(color, 0);
    line->setObjectName(QStringLiteral("rule"));
    // At a scale below 1 the width could come out as 0 and the line would vanish, hence the
    // minimum of one pixel.
    const int thickness = qMax(1, ScreenUtil::w(Size::ruleWidth));
    if (orientation == Qt::Horizontal) line->setFixedHeight(thickness);
    else line->setFixedWidth(thickness);
    return line;
}

// --- Buttons -----------------------------------------------------------------------

TapArea* pill(const QString& objectName, PillStyle style) {
    auto* b = new TapArea;
    b->setObjectName(objectName);
    b->setBackground(pillColor(style.kind));
    // The radius is taken from the scaled height, not scaled on its own, so the ends stay round at
    // any scale: 40 pixels give a radius of 20.
    const int height = ScreenUtil::w(style.height);
    b->setRadius(height / 2);
    b->setFixedHeight(height);
    if (style.width > 0) b->setFixedWidth(ScreenUtil::w(style.width));
    if (style.kind == PillKind::inactive) b->setCursor(Qt::ArrowCursor);
    // The kind decides colour, cursor and this property only; the tap action is set apart from it,
    // by pillButton or the caller.
    b->setProperty("highlighted", style.kind != PillKind::inactive);
    return b;
}

TapArea* pillButton(const QString& objectName, const QString& text, std::function<void()> onTap, PillStyle style) {
    TapArea* b = pill(objectName, style);
    b->setOnTap(std::move(onTap));
    auto* layout = new QHBoxLayout(b);
    // The padding grows with the pill but never drops below 12 design units. At a scale of 1, a
    // height of 40 gives 13 and a height of 30 gives 12 instead of 10.
    const int side = qMax(ScreenUtil::w(12), b->height() / 3);
    layout->setContentsMargins(side, 0, side, 0);
    TextStyle look = style.text;
    // Overrides the colour in the caller's text style, while its size and weight still apply.
    if (style.kind == PillKind::inactive) look.color = Color::inactiveText;
    QLabel* l = label(text, look, objectName + QStringLiteral("Text"));
    l->setAlignment(Qt::AlignCenter);
    layout->addWidget(l);
    // Without a set width, the fixed policy holds the pill to its size hint, which is the text
    // plus the padding. Otherwise pill() has already fixed the width.
    if (style.width <= 0) b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

QPushButton* dialogButton(const QString& text, PillKind kind, const QString& objectName) {
    auto* b = new PillPushButton(text, kind);
    b->setObjectName(objectName);
    return b;
}

TapArea* iconButton(const QString& objectName, const QString& nameKey, const QPixmap& icon, std::function<void()> onTap,
                    double box) {
    auto* button = new TapArea(std::move(onTap));
    button->setObjectName(objectName);
    Accessible::setNameKey(button, nameKey);
    button->setRadius(ScreenUtil::w(Size::boxRadius));
    button->setFixedSize(ScreenUtil::w(box), ScreenUtil::w(box));
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel;
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setPixmap(icon);
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    return button;
}

TapArea* link(const QString& objectName, const QString& text, std::function<void()> onTap) {
    auto* area = new TapArea(std::move(onTap));
    area->setObjectName(objectName);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* l = label(text, Text::link, objectName + QStringLiteral("Text"));
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    layout->addWidget(l);
    area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (AccessibleTraits* t = Accessible::traitsOf(area)) t->role = QAccessible::Link;
    return area;
}

TapArea* backButton(std::function<void()> onTap) {
    auto* back = new TapArea(std::move(onTap));
    back->setObjectName(QStringLiteral("backButton"));
    back->setRadius(ScreenUtil::w(Size::boxRadius));
    auto* row = new QHBoxLayout(back);
    row->setContentsMargins(ScreenUtil::w(4), ScreenUtil::w(4), ScreenUtil::w(10), ScreenUtil::w(4));
    row->setSpacing(ScreenUtil::w(4));
    auto* icon = new QLabel;
    icon->setPixmap(Icons::arrowBack(ScreenUtil::w(26), Color::text));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    // The text is looked up once, while building, so a change of language shows only on a newly
    // built button.
    row->addWidget(label(StringExtension::tr(QStringLiteral("back")), Text::body, QStringLiteral("backButtonText")));
    back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return back;
}

// --- Entry fields ------------------------------------------------------------------

QLineEdit* textField(const QString& objectName, const QString& text, double width) {
    auto* field = new ThemeField(text);
    field->setObjectName(objectName);
    field->setFrame(false);
    field->setFont(font(Text::body));
    field->setTextMargins(ScreenUtil::w(6), 0, ScreenUtil::w(6), 0);
    field->setFixedHeight(ScreenUtil::w(Size::controlHeight * 0.8));
    if (width > 0) field->setFixedWidth(ScreenUtil::w(width));
    paint(field, QPalette::Base, Color::dialogCancel);
    paint(field, QPalette::Text, Color::dialogText);
    paint(field, QPalette::PlaceholderText, Color::mutedText);
    return field;
}

QCheckBox* checkBox(const QString& text, const QString& objectName) {
    auto* box = new QCheckBox(text);
    box->setObjectName(objectName);
    box->setFont(font(Text::body));
    box->setCursor(Qt::PointingHandCursor);
    // Check boxes share one style instance, which the application object keeps alive; the box
    // neither copies nor deletes it.
    box->setStyle(style());
    paint(box, QPalette::WindowText, Color::dialogText);
    paint(box, QPalette::Base, Color::dialogCancel);
    paint(box, QPalette::Text, Color::dialogText);
    return box;
}

// --- Controls ----------------------------------------------------------------------

SoftSwitch* onOffSwitch(const QString& objectName, bool on, std::function<void(bool)> onToggle) {
    SoftSwitch::Style look;
    look.onTrack = Color::on;
    // Off is shown in the grey of inactive things, not in the red of Color::off.
    look.offTrack = Color::inactive;
    look.knob = Color::text;
    look.width = ScreenUtil::w(44);
    look.height = ScreenUtil::w(24);
    look.durationMs = 200;
    auto* s = new SoftSwitch(on, std::move(onToggle), look);
    s->setObjectName(objectName);
    return s;
}

ValueSlider* valueSlider(const QString& objectName, Qt::Orientation orientation, int minimum, int maximum,
                         bool marks) {
    ValueSlider::Style look;
    look.track = Color::inactive;
    look.active = Color::accent;
    look.thumb = Color::text;
    look.mark = Text::hint.color;
    look.markFont = font(Text::hint);
    // At half scale 3 units come to less than 2 pixels, so the lower limit keeps the track
    // visible.
    look.thickness = qMax(2, ScreenUtil::w(3));
    look.thumbSize = ScreenUtil::w(14);
    look.markLength = ScreenUtil::w(4);
    auto* s = new ValueSlider(orientation, minimum, maximum, look, marks);
    s->setObjectName(objectName);
    return s;
}

// --- Scrolling ---------------------------------------------------------------------

QScrollArea* scrollArea(QWidget* content, Qt::Orientation direction, const QString& objectName) {
    auto* area = new QScrollArea;
    if (!objectName.isEmpty()) area->setObjectName(objectName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    const bool vertical = direction == Qt::Vertical;
    area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    area->setWidget(content);
    area->setFocusPolicy(Qt::NoFocus);
    // Clear all the way down: the surface under the area shows through.
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    styleScrollBars(area);
    return area;
}

void styleScrollBars(QAbstractScrollArea* area) {
    // Both bars are styled, including one whose policy keeps it hidden, so the look is right if
    // the policy changes later.
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        bar->setStyle(style());
        paint(bar, QPalette::Window, Color::surface);
    }
}

}  // namespace Theme

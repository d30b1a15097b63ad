/*
 * Builds the pieces of the play list tables, title bars and dialogs as plain Qt widgets. The
 * widgets are created without a parent, so a caller has to put each one into a layout or another
 * widget, which then owns it. For a table, columnHeads and the rows' cells must be given the same
 * widths to line up; rowList stacks the rows and scrollingRows wraps the stack. Sizes pass through
 * ScreenUtil once, while a piece is built. State stays with the caller: taps run the callbacks
 * handed in, and object names carry a prefix and row.
 */
#include "pages/playList/play_list_widgets.h"

#include "common/translation/string_extension.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace PlayListWidgets {

namespace {
using S = StringExtension;

// In design units: a 20-unit icon in a 24-unit box leaves 2 units free on each side, so the tap
// target is a little larger than the picture.
constexpr int kRowIcon = 20;
constexpr int kRowIconBox = 24;

// Zeroes the margins because a new Qt layout otherwise takes them from the style. The owner must
// not have a layout yet, since Qt does not replace an existing one.
QHBoxLayout* bareRow(QWidget* owner, int spacingUnits = 0) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ScreenUtil::w(spacingUnits));
    return layout;
}
}  // namespace

QColor color(const char* hex) { return S::color(QString::fromLatin1(hex)); }

QLabel* text(const QString& value, int sp, const char* hex, bool bold) { return text(value, sp, color(hex), bold); }

QLabel* text(const QString& value, int sp, const QColor& color, bool bold) {
    auto* label = new QLabel(value);
    // Mouse events pass through the label, so a click on the text of textButton reaches the
    // TapArea below it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt style sheets take alpha as 0 to 255, which is what QColor::alpha returns. Opaque white in
    // bold gives color:rgba(255,255,255,255), then the size in pixels and font-weight:bold;
    // without bold the sixth slot becomes empty.
    label->setStyleSheet(QStringLiteral("color:rgba(%1,%2,%3,%4);font-size:%5px;%6background:transparent;")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha())
                             .arg(ScreenUtil::sp(sp))
                             .arg(bold ? "font-weight:bold;" : ""));
    return label;
}

MarqueeText* marquee(const QString& name, const QString& value, int sp, const QColor& color, bool bold) {
    auto* m = TextEx::scroll(value);
    m->setObjectName(name);
    m->setAttribute(Qt::WA_TransparentForMouseEvents);
    m->setColor(color);
    QFont f = m->font();
    f.setPixelSize(ScreenUtil::sp(sp));
    f.setBold(bold);
    m->setFont(f);
    // The font is set by hand here, so the minimum height is measured from that same font to keep
    // the line from being squeezed.
    m->setMinimumHeight(QFontMetrics(f).height());
    // Ignored makes the layout disregard the text's own width, so a long name takes the room it is
    // given instead of widening the row. titleBar still reads the size hint directly.
    m->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return m;
}

MarqueeText* centred(MarqueeText* text) {
    text->setAlignment(Qt::AlignCenter);
    return text;
}

QWidget* styled(const QString& name, const QString& hex, int radius) {
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background off child widgets, so the name must be usable as a
    // style sheet id, without spaces. The radius is already in pixels: 8 with the colour 303344
    // gives background:#303344;border-radius:8px.
    w->setStyleSheet(QStringLiteral("QWidget#%1{background:#%2;border-radius:%3px;}").arg(name, hex).arg(radius));
    return w;
}

// The box is a side length in pixels, already scaled by the caller, while the corner radius is
// scaled here.
TapArea* iconButton(const QString& name, const QPixmap& icon, int box, std::function<void()> onTap) {
    auto* button = new TapArea(std::move(onTap));
    button->setObjectName(name);
    button->setRadius(ScreenUtil::w(6));
    button->setFixedSize(box, box);
    auto* label = new QLabel;
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(icon);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("background:transparent;");
    bareRow(button)->addWidget(label);
    return button;
}

// The highlight changes colours and cursor but does not disable anything: onTap is attached to a
// grey button as well, so the callback has to decide what a tap on it does.
TapArea* textButton(const QString& name, const QString& label, bool highlighted, std::function<void()> onTap) {
    auto* button = new TapArea(std::move(onTap));
    button->setObjectName(name);
    button->setProperty("highlighted", highlighted);
    button->setBackground(color(highlighted ? Palette::accent : Palette::greyButton));
    // Half of the 34-unit height, which turns the ends into half circles; change both values
    // together.
    button->setRadius(ScreenUtil::w(17));
    button->setFixedHeight(ScreenUtil::w(34));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Grey ones keep their action to the caller.
    button->setCursor(highlighted ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* layout = bareRow(button);
    layout->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
    QLabel* t = text(label, 15, highlighted ? Palette::text : Palette::greyText, true);
    t->setAlignment(Qt::AlignCenter);
    layout->addWidget(t);
    return button;
}

// With an alignment the content keeps its preferred size inside the cell; an empty alignment lets
// it fill the cell. The side margins count towards the width, so 100 units leave 96 for the
// content before scaling.
QWidget* cell(QWidget* content, int widthUnits, Qt::Alignment alignment) {
    auto* box = new QWidget;
    box->setAttribute(Qt::WA_TranslucentBackground);
    if (widthUnits > 0) box->setFixedWidth(ScreenUtil::w(widthUnits));
    else box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = bareRow(box);
    layout->setContentsMargins(ScreenUtil::w(2), 0, ScreenUtil::w(2), 0);
    layout->addWidget(content, 0, alignment);
    return box;
}

QWidget* rule() {
    auto* line = new QWidget;
    line->setAttribute(Qt::WA_StyledBackground);
    // A small scale could round one unit down to 0 and make the line disappear, so it stays at
    // least one pixel high.
    line->setFixedHeight(qMax(1, ScreenUtil::w(1)));
    // HexArgb keeps the alpha in the colour text as #AARRGGBB; the default name() would drop it
    // and draw an opaque line.
    line->setStyleSheet(QStringLiteral("background:%1;").arg(S::colorAlpha("000000", 35).name(QColor::HexArgb)));
    return line;
}

QVBoxLayout* dialogColumn(QWidget* dialog) {
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(ScreenUtil::w(dialogMargin), ScreenUtil::w(8), ScreenUtil::w(dialogMargin),
                               ScreenUtil::w(dialogMargin));
    column->setSpacing(ScreenUtil::w(8));
    return column;
}

// Calls buildRow for rows 0 to count - 1 before returning, and does not keep it. A count of 0
// leaves just the stretch.
QWidget* rowList(int count, const std::function<QWidget*(int row)>& buildRow) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int row = 0; row < count; ++row) {
        column->addWidget(buildRow(row));
        column->addWidget(rule());
    }
    // Takes up spare height when the scroll area makes the body taller than its rows, which would
    // otherwise be spread apart.
    column->addStretch(1);
    return body;
}

QWidget* columnHeads(const QString& name, const QList<Column>& columns) {
    QWidget* heads = styled(name, Palette::panel, ScreenUtil::w(8));
    heads->setFixedHeight(ScreenUtil::w(44));
    QHBoxLayout* layout = bareRow(heads);
    for (const Column& column : columns) {
        QLabel* head = text(S::tr(column.key), 16, Palette::muted, true);
        head->setObjectName(column.name);
        QWidget* c = cell(head, column.widthUnits, column.alignment);
        // Comes after cell() so that a pixel width overrides what the units set: widthUnits 0 with
        // widthPx 240 first makes an expanding cell, then pins it to 240.
        if (column.widthPx > 0) c->setFixedWidth(column.widthPx);
        layout->addWidget(c);
    }
    return heads;
}

QWidget* scrollingRows(const QString& name, QWidget* rows) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows follow the viewport's width, so expanding cells share out the space. With the
    // horizontal bar off, content that cannot shrink enough is cut off at the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The child selectors clear the background down to the rows' container and no deeper, so the
    // striped rows keep their own colours. Zero-height add-line and sub-line remove the arrow
    // buttons.
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"
                                         "QScrollArea > QWidget > QWidget{background:transparent;}"
                                         "QScrollBar:vertical{width:%1px;background:transparent;margin:0;}"
                                         "QScrollBar::handle:vertical{background:#%2;border-radius:%3px;min-height:%4px;}"
                                         "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                                         "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}")
                              .arg(ScreenUtil::w(5))
                              .arg(Palette::greyButton)
                              .arg(ScreenUtil::w(2))
                              .arg(ScreenUtil::w(30)));
    scroll->setWidget(rows);
    return scroll;
}

// Rows 0, 2, 4 get the surface colour and rows 1, 3, 5 the alternate one. The row comes back with
// an empty horizontal layout, and the caller adds the cells through layout().
QWidget* tableRow(const QString& name, int row, int heightUnits) {
    QWidget* line = styled(name, row % 2 == 0 ? Palette::surface : Palette::alternateRow);
    line->setFixedHeight(ScreenUtil::w(heightUnits));
    bareRow(line);
    return line;
}

QWidget* numbered(int row, QWidget* name, bool videoIcon) {
    auto* first = new QWidget;
    QHBoxLayout* layout = bareRow(first, 6);
    QLabel* number = text(QString::number(row + 1), 15, Palette::muted);
    // A fixed width lets the names start at the same place whether the number is 9 or 10.
    number->setFixedWidth(ScreenUtil::w(28));
    layout->addWidget(number);
    if (videoIcon) {
        auto* icon = new QLabel;
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setPixmap(Icons::video(ScreenUtil::w(kRowIcon), Qt::white));
        icon->setStyleSheet("background:transparent;");
        layout->addWidget(icon);
    }
    layout->addWidget(name, 1);
    return first;
}

MarqueeText* title(const QString& name, const QString& value) {
    MarqueeText* t = marquee(name, value, 20, Qt::white, true);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

QWidget* titleBar(const QList<QWidget*>& left, QWidget* title, const QList<QWidget*>& right, int widthPx) {
    const int gap = ScreenUtil::w(8);
    auto* leftSide = new QWidget;
    auto* rightSide = new QWidget;
    QHBoxLayout* l = bareRow(leftSide, 8);
    for (QWidget* w : left) l->addWidget(w);
    l->addStretch(1);
    QHBoxLayout* r = bareRow(rightSide, 8);
    r->addStretch(1);
    for (QWidget* w : right) r->addWidget(w);
    // Measured after both sides are filled, because the size hints depend on the buttons in them.
    const int side = qMax(leftSide->sizeHint().width(), rightSide->sizeHint().width());
    const int barHeight = ScreenUtil::w(50);

    auto* bar = new QWidget;
    // The wider side counts twice, since a centred title needs equal sides. With sides of 100 and
    // 180, a title of 200 and gaps of 8, the line needs 360 + 200 + 16 = 576: a width of 500
    // stacks the bar, 600 does not. A width of 0 skips the test and keeps one line.
    if (widthPx > 0 && 2 * side + title->sizeHint().width() + 2 * gap > widthPx) {
        // Too narrow for one line: the title above, the buttons below.
        auto* column = new QVBoxLayout(bar);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(ScreenUtil::w(4));
        title->setFixedHeight(ScreenUtil::w(40));
        column->addWidget(title);
        auto* buttons = new QWidget;
        buttons->setFixedHeight(barHeight);
        QHBoxLayout* row = bareRow(buttons, 8);
        row->addWidget(leftSide);
        row->addStretch(1);
        row->addWidget(rightSide);
        column->addWidget(buttons);
        return bar;
    }
    bar->setFixedHeight(barHeight);
    QHBoxLayout* layout = bareRow(bar, 8);
    // Both sides as wide as the wider one, so the title sits in the middle.
    leftSide->setMinimumWidth(side);
    rightSide->setMinimumWidth(side);
    layout->addWidget(leftSide);
    layout->addWidget(title, 1);
    layout->addWidget(rightSide);
    return bar;
}

// The count arrives as finished text, and a tap does not change the label; the caller has to show
// the new number. Prefix "item" and row 2 give the names itemMinus_2, itemCount_2 and itemPlus_2.
QWidget* countCell(const QString& prefix, int row, const QString& count, std::function<void()> onMinus,
                   std::function<void()> onPlus) {
    const int icon = ScreenUtil::w(kRowIcon);
    const int box = ScreenUtil::w(kRowIconBox);
    auto* counts = new QWidget;
    QHBoxLayout* layout = bareRow(counts, 2);
    layout->addWidget(iconButton(QStringLiteral("%1Minus_%2").arg(prefix).arg(row), Icons::minusBox(icon, Qt::white),
                                 box, std::move(onMinus)));
    QLabel* times = text(count, 15);
    times->setObjectName(QStringLiteral("%1Count_%2").arg(prefix).arg(row));
    times->setAlignment(Qt::AlignCenter);
    times->setMinimumWidth(ScreenUtil::w(24));
    layout->addWidget(times);
    layout->addWidget(iconButton(QStringLiteral("%1Plus_%2").arg(prefix).arg(row), Icons::plusBox(icon, Qt::white),
                                 box, std::move(onPlus)));
    return counts;
}

// The row number goes into the object names and nothing else. The first row also gets an up arrow
// and the last a down arrow, so the callbacks must cope with moves past either end.
QWidget* orderCell(const QString& prefix, int row, std::function<void()> onUp, std::function<void()> onDown,
                   std::function<void()> onDelete) {
    const int icon = ScreenUtil::w(kRowIcon);
    const int box = ScreenUtil::w(kRowIconBox);
    auto* actions = new QWidget;
    QHBoxLayout* layout = bareRow(actions, 4);
    layout->addWidget(iconButton(QStringLiteral("%1Up_%2").arg(prefix).arg(row), Icons::arrowUp(icon, Qt::white), box,
                                 std::move(onUp)));
    layout->addWidget(iconButton(QStringLiteral("%1Down_%2").arg(prefix).arg(row), Icons::arrowDown(icon, Qt::white),
                                 box, std::move(onDown)));
    layout->addWidget(iconButton(QStringLiteral("%1Delete_%2").arg(prefix).arg(row),
                                 Icons::trash(icon, color(Palette::danger)), box, std::move(onDelete)));
    return actions;
}

}  // namespace PlayListWidgets

#include "pages/multiPlayList/multi_play_list_widgets.h"

#include "common/translation/string_extension.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "utils/screen_util.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace MultiPlayListWidgets {

namespace {
using S = StringExtension;

// Icons of a row, and the boxes that take their clicks.
constexpr double kRowIcon = 20, kRowIconBox = 24;
// Height given to the pills of a dialog's header.
constexpr double kHeaderButton = 34;

// Zero margins matter, as a Qt layout otherwise adds the style's own and columns would no longer
// line up. The owner must not have a layout yet, because Qt refuses a second one.
QHBoxLayout* bareRow(QWidget* owner, int spacingUnits = 0) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ScreenUtil::w(spacingUnits));
    return layout;
}

TapArea* rowIcon(const QString& name, const QString& nameKey, const QPixmap& icon, std::function<void()> onTap) {
    return Theme::iconButton(name, nameKey, icon, std::move(onTap), kRowIconBox);
}
}  // namespace

// The flag picks the look alone; onTap is passed on either way, so a pill that looks inactive
// still reacts.
TapArea* textButton(const QString& name, const QString& label, bool highlighted, std::function<void()> onTap) {
    Theme::PillStyle style;
    style.kind = highlighted ? Theme::PillKind::primary : Theme::PillKind::inactive;
    return Theme::pillButton(name, label, std::move(onTap), style);
}

TapArea* headerButton(const QString& name, const QString& label, bool highlighted, std::function<void()> onTap) {
    Theme::PillStyle style;
    style.kind = highlighted ? Theme::PillKind::primary : Theme::PillKind::inactive;
    style.height = kHeaderButton;
    style.text = Theme::Text::cell;
    return Theme::pillButton(name, label, std::move(onTap), style);
}

// The alignment also decides the content's width: with AlignCenter it keeps to its own size, while
// a purely vertical flag such as AlignVCenter lets it fill the cell, as a long list name needs.
QWidget* cell(QWidget* content, int widthUnits, Qt::Alignment alignment) {
    auto* box = new QWidget;
    if (widthUnits > 0) box->setFixedWidth(ScreenUtil::w(widthUnits));
    else box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = bareRow(box);
    // Replaces the zero margins from bareRow() with a small one at each side, so neighbouring
    // texts do not touch. It lies inside the fixed width and does not add to it.
    layout->setContentsMargins(ScreenUtil::w(2), 0, ScreenUtil::w(2), 0);
    layout->addWidget(content, 0, alignment);
    return box;
}

QVBoxLayout* dialogColumn(QWidget* dialog) {
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(ScreenUtil::w(dialogMargin), ScreenUtil::w(8), ScreenUtil::w(dialogMargin),
                               ScreenUtil::w(dialogMargin));
    column->setSpacing(ScreenUtil::w(8));
    return column;
}

// buildRow is called during this call and not kept, so it may capture locals of the caller by
// reference. A count of 0 gives an empty body.
QWidget* rowList(int count, const std::function<QWidget*(int row)>& buildRow) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int row = 0; row < count; ++row) {
        column->addWidget(buildRow(row));
        column->addWidget(Theme::rule());
    }
    // Takes up the spare height; without it a short list would be spread over the whole area.
    column->addStretch(1);
    return body;
}

QString videoKey(const PlayListItem& item) { return item.fileName + QChar(0x1f) + item.size; }

// Adds a horizontal layout with neither margins nor spacing; callers fetch it with layout() and
// append their cells.
Panel* tableRow(const QString& name, int row) {
    Panel* line = Theme::listRow(name, row);
    bareRow(line);
    return line;
}

QWidget* columnHeads(const QString& name, const QList<Column>& columns) {
    Panel* heads = Theme::panel(name, Theme::Color::raised, Theme::Size::boxRadius);
    heads->setFixedHeight(ScreenUtil::w(44));
    QHBoxLayout* layout = bareRow(heads);
    for (const Column& column : columns) {
        QLabel* head = Theme::label(S::tr(column.key), Theme::Text::tableHeader, column.name);
        QWidget* c = cell(head, column.widthUnits, column.alignment);
        // Set after cell() so that it wins over widthUnits. It serves columns whose width is
        // measured at run time and has no fixed number of units.
        if (column.widthPx > 0) c->setFixedWidth(column.widthPx);
        layout->addWidget(c);
    }
    return heads;
}

QWidget* numbered(int row, QWidget* name, bool videoIcon) {
    auto* first = new QWidget;
    QHBoxLayout* layout = bareRow(first, 6);
    QLabel* number = Theme::label(QString::number(row + 1), Theme::Text::hint);
    // A fixed width makes the names start at the same place whether the number is 9 or 10.
    number->setFixedWidth(ScreenUtil::w(28));
    layout->addWidget(number);
    if (videoIcon) {
        auto* icon = new QLabel;
        // A click on the picture passes through to the widget beneath, so it acts like a click
        // beside it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setPixmap(Icons::video(ScreenUtil::w(kRowIcon), Theme::Color::text));
        layout->addWidget(icon);
    }
    layout->addWidget(name, 1);
    return first;
}

// The ignored width hint lets a long text be narrower than it wants instead of widening its
// column. Callers pass the horizontal alignment; the vertical centring is added here.
MarqueeText* cellText(const QString& name, const QString& value, Qt::Alignment alignment) {
    MarqueeText* text = Theme::marquee(value, Theme::Text::cell, name);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->setAlignment(alignment | Qt::AlignVCenter);
    return text;
}

MarqueeText* title(const QString& name, const QString& value) {
    MarqueeText* t = Theme::marquee(value, Theme::Text::dialogTitle, name);
    // Without this a long name would push the buttons of its title bar aside, as the title would
    // insist on its full width.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

// Both sides are filled before anything is measured, because their size hints depend on the
// buttons inside. The stretches push the left group outwards to the left and the right group to
// the right.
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
    const int side = qMax(leftSide->sizeHint().width(), rightSide->sizeHint().width());
    const int barHeight = ScreenUtil::w(Theme::Size::barHeight);

    auto* bar = new QWidget;
    // The wider side counts twice, as the one-line form gives both sides that width. With sides of
    // 120 and 80, a title of 150 and gaps of 8, 240 + 150 + 16 = 406 is needed: a width of 400
    // splits the bar, 410 does not. A width of 0 skips the test.
    if (widthPx > 0 && 2 * side + title->sizeHint().width() + 2 * gap > widthPx) {
        // Too narrow for one line: the title above, the buttons below.
        auto* column = new QVBoxLayout(bar);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(ScreenUtil::w(4));
        title->setFixedHeight(ScreenUtil::w(40));
        column->addWidget(title);
        auto* buttons = new QWidget;
        // Just the button line gets the bar's height; the bar itself stays free to grow by the
        // title line above.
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
    // The title alone stretches, so it gets what the two equal sides leave over.
    layout->addWidget(title, 1);
    layout->addWidget(rightSide);
    return bar;
}

// Listens to clicked, which Qt does not emit for setChecked(), so drawing the box again with a new
// state cannot call the handler. The handler gets no value; its owner flips the state it keeps.
QCheckBox* tickBox(const QString& name, const QString& text, bool checked, std::function<void()> onToggle) {
    QCheckBox* box = Theme::checkBox(text, name);
    box->setChecked(checked);
    // Only a click changes the state; the box then shows it after the redraw.
    QObject::connect(box, &QCheckBox::clicked, box, [onToggle = std::move(onToggle)] {
        if (onToggle) onToggle();
    });
    return box;
}

QWidget* countCell(const QString& prefix, int row, const QString& count, std::function<void()> onMinus,
                   std::function<void()> onPlus) {
    const int icon = ScreenUtil::w(kRowIcon);
    auto* counts = new QWidget;
    QHBoxLayout* layout = bareRow(counts, 2);
    layout->addWidget(rowIcon(QStringLiteral("%1Minus_%2").arg(prefix).arg(row), "a11yDecrease", Icons::minusBox(icon, Theme::Color::text),
                              std::move(onMinus)));
    QLabel* times = Theme::label(count, Theme::Text::cell, QStringLiteral("%1Count_%2").arg(prefix).arg(row));
    times->setAlignment(Qt::AlignCenter);
    times->setMinimumWidth(ScreenUtil::w(24));
    layout->addWidget(times);
    layout->addWidget(rowIcon(QStringLiteral("%1Plus_%2").arg(prefix).arg(row), "a11yIncrease", Icons::plusBox(icon, Theme::Color::text),
                              std::move(onPlus)));
    return counts;
}

TapArea* deleteIcon(const QString& name, std::function<void()> onTap) {
    return rowIcon(name, "delete", Icons::trash(ScreenUtil::w(kRowIcon), Theme::Color::danger), std::move(onTap));
}

QWidget* orderCell(const QString& prefix, int row, std::function<void()> onUp, std::function<void()> onDown,
                   std::function<void()> onDelete) {
    const int icon = ScreenUtil::w(kRowIcon);
    auto* actions = new QWidget;
    QHBoxLayout* layout = bareRow(actions, 4);
    layout->addWidget(rowIcon(QStringLiteral("%1Up_%2").arg(prefix).arg(row), "a11yMoveUp", Icons::arrowUp(icon, Theme::Color::text),
                              std::move(onUp)));
    layout->addWidget(rowIcon(QStringLiteral("%1Down_%2").arg(prefix).arg(row), "a11yMoveDown",
                              Icons::arrowDown(icon, Theme::Color::text), std::move(onDown)));
    layout->addWidget(deleteIcon(QStringLiteral("%1Delete_%2").arg(prefix).arg(row), std::move(onDelete)));
    return actions;
}

}  // namespace MultiPlayListWidgets

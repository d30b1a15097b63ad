#pragma once
#include "common/view/theme/theme.h"
#include "model/play_list_item.h"

#include <QList>
#include <QString>
#include <functional>

class MarqueeText;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class QWidget;
class TapArea;

// The tables of the named play lists screen and its dialogs, built from the theme.
namespace MultiPlayListWidgets {

// Space around a dialog's content, and the widths of the size and count columns,
// in design units.
inline constexpr int dialogMargin = 16;
inline constexpr int sizeColumn = 100;
inline constexpr int countColumn = 100;

// A pill with a text: the accent colour when highlighted, the inactive look otherwise
// (still pressable when given an action).
TapArea* textButton(const QString& name, const QString& label, bool highlighted, std::function<void()> onTap);
// The smaller pill of a dialog's header, where four share one line.
TapArea* headerButton(const QString& name, const QString& label, bool highlighted, std::function<void()> onTap);
// A table cell `widthUnits` wide (0: the rest of the row).
QWidget* cell(QWidget* content, int widthUnits, Qt::Alignment alignment = Qt::AlignCenter);
// The column of a dialog's content, with the dialogs' margins.
QVBoxLayout* dialogColumn(QWidget* dialog);
// One row per position from `buildRow`, each with a rule below, top-aligned.
QWidget* rowList(int count, const std::function<QWidget*(int row)>& buildRow);
// What a row of a video list shows of `item` (the key of a RowPool row).
QString videoKey(const PlayListItem& item);
// A list row laid out from the left.
Panel* tableRow(const QString& name, int row);

struct Column {
    QString key;  // translation key of the head
    QString name;
    int widthUnits = 0;  // 0: the rest
    Qt::Alignment alignment = Qt::AlignCenter;
    int widthPx = 0;  // instead of widthUnits, when set
};
// The row of column heads.
QWidget* columnHeads(const QString& name, const QList<Column>& columns);
// A row's first cell: its number (row + 1), a video icon when asked, and `name`
// taking the rest.
QWidget* numbered(int row, QWidget* name, bool videoIcon = false);
// A one-line cell text that scrolls when it does not fit.
MarqueeText* cellText(const QString& name, const QString& value, Qt::Alignment alignment = Qt::AlignLeft);
// A bold centred title that scrolls when it does not fit.
MarqueeText* title(const QString& name, const QString& value);
// A bar with widgets at the left, a title in the middle and widgets at the right.
// When all of it is wider than `widthPx`, the title takes a line of its own above.
QWidget* titleBar(const QList<QWidget*>& left, QWidget* title, const QList<QWidget*>& right, int widthPx = 0);

// A tick box with an optional text, showing `checked`; a click hands it to `onToggle`.
QCheckBox* tickBox(const QString& name, const QString& text, bool checked, std::function<void()> onToggle);
// A row's play count: minus box, count, plus box (names prefix + "Minus_" + row ...).
QWidget* countCell(const QString& prefix, int row, const QString& count, std::function<void()> onMinus,
                   std::function<void()> onPlus);
// A row's up and down arrows and red delete icon.
QWidget* orderCell(const QString& prefix, int row, std::function<void()> onUp, std::function<void()> onDown,
                   std::function<void()> onDelete);
// The red delete icon of a row.
TapArea* deleteIcon(const QString& name, std::function<void()> onTap);

}  // namespace MultiPlayListWidgets

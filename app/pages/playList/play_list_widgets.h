#pragma once
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>

class MarqueeText;
class QLabel;
class QVBoxLayout;
class QWidget;
class TapArea;

// The building blocks of the play list screens and their dialogs.
namespace PlayListWidgets {

// Space around a dialog's content, and the widths of the size and count columns
// of the play list tables, in design units.
inline constexpr int dialogMargin = 16;
inline constexpr int sizeColumn = 100;
inline constexpr int countColumn = 100;

namespace Palette {
inline constexpr const char* surface = "303344";
inline constexpr const char* panel = "40445F";
inline constexpr const char* alternateRow = "363A4F";
inline constexpr const char* accent = "329CFF";
inline constexpr const char* muted = "B8BCD0";
inline constexpr const char* greyButton = "555A72";
inline constexpr const char* greyText = "A6AABD";
inline constexpr const char* danger = "E74C3C";
inline constexpr const char* text = "FFFFFF";
}  // namespace Palette

QColor color(const char* hex);
QLabel* text(const QString& value, int sp, const char* hex = Palette::text, bool bold = false);
QLabel* text(const QString& value, int sp, const QColor& color, bool bold = false);
// A one-line text that scrolls when it does not fit.
MarqueeText* marquee(const QString& name, const QString& value, int sp, const QColor& color, bool bold = false);
// The marquee with its text centred.
MarqueeText* centred(MarqueeText* text);
// A plain widget with a background, and rounded corners when radius > 0.
QWidget* styled(const QString& name, const QString& hex, int radius = 0);
// A square icon that runs `onTap`.
TapArea* iconButton(const QString& name, const QPixmap& icon, int box, std::function<void()> onTap);
// A pill with a text: light blue when highlighted, grey otherwise.
TapArea* textButton(const QString& name, const QString& label, bool highlighted, std::function<void()> onTap);
// A table cell `widthUnits` wide (0: the rest of the row).
QWidget* cell(QWidget* content, int widthUnits, Qt::Alignment alignment = Qt::AlignCenter);
QWidget* rule();
// The column of a dialog's content, with the dialogs' margins.
QVBoxLayout* dialogColumn(QWidget* dialog);
// One row per position from `buildRow`, each with a rule below, top-aligned.
QWidget* rowList(int count, const std::function<QWidget*(int row)>& buildRow);

struct Column {
    QString key;  // translation key of the head
    QString name;
    int widthUnits = 0;  // 0: the rest
    Qt::Alignment alignment = Qt::AlignCenter;
    int widthPx = 0;  // instead of widthUnits, when set
};
// The row of column heads.
QWidget* columnHeads(const QString& name, const QList<Column>& columns);
// The rows' scrolling area below the heads.
QWidget* scrollingRows(const QString& name, QWidget* rows);
// A row body `heightUnits` high, striped by its position.
QWidget* tableRow(const QString& name, int row, int heightUnits = 50);
// A row's first cell: its number (row + 1), a video icon when asked, and `name`
// taking the rest.
QWidget* numbered(int row, QWidget* name, bool videoIcon = false);
// A bar with widgets at the left, a title in the middle and widgets at the right.
// When all of it is wider than `widthPx`, the title takes a line of its own above.
QWidget* titleBar(const QList<QWidget*>& left, QWidget* title, const QList<QWidget*>& right, int widthPx = 0);
// A bold centred title that scrolls when it does not fit.
MarqueeText* title(const QString& name, const QString& value);

// A row's play count: minus box, count, plus box (names prefix + "Minus_" + row ...).
QWidget* countCell(const QString& prefix, int row, const QString& count, std::function<void()> onMinus,
                   std::function<void()> onPlus);
// A row's up and down arrows and red delete icon.
QWidget* orderCell(const QString& prefix, int row, std::function<void()> onUp, std::function<void()> onDown,
                   std::function<void()> onDelete);

}  // namespace PlayListWidgets

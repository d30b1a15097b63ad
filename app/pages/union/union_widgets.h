#pragma once
#include <QList>
#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

// Pieces the union screens' views and dialogs share.
namespace UnionWidgets {
// `title` centred over the whole width, with `icon` at the `side` end (Qt::AlignLeft
// or Qt::AlignRight), `inset` pixels in; the title keeps clear of the icon on both
// sides so that it stays centred.
QWidget* titleLine(QLabel* title, QWidget* icon, Qt::AlignmentFlag side, int inset = 0);
// `rows` one under the other, `spacing` pixels apart, scrolling up and down.
QScrollArea* scrollingList(const QList<QWidget*>& rows, int spacing, const QString& listName,
                           const QString& areaName);
// `canvas` at its own size, scrolling both ways, named "unionGridArea".
QScrollArea* gridArea(QWidget* canvas);
}  // namespace UnionWidgets

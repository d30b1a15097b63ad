/*
 * Builds bare layout pieces and hands them back without a parent, so the caller has to place them.
 * The two scrolling helpers both start from Theme::scrollArea and differ in whether the content
 * follows the viewport's size.
 */
#include "pages/union/union_widgets.h"

#include "common/view/theme/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace UnionWidgets {

QWidget* titleLine(QLabel* title, QWidget* icon, Qt::AlignmentFlag side, int inset) {
    auto* line = new QWidget;
    auto* grid = new QGridLayout(line);
    const bool right = side == Qt::AlignRight;
    grid->setContentsMargins(right ? 0 : inset, 0, right ? inset : 0, 0);
    title->setAlignment(Qt::AlignCenter);
    const int clear = std::max(icon->sizeHint().width(), icon->minimumWidth());
    // The icon shares the title's grid cell, so equal space is kept free on both sides. With a 24
    // pixel icon on the right and inset 10, the left margin is 34 and the right is 24 plus the
    // grid's own 10.
    title->setContentsMargins(right ? clear + inset : clear, 0, right ? clear : clear + inset, 0);
    grid->addWidget(title, 0, 0);
    grid->addWidget(icon, 0, 0, side | Qt::AlignVCenter);
    return line;
}

QScrollArea* scrollingList(const QList<QWidget*>& rows, int spacing, const QString& listName,
                           const QString& areaName) {
    auto* list = new QWidget;
    list->setObjectName(listName);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* row : rows) column->addWidget(row);
    // Takes up spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    return Theme::scrollArea(list, Qt::Vertical, areaName);
}

QScrollArea* gridArea(QWidget* canvas) {
    QScrollArea* area = Theme::scrollArea(canvas, Qt::Horizontal, QStringLiteral("unionGridArea"));
    area->setWidgetResizable(false);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setCornerWidget(new QWidget);  // clear where the two bars meet
    return area;
}

}  // namespace UnionWidgets

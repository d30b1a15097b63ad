/*
 * Lays its buttons out in a single box layout and, at each resize, compares the width they need
 * with the width given to choose between row and column.
 */
#include "pages/audioSync/button_row.h"

#include <QBoxLayout>

ButtonRow::ButtonRow(int spacing, QWidget* parent) : QWidget(parent), _layout(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(spacing);
    _layout->addStretch(1);
    // The row takes the width it is given; its buttons decide how to use it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ButtonRow::addButton(QWidget* button) {
    // The index equals the number of earlier buttons, which keeps the stretch last.
    _layout->insertWidget(int(_buttons.size()), button, 0, Qt::AlignLeft);
    _buttons.append(button);
}


int ButtonRow::neededWidth() const {
    int width = 0;
    for (QWidget* b : _buttons) width += b->sizeHint().width();
    // Three buttons of 80 with spacing 10 need 260; qMax keeps an empty row at 0.
    return width + _layout->spacing() * int(qMax(qsizetype(0), _buttons.size() - 1));
}

void ButtonRow::resizeEvent(QResizeEvent*) {
    const QBoxLayout::Direction wanted = neededWidth() <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (wanted != _layout->direction()) _layout->setDirection(wanted);
}

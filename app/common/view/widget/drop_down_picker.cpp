/*
 * Draws a closed combo box by hand and opens a QMenu under it by click or key. Choosing an entry
 * calls _onChosen with its index and text and leaves the label alone; the owner changes that
 * through setLabel. The entries are rebuilt from _items when the list changes.
 */
#include "common/view/widget/drop_down_picker.h"

#include "common/view/theme/theme_style.h"
#include "common/view/widget/accessible.h"
#include "common/view/widget/marquee_text.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

DropDownPicker::DropDownPicker(const QString& label, const QStringList& items, Style style, QWidget* parent)
    : QWidget(parent), _style(style), _items(items) {
    setObjectName("dropDownPicker");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Named by its owner (setNameKey) for what it picks; its value is the label shown.
    AccessibleTraits traits;
    traits.role = QAccessible::ComboBox;
    traits.press = [this] { open(); };
    // `this->` is needed because the constructor's parameter `label` hides the method.
    traits.valueText = [this] { return this->label(); };
    Accessible::describe(this, traits);
    setFixedHeight(_style.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The right margin equals the height and keeps the text clear of the square in which
    // paintEvent centres the arrow.
    row->setContentsMargins(_style.radius + 6, 0, _style.height, 0);
    _label = new MarqueeText(label);
    _label->setObjectName("dropDownLabel");
    // Lets clicks on the text fall through to the picker, whose mouseReleaseEvent opens the menu.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = _label->font();
    f.setPixelSize(_style.fontPx);
    _label->setFont(f);
    _label->setColor(_style.textColor);
    row->addWidget(_label, 1);

    _menu = new QMenu(this);
    _menu->setObjectName("dropDownMenu");
    QPalette menuColors = _menu->palette();
    menuColors.setColor(QPalette::Window, _style.backgroundColor);
    menuColors.setColor(QPalette::Base, _style.backgroundColor);
    menuColors.setColor(QPalette::WindowText, _style.textColor);
    menuColors.setColor(QPalette::Text, _style.textColor);
    menuColors.setColor(QPalette::ButtonText, _style.textColor);
    menuColors.setColor(QPalette::Highlight, _style.highlightColor);
    menuColors.setColor(QPalette::HighlightedText, _style.textColor);
    menuColors.setColor(QPalette::Light, _style.frameColor);
    menuColors.setColor(QPalette::Dark, _style.frameColor);
    _menu->setPalette(menuColors);
    _menu->setFont(f);
    fillMenu();
}

void DropDownPicker::fillMenu() {
    // Later: the old entries may be inside their own triggered signal.
    for (QAction* old : _menu->actions()) {
        _menu->removeAction(old);
        old->deleteLater();
    }
    for (int i = 0; i < _items.size(); ++i) {
        QAction* action = _menu->addAction(_items[i]);
        // The index is captured and the text read when the entry fires. The range test covers a
        // replaced entry that is still awaiting deletion when the new list is shorter.
        connect(action, &QAction::triggered, this, [this, i] {
            if (i < _items.size() && _onChosen) _onChosen(i, _items[i]);
        });
    }
}

void DropDownPicker::setLabel(const QString& label) {
    if (label != _label->text()) _label->setText(label);
}

void DropDownPicker::setItems(const QStringList& items) {
    if (items == _items) return;
    _items = items;
    fillMenu();
}

DropDownPicker::~DropDownPicker() = default;

QString DropDownPicker::label() const { return _label->text(); }

void DropDownPicker::open() {
    if (_items.isEmpty()) return;
    _menu->setMinimumWidth(width());
    // Opens with its top left corner at the picker's bottom left. popup returns at once, so the
    // choice arrives later through the triggered signal.
    _menu->popup(mapToGlobal(QPoint(0, height())));
}

void DropDownPicker::mouseReleaseEvent(QMouseEvent* e) {
    // Acts on release, so dragging off the picker before letting go opens nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) open();
}

void DropDownPicker::keyPressEvent(QKeyEvent* e) {
    if (ThemeStyle::isPressKey(e) || (e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier)) {
        open();
        // Gives keyboard users a starting entry. With no items open() shows nothing, and value(0)
        // is null here.
        if (QAction* first = _menu->actions().value(0)) _menu->setActiveAction(first);
        return;
    }
    QWidget::keyPressEvent(e);
}

void DropDownPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half pixel inset centres the 1 pixel frame line on whole pixels and keeps it inside the
    // widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _style.radius, _style.radius);
    p.fillPath(frame, _style.backgroundColor);
    p.setPen(QPen(_style.frameColor, 1));
    p.drawPath(frame);
    // The drop-down arrow.
    const double s = _style.height * 0.22;
    const QPointF c(width() - _style.height / 2.0, height() / 2.0);
    QPainterPath arrow;
    // With a height of 30, s is 6.6: the triangle is 13.2 wide and 6.6 high, points down, and sits
    // 15 from the right edge.
    arrow.moveTo(c + QPointF(-s, -s / 2));
    arrow.lineTo(c + QPointF(s, -s / 2));
    arrow.lineTo(c + QPointF(0, s / 2));
    arrow.closeSubpath();
    p.fillPath(arrow, _style.textColor);
    if (hasFocus()) ThemeStyle::drawFocusRing(&p, rect(), _style.radius);
}

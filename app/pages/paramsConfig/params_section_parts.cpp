#include "pages/paramsConfig/params_section_parts.h"

#include "common/mvvm/base_view_model.h"
#include "common/mvvm/listen_widget.h"
#include "common/view/widget/text_editing_controller.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace ParamsParts {

// Only registers: `update` is not run here, so callers set the first state themselves. Without a
// view model or an owner nothing is registered.
void follow(const std::shared_ptr<ViewModelBase>& vm, const QStringList& ids, QObject* owner,
            std::function<void()> update) {
    if (!vm || !owner) return;
    QList<ViewModelBase::ListenerId> handles;
    for (const QString& id : ids) handles.append(vm->addListener(id, update));
    // The clean-up holds the view model weakly, so a living control does not prolong its life, and
    // a view model that went first is simply skipped.
    std::weak_ptr<ViewModelBase> weak = vm;
    QObject::connect(owner, &QObject::destroyed, [weak, handles] {
        if (auto alive = weak.lock()) {
            for (auto h : handles) alive->removeListener(h);
        }
    });
}

void showWhile(const std::shared_ptr<ViewModelBase>& vm, const QStringList& ids, QWidget* widget,
               std::function<bool()> shown) {
    const auto apply = [widget, shown] { widget->setVisible(shown()); };
    // A widget that starts out shown needs its parent before this call, because Qt opens a
    // parentless widget as a window of its own.
    apply();
    follow(vm, ids, widget, apply);
}

QHBoxLayout* rowLayout(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* columnLayout(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

Panel* panel(const QString& objectName, QVBoxLayout** rows) {
    Panel* p = Theme::panel(objectName);
    auto* column = new QVBoxLayout(p);
    const int margin = ScreenUtil::w(14);
    column->setContentsMargins(margin, ScreenUtil::w(10), margin, ScreenUtil::w(10));
    column->setSpacing(ScreenUtil::w(10));
    if (rows) *rows = column;
    return p;
}

QWidget* row(const QString& objectName, QWidget* label, QWidget* control) {
    auto* line = new QWidget;
    line->setObjectName(objectName);
    QHBoxLayout* layout = rowLayout(line, ScreenUtil::w(Theme::Size::gap));
    if (label) layout->addWidget(label, 1, Qt::AlignVCenter);
    if (control) layout->addWidget(control, 0, Qt::AlignVCenter);
    if (label && control) Accessible::labelledBy(control, label);
    return line;
}

QWidget* switchRow(const std::shared_ptr<ViewModelBase>& vm, const QString& objectName, QWidget* label,
                   const QStringList& ids, std::function<bool()> shown, std::function<void(bool)> onToggle) {
    SoftSwitch* toggle = Theme::onOffSwitch(objectName + QStringLiteral("Switch"), shown(), std::move(onToggle));
    QPointer<SoftSwitch> guard = toggle;
    follow(vm, ids, toggle, [guard, shown] {
        if (guard) guard->setOn(shown());
    });
    return row(objectName, label, toggle);
}

QLineEdit* field(const QString& objectName, TextEditingController& text, const QString& hint, bool masked,
                 int maxLength) {
    QLineEdit* edit = Theme::textField(objectName, text.text());
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);  // a field's hint says what it takes
    if (masked) edit->setEchoMode(QLineEdit::Password);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Wide enough to show its hint whole.
    const QMargins m = edit->textMargins();
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(hint) + m.left() + m.right() + ScreenUtil::w(12));
    QPointer<TextEditingController> source = &text;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [source](const QString& typed) {
        if (source) source->setText(typed);
    });
    QObject::connect(&text, &TextEditingController::textChanged, edit, [edit](const QString& value) {
        if (edit->text() == value) return;
        const QSignalBlocker quiet(edit);
        edit->setText(value);
    });
    return edit;
}

QString pickerLabel(const QStringList& items, int index) {
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

QWidget* picker(const std::shared_ptr<ViewModelBase>& vm, const QString& id, const QString& objectName,
                std::function<QStringList()> items, std::function<int()> index, std::function<void(int)> onChosen) {
    auto* listener = new ListenWidget(vm, id, [objectName, items, index, onChosen] {
        // Read once per build, so the label, the entries offered and the position looked up on a
        // choice come from the same list even if items() has changed since.
        const QStringList entries = items();
        auto* p = new DropDownPicker(pickerLabel(entries, index()), entries, Theme::pickerStyle());
        p->setObjectName(objectName);
        p->setOnChosen([entries, onChosen](int, const QString& text) {
            // Of two equal texts the first is chosen.
            if (onChosen) onChosen(int(entries.indexOf(text)));
        });
        return p;
    });
    listener->setObjectName(objectName + QStringLiteral("Listener"));
    // The width and the name sit on the listener because the picker inside it is replaced on each
    // rebuild.
    listener->setFixedWidth(ScreenUtil::w(Theme::Size::controlWidth));
    return listener;
}

ValueSlider* slider(const std::shared_ptr<ViewModelBase>& vm, const QString& objectName, Qt::Orientation orientation,
                    int minimum, int maximum, bool marks, const QString& id, std::function<int()> shown,
                    std::function<void(int)> onMoved, std::function<void(int)> onReleased) {
    ValueSlider* s = Theme::valueSlider(objectName, orientation, minimum, maximum, marks);
    s->showValue(shown());
    QPointer<ValueSlider> guard = s;
    follow(vm, {id}, s, [guard, shown] {
        if (guard) guard->showValue(shown());
    });
    // An empty callback is left unconnected, since calling an empty std::function throws.
    if (onMoved) QObject::connect(s, &ValueSlider::moved, s, onMoved);
    if (onReleased) QObject::connect(s, &ValueSlider::released, s, onReleased);
    return s;
}

// ---- WrapLayout ----

WrapLayout::WrapLayout(int minimumWidth, int spacing, QWidget* parent)
    : QLayout(parent), _minimumWidth(qMax(1, minimumWidth)), _spacing(spacing) {
    // arrange and the size functions do not account for margins, so these must stay 0.
    setContentsMargins(0, 0, 0, 0);
}

// Layout items belong to the layout and are deleted here, which does not delete the widgets they
// wrap. takeAt returns null once the list is empty, and that ends the loop.
WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* WrapLayout::itemAt(int index) const { return index >= 0 && index < _items.size() ? _items[index] : nullptr; }

QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

// The widest item's minimum raises the width of every cell, so one wide item can reduce the number
// of columns for all.
int WrapLayout::cellMinimum() const {
    int least = _minimumWidth;
    for (QLayoutItem* item : _items) least = qMax(least, item->minimumSize().width());
    return least;
}

int WrapLayout::columnsFor(int width) const {
    const int n = qMax(1, int(_items.size()));
    // n cells have only n - 1 gaps, so one gap is added to the width before dividing. With cells
    // of 200 and a spacing of 10, a width of 410 gives 420 / 210 = 2 columns and 409 gives 1.
    const int fit = (width + _spacing) / (cellMinimum() + _spacing);
    // At least one column remains even when the width is too small; n is at least 1 so that the
    // clamp's bounds stay in order for an empty layout.
    return std::clamp(fit, 1, n);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
    if (_items.isEmpty()) return 0;
    const int columns = columnsFor(rect.width());
    // The cells share the whole width: 430 in 2 columns with a spacing of 10 gives 210 each. An
    // incomplete last line keeps this cell width instead of stretching.
    const int cell = (rect.width() - (columns - 1) * _spacing) / columns;
    int y = rect.y();
    for (int start = 0; start < _items.size(); start += columns) {
        int lineHeight = 0;
        for (int i = start; i < qMin(int(_items.size()), start + columns); ++i) {
            QLayoutItem* item = _items[i];
            // The cell width must be known first, as wrapped text may need more height in a narrow
            // cell.
            const int h = item->hasHeightForWidth() ? item->heightForWidth(cell) : item->sizeHint().height();
            lineHeight = qMax(lineHeight, h);
        }
        for (int i = start; i < qMin(int(_items.size()), start + columns); ++i) {
            const int x = rect.x() + (i - start) * (cell + _spacing);
            // Each item gets the height of the tallest one on its line, which is why heights are
            // gathered in a separate pass before placing.
            if (apply) _items[i]->setGeometry(QRect(x, y, cell, lineHeight));
        }
        y += lineHeight + _spacing;
    }
    // Takes off the gap added after the last line: heights 30 and 40 with a spacing of 10 bring y
    // to 90, and the result is 80.
    return y - _spacing - rect.y();
}

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// Prefers all items on one line; at this width columnsFor yields exactly n.
QSize WrapLayout::sizeHint() const {
    const int n = int(_items.size());
    const int width = n * cellMinimum() + qMax(0, n - 1) * _spacing;
    return {width, heightForWidth(width)};
}

// One column wide, so the height is that of all items stacked.
QSize WrapLayout::minimumSize() const {
    const int width = cellMinimum();
    return {width, heightForWidth(width)};
}

void WrapLayout::setGeometry(const QRect& rect) {
    // The base class records the rectangle that geometry() returns; placing the items is left to
    // arrange.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

}  // namespace ParamsParts

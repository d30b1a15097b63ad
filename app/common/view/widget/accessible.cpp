/*
 * Speaks to a screen reader for widgets that paint themselves, from a table that maps each
 * described widget to its traits. describe fills the table and, on its first call, installs a
 * factory that gives such a widget a TraitsInterface in place of Qt's plain one. That interface
 * looks the traits up again on each query, so it holds no copy of a name, value or state. Things
 * drawn inside a widget appear as extra children, PartInterface objects made when first asked for.
 * The notify functions at the end send Qt an event about a change, after which a reader can query
 * the interface again.
 */
#include "common/view/widget/accessible.h"

#include "common/translation/string_extension.h"
#include "common/view/widget/marquee_text.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace {

// Never destroyed: widgets may go after the program's statics.
QHash<const QWidget*, AccessibleTraits>& traitsTable() {
    static auto* table = new QHash<const QWidget*, AccessibleTraits>;
    return *table;
}

// Counts the parts as of now: 0 for a null widget, for one without traits, or when either part
// function is unset. An index below this count can therefore be passed to part without further
// tests.
int partCount(const QWidget* w) {
    const AccessibleTraits* t = w ? Accessible::traitsOf(w) : nullptr;
    return t && t->partCount && t->part ? t->partCount() : 0;
}

// One part drawn inside a widget, by its place among the widget's parts.
class PartInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PartInterface(QWidget* owner, int index) : _owner(owner), _index(index) {}

    // Can turn false and true again as the owner's list changes. With index 4 and a count that
    // drops from 6 to 4, 4 < 4 fails, and the part reports no name, an empty rect and no role
    // until the count grows.
    bool isValid() const override { return _owner && _index < partCount(_owner); }
    // No QObject stands behind a part, so Qt cannot find it through one; TraitsInterface::child
    // registers it by id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return _owner ? _owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(_owner.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && isValid() ? part().name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = part().rect;
        return QRect(_owner->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return isValid() ? part().role : QAccessible::NoRole; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !isValid() || !_owner->isVisible();
        s.disabled = !isValid() || !_owner->isEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // isValid has to pass before part() is called. The enabled test is needed because this
        // path calls press directly and does not go through the widget's own event handling.
        if (action != pressAction() || !isValid() || !_owner->isEnabled()) return;
        if (const AccessibleTraits::Part p = part(); p.press) p.press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return _index; }

private:
    // Precondition: isValid() has just held. The traits are dereferenced and the index passed on
    // without a test.
    AccessibleTraits::Part part() const { return Accessible::traitsOf(_owner)->part(_index); }

    QPointer<QWidget> _owner;
    int _index;
};

// A control described by its traits, read each time they are asked for.
class TraitsInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TraitsInterface(QWidget* w) : QAccessibleWidget(w) {}
    ~TraitsInterface() override {
        // Registering a part hands it to Qt's cache, so it is released by id and not with delete.
        for (QAccessible::Id id : _partIds) QAccessible::deleteAccessibleInterface(id);
    }

    // Its child widgets, then its parts.
    int childCount() const override { return QAccessibleWidget::childCount() + partCount(widget()); }
    // Indices run over the child widgets first, then the parts. With 2 child widgets and 3 parts,
    // index 3 is part 1, and the loop makes parts 0 and 1 if they do not exist yet, which keeps
    // entry i of _partIds equal to part i. Index 5 would be part 3, which fails the count and
    // gives null.
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets) return QAccessibleWidget::child(index);
        const int part = index - widgets;
        if (part >= partCount(widget())) return nullptr;
        while (_partIds.size() <= part)
            _partIds << QAccessible::registerAccessibleInterface(new PartInterface(widget(), int(_partIds.size())));
        return QAccessible::accessibleInterface(_partIds.at(part));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The inverse of child: part 1 behind 2 child widgets gives 3. The parent test keeps out
        // parts that belong to another widget.
        if (auto* part = dynamic_cast<const PartInterface*>(child); part && part->parent() == this)
            return QAccessibleWidget::childCount() + part->index();
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = partCount(widget()) - 1; i >= 0; --i)  // the last drawn lies on top
            if (traits()->part(i).rect.contains(at)) return child(QAccessibleWidget::childCount() + i);
        return QAccessibleWidget::childAt(x, y);
    }

    QAccessible::Role role() const override {
        const AccessibleTraits* t = traits();
        return t ? t->role : QAccessible::Client;
    }

    QString text(QAccessible::Text kind) const override {
        const AccessibleTraits* t = traits();
        if (!t) return QAccessibleWidget::text(kind);
        if (kind == QAccessible::Value) {
            if (t->valueText) return t->valueText();
            if (t->value) return QString::number(t->value->current());
            return {};
        }
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        if (!t->nameKey.isEmpty()) return StringExtension::tr(t->nameKey);
        // An empty answer does not end the search: a label that is gone or blank leaves the name
        // to the sources below.
        if (t->name) {
            const QString named = t->name();
            if (!named.isEmpty()) return named;
        }
        if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
        const QString shown = Accessible::shownText(widget());
        return shown.isEmpty() ? widget()->toolTip() : shown;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (const AccessibleTraits* t = traits()) {
            // Having a `checked` or `expanded` function is what makes a control checkable or
            // expandable; without one, no such flag is added.
            if (t->checked) {
                s.checkable = true;
                s.checked = t->checked();
            }
            if (t->expanded) {
                s.expandable = true;
                s.expanded = t->expanded();
                s.collapsed = !s.expanded;
            }
            if (t->value && !t->value->set) s.readOnly = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        const AccessibleTraits* t = traits();
        if (type == QAccessible::ValueInterface && t && t->value) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (const AccessibleTraits* t = traits(); t && t->press)
            names.prepend(t->checked ? toggleAction() : pressAction());
        return names;
    }
    void doAction(const QString& action) override {
        const AccessibleTraits* t = traits();
        if (t && t->press && widget()->isEnabled() && (action == pressAction() || action == toggleAction()))
            return t->press();
        QAccessibleWidget::doAction(action);
    }

    QVariant currentValue() const override { return traits() && traits()->value ? traits()->value->current() : QVariant(); }
    void setCurrentValue(const QVariant& v) override {
        const AccessibleTraits* t = traits();
        // The value is bound to the control's range: with 0 to 100, a request for 150 sets 100. A
        // read-only or disabled control ignores the request.
        if (t && t->value && t->value->set && widget()->isEnabled())
            t->value->set(qBound(t->value->minimum, v.toDouble(), t->value->maximum));
    }
    QVariant maximumValue() const override { return traits() && traits()->value ? traits()->value->maximum : QVariant(); }
    QVariant minimumValue() const override { return traits() && traits()->value ? traits()->value->minimum : QVariant(); }
    QVariant minimumStepSize() const override { return traits() && traits()->value ? traits()->value->step : QVariant(); }

private:
    const AccessibleTraits* traits() const { return Accessible::traitsOf(widget()); }

    mutable QList<QAccessible::Id> _partIds;
};

// Called for each class of an object, the most derived first: a widget with traits is
// ours whatever its classes.
QAccessibleInterface* traitsFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    return Accessible::traitsOf(w) ? new TraitsInterface(w) : nullptr;
}

}  // namespace

// The traits must be in the table before Qt is asked for the interface, because traitsFactory
// answers just for widgets it finds there. Describing a widget again replaces its traits, and an
// existing TraitsInterface picks them up on its next query.
void Accessible::describe(QWidget* widget, AccessibleTraits traits) {
    static const bool installed = [] {
        QAccessible::installFactory(traitsFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto& table = traitsTable();
    // Tested before the insert below, so a widget is connected once however often it is described.
    // Without the removal, a later widget created at the same address would inherit these traits.
    if (!table.contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { traitsTable().remove(widget); });
    table.insert(widget, std::move(traits));
    // Qt may have made and kept its plain answer already: a change event sent while the
    // widget was being built (a slider's first value) makes one, whoever listens.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(widget);
    if (known && !dynamic_cast<TraitsInterface*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

// Points into the table itself, so a change made through it takes effect at once. Adding or
// removing entries can invalidate it: look it up again instead of storing it.
AccessibleTraits* Accessible::traitsOf(const QWidget* widget) {
    auto& table = traitsTable();
    auto it = table.find(widget);
    return it == table.end() ? nullptr : &*it;
}

void Accessible::setNameKey(QWidget* widget, const QString& key) {
    if (AccessibleTraits* t = traitsOf(widget)) t->nameKey = key;
    else widget->setAccessibleName(StringExtension::tr(key));
}

void Accessible::labelledBy(QWidget* control, QWidget* label) {
    QPointer<QWidget> by = label;
    auto read = [by]() -> QString {
        if (!by) return {};
        if (auto* l = qobject_cast<QLabel*>(by.data())) return l->text().simplified();
        if (auto* m = qobject_cast<MarqueeText*>(by.data())) return m->text().simplified();
        return shownText(by);
    };
    if (AccessibleTraits* t = traitsOf(control)) t->name = read;
    else control->setAccessibleName(read());
}

QString Accessible::shownText(const QWidget* widget) {
    QStringList texts;
    for (const QWidget* w : widget->findChildren<QWidget*>()) {
        // Asks whether w would show if `widget` did, so texts are found even while `widget` itself
        // is still hidden.
        if (!w->isVisibleTo(widget)) continue;
        QString text;
        if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
        else if (const auto* m = qobject_cast<const MarqueeText*>(w)) text = m->text();
        text = text.simplified();
        if (!text.isEmpty()) texts << text;
    }
    return texts.join(QLatin1Char(' '));
}

void Accessible::announce(QWidget* widget) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void Accessible::stateChanged(QWidget* widget) {
    if (!QAccessible::isActive()) return;
    // These flags say what may have changed, not the new values, which come from state(). All
    // three are set because the caller does not say which one moved.
    QAccessible::State changed;
    changed.checked = true;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void Accessible::valueChanged(QWidget* widget) {
    if (!QAccessible::isActive()) return;
    const AccessibleTraits* t = traitsOf(widget);
    if (!t || !t->value) return;
    QAccessibleValueChangeEvent event(widget, t->value->current());
    QAccessible::updateAccessibility(&event);
}

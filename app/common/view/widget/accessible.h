#pragma once
#include <QAccessible>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// What a screen reader learns about one of the program's own controls: Qt sees only
// a plain widget in a control painted by hand (no role, no name, no value). Attach it
// once, where the control is made; everything in it is read when asked, so a name
// follows the language and a value follows the control.
struct AccessibleTraits {
    QAccessible::Role role = QAccessible::Button;
    // The name read out: the translation of `nameKey` when set, else `name()`, else the
    // widget's accessibleName, else the texts shown inside it, else its tool tip.
    QString nameKey;
    std::function<QString()> name;
    std::function<void()> press;     // what "press" (a checkable control: "toggle") does
    std::function<bool()> checked;   // set for a control that is on or off
    std::function<bool()> expanded;  // set for a control that opens and closes something
    struct Value {
        std::function<double()> current;
        double minimum = 0;
        double maximum = 100;
        double step = 1;
        std::function<void(double)> set;  // as the user would set it; none: read-only
    };
    std::optional<Value> value;
    std::function<QString()> valueText;  // the value as shown ("35 %"), where it differs
    // Things drawn inside the widget that the user acts on one by one (a grid's
    // circles), each a child of the widget for a screen reader: how many there are
    // now, and the one at an index; read anew each time.
    struct Part {
        QString name;
        QAccessible::Role role = QAccessible::Button;
        QRect rect;  // in the widget
        std::function<void()> press;
    };
    std::function<int()> partCount;
    std::function<Part(int index)> part;
};

namespace Accessible {
// Gives `widget` these traits (replacing any it had).
void describe(QWidget* widget, AccessibleTraits traits);
// The traits of `widget`, or null where it has none (a Qt control answers for itself).
AccessibleTraits* traitsOf(const QWidget* widget);
// Names `widget` by the translation of `key`: read anew each time for a control with
// traits, fixed now for a Qt control (a page rebuilds those on a language change).
void setNameKey(QWidget* widget, const QString& key);
// Names `control` by the text `label` shows (a row's label beside its switch), read
// anew each time for a control with traits.
void labelledBy(QWidget* control, QWidget* label);
// The texts shown inside `widget` (its visible labels and marquees), one line.
QString shownText(const QWidget* widget);
// Tell a screen reader that the on/off or open/closed state, or the value, of `widget`
// has changed.
void stateChanged(QWidget* widget);
void valueChanged(QWidget* widget);
// Tells a screen reader that `widget` has just appeared with something to read now.
void announce(QWidget* widget);
}  // namespace Accessible

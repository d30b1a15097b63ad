#pragma once
#include <QList>
#include <QString>

// Where the item a user pressed is now, when its list may have been read again
// while a confirmation was open: `index` when that place still holds `name`, else
// the first place that does, else -1.
template <class T, class NameOf>
int findPressedItem(const QList<T>& list, int index, const QString& name, NameOf nameOf) {
    if (index >= 0 && index < list.size() && nameOf(list.at(index)) == name) return index;
    for (int i = 0; i < list.size(); ++i) {
        if (nameOf(list.at(i)) == name) return i;
    }
    return -1;
}

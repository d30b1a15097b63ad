/*
 * Holds widgets by key through guarded pointers and moves them to an unshown parking widget when
 * the content around them is about to go. Qt deletes children with their parent, so this change of
 * parent is what keeps them alive. Holders enter themselves in one shared list, which lets
 * rescueFrom reach the held children of each, whoever owns the content.
 */
#include "common/mvvm/keyed_holder.h"

#include <algorithm>
#include <vector>

namespace {
// Every live holder, so that content about to go can hand back what they hold.
std::vector<KeyedHolder*>& liveHolders() {
    static std::vector<KeyedHolder*> holders;
    return holders;
}

// Climbs the parent chain starting at the child itself, so a held widget that is the whole content
// counts as inside.
bool isInside(const QWidget* child, const QWidget* content) {
    for (const QWidget* w = child; w; w = w->parentWidget()) {
        if (w == content) return true;
    }
    return false;
}
}  // namespace

KeyedHolder::KeyedHolder() { liveHolders().push_back(this); }

KeyedHolder::~KeyedHolder() {
    auto& holders = liveHolders();
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    clear();
}

QWidget* KeyedHolder::find(const QString& key) const {
    auto it = _widgets.find(key);
    return it == _widgets.end() ? nullptr : it->second.data();
}

bool KeyedHolder::holds(const QString& key) const { return find(key) || _states.count(key) > 0; }

void KeyedHolder::release(const QString& key) {
    _states.erase(key);
    auto it = _widgets.find(key);
    if (it == _widgets.end()) return;
    QPointer<QWidget> child = it->second;
    // The entry is already gone here, so a take() for the same key makes a new child while the old
    // one waits for deletion.
    _widgets.erase(it);
    if (!child) return;
    // It may be releasing itself from one of its own signals: it goes on a later turn.
    child->hide();
    child->deleteLater();
}

void KeyedHolder::clear() {
    std::map<QString, QPointer<QWidget>> widgets;
    // The map is emptied before the first delete, so a child's destructor that calls back into
    // this holder finds no half-deleted widget. Children already deleted elsewhere read as null,
    // and deleting null does nothing.
    widgets.swap(_widgets);
    for (auto& entry : widgets) delete entry.second.data();
    _parking.reset();
    _states.clear();
}

void KeyedHolder::keep(const QString& key, QWidget* child) {
    _widgets.insert_or_assign(key, QPointer<QWidget>(child));
    park(child);
}

void KeyedHolder::park(QWidget* child) {
    if (!_parking) {
        _parking = std::make_unique<QWidget>();
        _parking->setObjectName(QStringLiteral("keyedHolderParking"));
    }
    // Changing the parent also hides the widget and takes it out of its old content; a child that
    // is already parked is left as it is.
    if (child->parentWidget() != _parking.get()) child->setParent(_parking.get());
}

void KeyedHolder::rescueOwn(QWidget* content) {
    for (auto& entry : _widgets) {
        QWidget* child = entry.second.data();
        if (child && isInside(child, content)) park(child);
    }
}

void KeyedHolder::rescueFrom(QWidget* content) {
    if (!content) return;
    for (KeyedHolder* holder : liveHolders()) holder->rescueOwn(content);
}

/*
 * Queues change notices on the Qt event loop and later runs the listeners registered under each
 * id, so the code that calls notifyDataChanged finishes its own work before any redraw starts.
 * Handles come from one counter shared by all ids, which is why a listener can be removed by its
 * handle alone. Dialog requests are passed on to the global Navigator.
 */
#include "common/mvvm/base_view_model.h"

#include "common/mvvm/navigator.h"

#include <QTimer>
#include <algorithm>

ViewModelBase::ViewModelBase() = default;
ViewModelBase::~ViewModelBase() = default;

ViewModelBase::ListenerId ViewModelBase::addListener(const QString& id, Listener listener) {
    const ListenerId handle = _nextHandle++;
    _listeners[id].push_back({handle, std::move(listener)});
    return handle;
}

// Searches the list of each id in turn, as a handle does not tell which id it was registered
// under. An unknown handle changes nothing.
void ViewModelBase::removeListener(ListenerId handle) {
    for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
        auto& list = it->second;
        auto found = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.handle == handle; });
        if (found != list.end()) {
            list.erase(found);
            // Erasing the map entry invalidates `it`, so the loop must not go on after this; the
            // return sees to that.
            if (list.empty()) _listeners.erase(it);
            return;
        }
    }
}

int ViewModelBase::listenerCount(const QString& id) const {
    auto it = _listeners.find(id);
    return it == _listeners.end() ? 0 : int(it->second.size());
}

void ViewModelBase::notifyDataChanged(const QStringList& ids) {
    // The ids are copied into the callback, as the caller's list may be gone by then. Calls are
    // not merged: two notices for one id run its listeners twice.
    QTimer::singleShot(0, &_timerContext, [this, ids] { dispatch(ids); });
}

void ViewModelBase::dispatch(const QStringList& ids) {
    // An empty list becomes the single key "". A list {"a", "b"} runs the listeners of a, then
    // those of b, and leaves out those without an id.
    const QStringList keys = ids.isEmpty() ? QStringList{QString()} : ids;
    for (const QString& id : keys) {
        auto it = _listeners.find(id);
        if (it == _listeners.end()) continue;
        // A listener may rebuild and so add or remove listeners: walk a snapshot of
        // handles and skip those removed on the way.
        std::vector<ListenerId> handles;
        for (const auto& e : it->second) handles.push_back(e.handle);
        for (ListenerId h : handles) {
            // The list is looked up again for each handle, because the previous callback may have
            // erased it and left older iterators dangling. A listener added during the walk is not
            // in `handles` and waits for the next notice.
            auto cur = _listeners.find(id);
            if (cur == _listeners.end()) break;
            auto found = std::find_if(cur->second.begin(), cur->second.end(),
                                      [&](const Entry& e) { return e.handle == h; });
            if (found == cur->second.end()) continue;
            // Runs from a copy: a callback that removes its own entry would otherwise destroy the
            // function being executed.
            Listener copy = found->listener;
            copy();
        }
    }
}

void ViewModelBase::back(bool canPop, bool closeOverlays, const QVariant& result) {
    Navigator::instance().back(canPop, closeOverlays, result);
}

void ViewModelBase::showCustomDialog(QWidget* dialog, bool barrierDismissible,
                                     std::function<void(QVariant)> onClosed) {
    Navigator::instance().showDialog(dialog, barrierDismissible, std::move(onClosed));
}

QWidget* ViewModelBase::currentContext() const { return Navigator::instance().host(); }

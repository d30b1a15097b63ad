#pragma once
#include "common/mvvm/base_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;

// State and actions of one screen, with a registry of listeners keyed by state id.
// View models live in shared_ptr: the page, the registry by type and any work the
// page started may each hold one.
class ViewModelBase : public std::enable_shared_from_this<ViewModelBase> {
public:
    using Listener = std::function<void()>;
    using ListenerId = quint64;

    ViewModelBase();
    virtual ~ViewModelBase();
    ViewModelBase(const ViewModelBase&) = delete;
    ViewModelBase& operator=(const ViewModelBase&) = delete;

    // Registers under `id`; an empty id means a listener without an id.
    ListenerId addListener(const QString& id, Listener listener);
    void removeListener(ListenerId handle);
    int listenerCount(const QString& id) const;

    // Schedules, for the next turn of the event loop, the listeners of each id in
    // order (an empty list: the listeners without an id). Never acts at once.
    void notifyDataChanged(const QStringList& ids);

    // Closes the topmost dialog of the navigator, handing it `result`.
    void back(bool canPop = true, bool closeOverlays = false, const QVariant& result = {});
    // Shows `dialog` modally over the whole window; `onClosed` gets the value given
    // to back(), or an invalid QVariant after a click outside.
    void showCustomDialog(QWidget* dialog, bool barrierDismissible = true,
                          std::function<void(QVariant)> onClosed = {});
    // The navigator's host widget (the context of toasts).
    QWidget* currentContext() const;

    virtual void destroy() {}

private:
    void dispatch(const QStringList& ids);

    struct Entry {
        ListenerId handle;
        Listener listener;
    };
    std::map<QString, std::vector<Entry>> _listeners;  // "" holds those without an id
    ListenerId _nextHandle = 1;
    QObject _timerContext;  // cancels pending notifications when the view model goes
};

template <class M>
class BaseViewModel : public ViewModelBase {
public:
    BaseViewModel() : _model(createModel()) {}
    M& model() { return *_model; }
    const M& model() const { return *_model; }

protected:
    // Every screen's model is fresh and of its own class.
    static std::unique_ptr<M> createModel() { return std::make_unique<M>(); }

private:
    std::unique_ptr<M> _model;
};

template <class M>
using CommonViewModel = BaseViewModel<M>;

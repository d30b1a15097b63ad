#pragma once
#include "common/mvvm/keyed_holder.h"

#include <QWidget>
#include <typeindex>

class QVBoxLayout;

// Untyped base of every page: its lifecycle and the redraw that the list of live
// pages calls. BaseWidget<VM> adds the typed view model.
class PageWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageWidget(std::type_index pageClass, QWidget* parent = nullptr);
    ~PageWidget() override;

    std::type_index pageClass() const { return _pageClass; }
    // The state is created once, when the page is first polished (shown).
    bool hasState() const { return _stateCreated; }
    bool isMounted() const { return _stateCreated && !_disposed; }
    // Creates the state now if it does not exist yet (tests and embedders call this).
    void mount();
    // Redraws the whole page from build().
    void rebuild();
    // The page's children with state of their own, kept across rebuilds by key; they
    // go with the page.
    KeyedHolder& holder() { return _holder; }
    const KeyedHolder& holder() const { return _holder; }

protected:
    virtual QWidget* build() = 0;
    virtual void initState() {}
    virtual void didChangeDependencies(QWidget* context) {}
    // Registers the view model by type; done by BaseWidget.
    virtual void registerViewModel() = 0;
    virtual void destroyViewModel() = 0;
    bool event(QEvent* e) override;
    // Derived destructors call this first, while the view model is still alive.
    void dispose();

private:
    void createState();

    std::type_index _pageClass;
    KeyedHolder _holder;
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
    bool _stateCreated = false;
    bool _disposed = false;
};

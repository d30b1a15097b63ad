/*
 * Runs the life of a page: its state is created once, on the first polish or through mount(), and
 * each rebuild replaces the whole content. Two flags mark the start and the end, and outside that
 * span rebuild() does nothing.
 */
#include "common/mvvm/page_widget.h"

#include "common/mvvm/global_state_manager.h"
#include "common/mvvm/listen_widget.h"

#include <QEvent>
#include <QVBoxLayout>

PageWidget::PageWidget(std::type_index pageClass, QWidget* parent) : QWidget(parent), _pageClass(pageClass) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    GlobalStateManager::instance().addWidget(this);
}

PageWidget::~PageWidget() { dispose(); }

void PageWidget::dispose() {
    if (_disposed) return;
    _disposed = true;
    // Virtual, so dispose() must first be called from the derived destructor: in ~PageWidget the
    // derived override can no longer be reached. The second call then stops at the flag.
    if (_stateCreated) destroyViewModel();
    GlobalStateManager::instance().removeWidget(this);
}

bool PageWidget::event(QEvent* e) {
    if (e->type() == QEvent::Polish && !_stateCreated && !_disposed) createState();
    return QWidget::event(e);
}

void PageWidget::mount() {
    if (!_stateCreated && !_disposed) createState();
}

void PageWidget::createState() {
    // Set first, as rebuild() needs a mounted page and a nested polish or mount() must not start
    // again. The view model is registered before the build, so content can find it by type.
    _stateCreated = true;
    initState();
    registerViewModel();
    didChangeDependencies(window());
    rebuild();
}

void PageWidget::rebuild() {
    if (!isMounted()) return;
    // Builds while the old content still stands, so take() can move held children straight out of
    // it.
    QWidget* next = build();
    if (!next) next = new QWidget;
    if (_content && _content != next) {
        ListenWidget::detachAll(_content);  // the old content must not redraw while it waits to go
        KeyedHolder::rescueFrom(_content);
        _layout->removeWidget(_content);
        _content->hide();
        // Deferred, since a widget inside this content may have triggered the rebuild.
        _content->deleteLater();
    }
    _content = next;
    _layout->addWidget(_content);
    _content->show();
}

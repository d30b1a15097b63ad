/*
 * Lists the first live page of each page class and rebuilds those that are mounted.
 */
#include "common/mvvm/global_state_manager.h"

#include "common/mvvm/page_widget.h"

GlobalStateManager& GlobalStateManager::instance() {
    static GlobalStateManager manager;
    return manager;
}

void GlobalStateManager::addWidget(PageWidget* page) {
    for (PageWidget* p : _pages) {
        // A second page of a listed class is left out, so rebuild() does not reach it.
        if (p->pageClass() == page->pageClass()) return;
    }
    _pages.append(page);
}

void GlobalStateManager::removeWidget(PageWidget* page) { _pages.removeOne(page); }

void GlobalStateManager::rebuild() {
    const QList<PageWidget*> pages = _pages;
    for (PageWidget* p : pages) {
        // An earlier rebuild may have destroyed this page, so the live list is checked before the
        // pointer is used.
        if (_pages.contains(p) && p->isMounted()) p->rebuild();
    }
}

#pragma once
#include <QList>
#include <QPointer>

class PageWidget;

// The live pages, one per page class, redrawn together after a language change.
class GlobalStateManager {
public:
    static GlobalStateManager& instance();

    void addWidget(PageWidget* page);
    void removeWidget(PageWidget* page);
    void rebuild();
    QList<PageWidget*> pages() const { return _pages; }

private:
    QList<PageWidget*> _pages;
};

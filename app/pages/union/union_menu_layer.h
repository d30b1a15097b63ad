#pragma once
#include "common/mvvm/base_view_model.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QPointer>
#include <memory>

class QWidget;
class UnionViewModel;
enum class UnionMenu;

// Draws the union's open menus over the whole window, each under its button, as the
// view model lists them; they go when it empties its list, and with the page.
class UnionMenuLayer : public QObject {
    Q_OBJECT
public:
    UnionMenuLayer(std::shared_ptr<UnionViewModel> vm, QWidget* page);
    ~UnionMenuLayer() override;

    // The window layer the menus and their anchors belong to.
    static QWidget* overlayHost(const QWidget* from);
    // The boxes of the open menus, oldest first.
    QList<QWidget*> boxes() const;

private:
    void sync();
    void removeBoxes();
    QPoint insidePane(QPoint at, QSize box, UnionMenu menu, QWidget* host) const;

    std::shared_ptr<UnionViewModel> _vm;
    QPointer<QWidget> _page;
    ViewModelBase::ListenerId _listener = 0;
    QList<QPointer<QWidget>> _boxes;
};

#pragma once
#include "common/mvvm/base_view_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QVBoxLayout;

// Redraws its child from `builder` whenever its view model notifies one of its ids.
// Several ids make a chain of nested listeners, one per id; the innermost builds.
class ListenWidget : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;

    ListenWidget(std::shared_ptr<ViewModelBase> controller, const QString& id, Builder builder,
                 const QString& tag = QString(), QWidget* parent = nullptr);
    ListenWidget(std::shared_ptr<ViewModelBase> controller, const QStringList& ids, Builder builder,
                 const QString& tag = QString(), QWidget* parent = nullptr);
    // A listener without an id.
    ListenWidget(std::shared_ptr<ViewModelBase> controller, Builder builder, const QString& tag = QString(),
                 QWidget* parent = nullptr);
    ~ListenWidget() override;

    QString listenedId() const { return _id; }
    QString tag() const { return _tag; }
    QWidget* child() const { return _child; }
    int buildCount() const { return _builds; }
    // Stops every listener inside `content`, whose widgets are about to go.
    static void detachAll(QWidget* content);
    // Calls `onChange` on every notification of `ids` for as long as `owner` lives (a
    // hidden listener inside it); for content that updates itself in place.
    static ListenWidget* follow(QWidget* owner, std::shared_ptr<ViewModelBase> controller, const QStringList& ids,
                                std::function<void()> onChange);

private:
    struct ChainLevel {};
    ListenWidget(ChainLevel, std::shared_ptr<ViewModelBase> controller, const QString& id, QStringList inner,
                 Builder builder, const QString& tag);
    void setUp(const QString& id, QStringList inner, Builder builder, const QString& tag);
    void redraw();
    // Stops this listener and every one inside it (their widgets go later).
    void detach();

    std::shared_ptr<ViewModelBase> _controller;
    QString _id;
    QStringList _innerIds;
    Builder _builder;
    QString _tag;
    QVBoxLayout* _layout = nullptr;
    QPointer<QWidget> _child;
    ViewModelBase::ListenerId _handle = 0;
    bool _attached = false;
    int _builds = 0;
};

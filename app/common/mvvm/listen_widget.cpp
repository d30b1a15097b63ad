/*
 * Keeps one child widget in step with a view model by building it again on each notification of
 * the listened id. The constructors end in setUp(), which registers a listener and draws once;
 * later notifications enter redraw(), which builds the new content, retires the old and puts the
 * new one in the layout. With several ids, a level builds the next level as its child, and the
 * innermost runs the builder. The registered callback holds a raw pointer to the widget, so
 * detach() must run before the widget dies.
 */
#include "common/mvvm/listen_widget.h"

#include "common/mvvm/keyed_holder.h"

#include <QDateTime>
#include <QVBoxLayout>

ListenWidget::ListenWidget(std::shared_ptr<ViewModelBase> controller, const QString& id, Builder builder,
                           const QString& tag, QWidget* parent)
    : QWidget(parent), _controller(std::move(controller)) {
    setUp(id, {}, std::move(builder), tag);
}

ListenWidget::ListenWidget(std::shared_ptr<ViewModelBase> controller, const QStringList& ids, Builder builder,
                           const QString& tag, QWidget* parent)
    : QWidget(parent), _controller(std::move(controller)) {
    if (ids.isEmpty()) {
        setUp(QString(), {}, std::move(builder), tag);
        return;
    }
    const QString baseTag = tag.isEmpty() ? QDateTime::currentDateTime().toString(Qt::ISODateWithMs) : tag;
    if (ids.size() == 1) {
        setUp(ids.first(), {}, std::move(builder), baseTag);
    } else {
        // For ids a, b, c and tag "t", this level listens to a as "t->1" and makes "t->2" for b,
        // which makes "t->3" for c. A notification of b rebuilds only what lies inside b's level.
        setUp(ids.first(), ids.mid(1), std::move(builder), baseTag + "->1");
    }
}

ListenWidget::ListenWidget(std::shared_ptr<ViewModelBase> controller, Builder builder, const QString& tag,
                           QWidget* parent)
    : QWidget(parent), _controller(std::move(controller)) {
    setUp(QString(), {}, std::move(builder), tag);
}

ListenWidget::ListenWidget(ChainLevel, std::shared_ptr<ViewModelBase> controller, const QString& id,
                           QStringList inner, Builder builder, const QString& tag)
    : QWidget(nullptr), _controller(std::move(controller)) {
    setUp(id, std::move(inner), std::move(builder), tag);
}

ListenWidget::~ListenWidget() { detach(); }

void ListenWidget::setUp(const QString& id, QStringList inner, Builder builder, const QString& tag) {
    _id = id;
    _innerIds = std::move(inner);
    _builder = std::move(builder);
    _tag = tag.isEmpty() ? QDateTime::currentDateTime().toString(Qt::ISODateWithMs) : tag;
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    if (_controller) {
        _handle = _controller->addListener(_id, [this] { redraw(); });
        _attached = true;
    }
    redraw();
}

void ListenWidget::redraw() {
    QWidget* next = nullptr;
    if (!_innerIds.isEmpty()) {
        // Level k of a chain is tagged base + "->" + k.
        const int level = _tag.section("->", -1).toInt() + 1;
        const QString base = _tag.section("->", 0, -2);
        next = new ListenWidget(ChainLevel{}, _controller, _innerIds.first(), _innerIds.mid(1), _builder,
                                base + "->" + QString::number(level));
    } else {
        next = _builder ? _builder() : nullptr;
    }
    if (!next) next = new QWidget;
    ++_builds;
    // The new content is built first, so held children it took have already left the old content.
    // A builder may also return the widget already shown, which must then not be deleted.
    if (_child && _child != next) {
        // Deletion is deferred, so listeners in the old content must stop now or they would go on
        // redrawing hidden widgets.
        detachAll(_child);
        KeyedHolder::rescueFrom(_child);  // held children outlive the content they were in
        _layout->removeWidget(_child);
        _child->hide();
        _child->deleteLater();  // never inside the notification that replaced it
    }
    _child = next;
    _layout->addWidget(next);
    next->show();
}

void ListenWidget::detach() {
    // Stops this listener alone; nested ones are reached through detachAll(). The flag makes a
    // second call, such as the destructor's, do nothing.
    if (_attached && _controller) _controller->removeListener(_handle);
    _attached = false;
}

void ListenWidget::detachAll(QWidget* content) {
    if (!content) return;
    for (ListenWidget* w : content->findChildren<ListenWidget*>()) w->detach();
    // findChildren() searches the descendants but leaves out the content itself, which may be a
    // listener too.
    if (auto* lw = qobject_cast<ListenWidget*>(content)) lw->detach();
}

ListenWidget* ListenWidget::follow(QWidget* owner, std::shared_ptr<ViewModelBase> controller, const QStringList& ids,
                                   std::function<void()> onChange) {
    // The first build runs in the constructor, before anything changed: skip it.
    auto first = std::make_shared<bool>(true);
    // Chain levels copy the builder, so the flag is shared: once the first build clears it, a
    // level rebuilt later still reports the change. The null result makes redraw() put in an empty
    // widget.
    auto* listener = new ListenWidget(std::move(controller), ids, [first, onChange = std::move(onChange)]() -> QWidget* {
        if (!*first) onChange();
        *first = false;
        return nullptr;
    });
    listener->setObjectName(QStringLiteral("follower"));
    listener->setParent(owner);
    listener->hide();
    return listener;
}

/*
 * Runs a stack of modal dialogs over the host widget. showDialog() wraps the content in a barrier,
 * a child of the host, and pushes a route with the callback and the earlier focus. An outside
 * click, back() and closeDialog() meet in close(), which drops the route, hides the barrier,
 * settles the focus and then reports the result. Overlays carry their layer as a widget property,
 * which restack() reads to order them. setHost() must come before the first dialog, which
 * otherwise closes at once.
 */
#include "common/mvvm/navigator.h"

#include "common/view/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
const char* const kLayer = "navigatorLayer";

// Full-size dimming layer that hosts one dialog in its centre.
class DialogBarrier : public QWidget {
public:
    DialogBarrier(QWidget* host, QWidget* content, bool dismissible, std::function<void()> onOutsideClick)
        : QWidget(host), _content(content), _dismissible(dismissible), _onOutsideClick(std::move(onOutsideClick)) {
        setAttribute(Qt::WA_NoSystemBackground);
        // The barrier becomes the content's parent, so deleting the barrier deletes the dialog
        // with it.
        content->setParent(this);
        content->show();
    }
    QWidget* content() const { return _content; }
    void setOutsideClick(std::function<void()> f) { _onOutsideClick = std::move(f); }
    void relayout() {
        if (!parentWidget()) return;
        setGeometry(parentWidget()->rect());
        if (_content) {
            // A content without a size yet takes its size hint. In an 800x600 host, a 300x200
            // dialog lands at (250, 200).
            QSize s = _content->size();
            if (s.isEmpty()) s = _content->sizeHint();
            _content->resize(s);
            _content->move((width() - s.width()) / 2, (height() - s.height()) / 2);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::Color::barrier);
    }
    // Tab and Backtab go round the dialog's own controls, never to what lies under it.
    bool focusNextPrevChild(bool next) override {
        if (!isVisible()) return QWidget::focusNextPrevChild(next);  // closing: the focus leaves it
        QWidget* start = QApplication::focusWidget();
        if (!start || !isAncestorOf(start)) start = this;
        QWidget* w = start;
        // The focus chain is a ring through the whole window, so widgets outside the barrier are
        // stepped over. The test comes before the loop condition, so a lone control can be chosen
        // again when the walk returns to it.
        do {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !w->focusProxy()) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        } while (w && w != start);
        return true;  // nothing else to take it: the focus stays
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Presses the dialog does not accept travel up to the barrier and must not count as
        // outside. The event stays accepted here, so it does not go on to the host.
        if (_content && _content->geometry().contains(e->position().toPoint())) return;
        if (_dismissible && _onOutsideClick) _onOutsideClick();
    }

private:
    QPointer<QWidget> _content;
    bool _dismissible;
    std::function<void()> _onOutsideClick;
};
}  // namespace

Navigator& Navigator::instance() {
    static Navigator* navigator = new Navigator;  // lives for the whole run
    return *navigator;
}

void Navigator::setLayer(QWidget* overlay, Layer layer) {
    if (!overlay) return;
    overlay->setProperty(kLayer, int(layer));
    restack(overlay->parentWidget());
}

void Navigator::restack(QWidget* host) {
    if (!host) return;
    QList<QWidget*> overlays;
    for (QObject* child : host->children()) {  // bottom to top
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->property(kLayer).isValid()) overlays.append(w);
    }
    // The stable sort keeps the present order within a layer. Dialog A, a toast and a new dialog B
    // become A, B, toast; raising them in that order leaves the toast on top. The separate list
    // matters because raise() reorders the host's children.
    std::stable_sort(overlays.begin(), overlays.end(), [](QWidget* a, QWidget* b) {
        return a->property(kLayer).toInt() < b->property(kLayer).toInt();
    });
    for (QWidget* w : overlays) w->raise();
}

void Navigator::setHost(QWidget* host) {
    if (_host) _host->removeEventFilter(this);
    _host = host;
    if (_host) _host->installEventFilter(this);
}

QWidget* Navigator::topDialog() const {
    if (_routes.empty() || !_routes.back().barrier) return nullptr;
    // The cast holds because showDialog() alone adds routes, and it stores a DialogBarrier in
    // each.
    return static_cast<DialogBarrier*>(_routes.back().barrier.data())->content();
}

void Navigator::showDialog(QWidget* content, bool barrierDismissible, std::function<void(QVariant)> onClosed) {
    if (!_host) {
        // No window to show over: the dialog closes at once, unanswered.
        content->deleteLater();
        if (onClosed) onClosed(QVariant());
        return;
    }
    auto* barrier = new DialogBarrier(_host, content, barrierDismissible, nullptr);
    QPointer<QWidget> guard(barrier);
    // The route is looked up at click time, since closing a lower dialog shifts the indexes. If it
    // is already gone, nothing matches and the click has no effect.
    barrier->setOutsideClick([this, guard] {
        for (size_t i = 0; i < _routes.size(); ++i) {
            if (_routes[i].barrier == guard) { close(i, QVariant()); return; }
        }
    });
    // The focus must be recorded before the content takes it below, or there would be nothing to
    // go back to.
    _routes.push_back({guard, std::move(onClosed), QApplication::focusWidget()});
    barrier->relayout();
    barrier->show();
    barrier->raise();
    setLayer(barrier, Layer::dialog);  // under the busy overlay and the toasts
    content->setFocus(Qt::OtherFocusReason);
}

void Navigator::back(bool canPop, bool closeOverlays, const QVariant& result) {
    if (_routes.empty()) return;  // nothing above the home route
    // With three dialogs open, the upper two close with an invalid QVariant and the bottom one
    // receives the result.
    if (closeOverlays) {
        while (_routes.size() > 1) close(_routes.size() - 1, QVariant());
    }
    close(_routes.size() - 1, result);
}

bool Navigator::closeDialog(const QWidget* widget, const QVariant& result) {
    if (!widget) return false;
    for (size_t i = 0; i < _routes.size(); ++i) {
        QWidget* barrier = _routes[i].barrier;
        if (barrier && barrier->isAncestorOf(widget)) {
            close(i, result);
            return true;
        }
    }
    return false;
}

void Navigator::close(size_t index, const QVariant& result) {
    // Callbacks may close dialogs themselves, so back() can arrive with an empty stack, where
    // size() - 1 wraps to a huge index that is turned away here.
    if (index >= _routes.size()) return;
    const bool wasTop = index + 1 == _routes.size();
    // The route leaves the stack before anything else happens, and its callback runs last, so a
    // callback can open or close dialogs on a settled stack.
    Route route = std::move(_routes[index]);
    _routes.erase(_routes.begin() + long(index));
    if (route.barrier) {
        route.barrier->hide();
        route.barrier->deleteLater();  // never inside the click that closed it
    }
    // Closing a lower dialog leaves the focus with the top one: index 0 of two routes gives 1 !=
    // 2.
    if (wasTop) focusTop(route.focusBefore);
    if (route.onClosed) route.onClosed(result);
}

void Navigator::focusTop(QWidget* before) {
    QWidget* top = topDialog();
    // Where the focus was, if that is still there and not under the dialog now on top.
    if (before && before->isVisible() && (!top || top->isAncestorOf(before))) {
        before->setFocus(Qt::OtherFocusReason);
    } else if (top) {
        top->setFocus(Qt::OtherFocusReason);
    }
}

void Navigator::layoutBarriers() {
    for (auto& r : _routes) {
        if (r.barrier) static_cast<DialogBarrier*>(r.barrier.data())->relayout();
    }
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    // The host already has its new size when this event arrives, so the barriers can measure it.
    // The event itself passes on to the host.
    if (watched == _host && event->type() == QEvent::Resize) layoutBarriers();
    return QObject::eventFilter(watched, event);
}

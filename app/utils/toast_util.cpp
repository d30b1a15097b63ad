#include "utils/toast_util.h"

#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/utils/delay_scheduler.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/accessible.h"
#include "common/view/widget/busy_overlay.h"
#include "config/global_config.h"
#include "utils/screen_util.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <deque>

namespace {
ToastUtil::Observer g_observer;

struct Request {
    QString message;
    bool success;
    int width;
};

// The toasts of one window: the ones showing and the ones waiting for room.
class ToastStack : public QObject {
public:
    // As a child of the window, the stack is destroyed with it and can be found again by of().
    explicit ToastStack(QWidget* window) : QObject(window), _window(window) { setObjectName("toastStack"); }

    static ToastStack* of(QWidget* window) {
        for (QObject* child : window->children()) {
            // dynamic_cast is used because the class has no Q_OBJECT macro, which qobject_cast
            // would need.
            if (auto* stack = dynamic_cast<ToastStack*>(child)) return stack;
        }
        return new ToastStack(window);
    }

    void add(const Request& request) {
        _waiting.push_back(request);
        showWaiting();
    }

private:
    QWidget* build(const Request& r) {
        Panel* toast = Theme::panel(QStringLiteral("toast"),
                                    r.success ? Theme::Color::toastSuccess : Theme::Color::toastError, 8);
        toast->setParent(_window);
        toast->setAttribute(Qt::WA_TransparentForMouseEvents);
        toast->setProperty("success", r.success);
        AccessibleTraits traits;
        traits.role = QAccessible::Notification;
        traits.name = [message = r.message] { return message; };
        Accessible::describe(toast, traits);
        auto* layout = new QVBoxLayout(toast);
        const int padV = ScreenUtil::w(8), padH = ScreenUtil::w(12);
        layout->setContentsMargins(padH, padV, padH, padV);
        QLabel* text = Theme::paragraph(r.message, Theme::Text::toast, QStringLiteral("toastText"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        // A word longer than the asked width widens the toast rather than being cut.
        int widest = 0;
        for (const QString& word : r.message.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widest = qMax(widest, text->fontMetrics().horizontalAdvance(word));
        const int width = qMin(qMax(r.width, widest + 2 * padH + 2), _window->width());
        toast->setFixedWidth(width);
        toast->setFixedHeight(layout->totalHeightForWidth(width));
        return toast;
    }

    void showWaiting() {
        while (!_waiting.empty()) {
            QWidget* toast = build(_waiting.front());
            QList<QRect> shown;
            for (const QPointer<QWidget>& t : _shown)
                if (t) shown.append(t->geometry());
            const auto where = ToastUtil::place(_window->size(), toast->size(), int(_window->width() * 0.65), shown,
                                                ScreenUtil::w(Theme::Size::toastBottom),
                                                ScreenUtil::w(Theme::Size::toastGap));
            if (!where && !shown.isEmpty()) {
                delete toast;  // no room: wait until one has gone
                return;
            }
            _waiting.pop_front();
            toast->move(where ? where->topLeft() : QPoint(qMax(0, (_window->width() - toast->width()) / 2), 0));
            toast->show();
            Navigator::setLayer(toast, Navigator::Layer::toast);  // over dialogs and the busy overlay
            Accessible::announce(toast);
            _shown.append(toast);
            DelayScheduler::after(ToastUtil::visibleMs, toast, [this, toast] {
                _shown.removeAll(toast);
                toast->hide();
                toast->deleteLater();
                showWaiting();
            });
        }
    }

    QWidget* _window;
    QList<QPointer<QWidget>> _shown;
    std::deque<Request> _waiting;
};
}  // namespace

void ToastUtil::setObserver(Observer observer) { g_observer = std::move(observer); }

std::optional<QRect> ToastUtil::place(const QSize& window, const QSize& size, int centreX, const QList<QRect>& shown,
                                      int bottom, int gap) {
    // The upper limit is held at 0 or more, so a toast wider than the window starts at the left
    // edge.
    const int x = qBound(0, centreX - size.width() / 2, qMax(0, window.width() - size.width()));
    QRect r(QPoint(x, window.height() - bottom - size.height()), size);
    // A move may bring the toast against one already checked, so passes repeat until none moves
    // it. Each move goes upwards, which ends the loop. With gap 10 and another toast's top at 700,
    // the bottom becomes 689, leaving rows 690 to 699 free.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect& other : shown) {
            if (other.adjusted(0, -gap, 0, gap).intersects(r)) {
                r.moveBottom(other.top() - gap - 1);
                moved = true;
            }
        }
    }
    if (r.top() < 0) return std::nullopt;
    return r;
}

void ToastUtil::showPcToast(QWidget* context, const QString& message, bool showSuccess, double width) {
    if (g_observer) g_observer(message, showSuccess);
    // The busy overlay keeps the focus: Escape on it is its cancel.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != BusyOverlay::widget()) focused->clearFocus();

    QPointer<QWidget> host = Navigator::instance().host();
    if (!host) host = GlobalConfig::rootContext;
    if (!host && context) host = context->window();
    if (!host) return;

    const Request request{message, showSuccess, int(width)};
    DelayScheduler::after(showDelayMs, host, [host, request] {
        if (host) ToastStack::of(host)->add(request);
    });
}

void ToastUtil::errorToast(const QString& key) { showPcToast(GlobalConfig::rootContext, StringExtension::tr(key)); }

void ToastUtil::successToast(const QString& key) {
    showPcToast(GlobalConfig::rootContext, StringExtension::tr(key), true);
}

void ToastUtil::show(const UserMessage& message) {
    showPcToast(GlobalConfig::rootContext, message.key.isEmpty() ? message.text : StringExtension::tr(message.key),
                message.success);
}

/*
 * Dims the host window and shows one box with a spinner or a progress ring, an optional text and
 * an optional cancel button. The static calls write the wanted state into globals, and the free
 * function present then brings the single Overlay in line with it, creating it when needed.
 * Overlay::present first tries refresh, which updates the ring and text in place at a limited
 * rate, and rebuilds the box when its form does not match. Cancelling, by button or Escape, goes
 * through BusyOverlay::cancel, which uses up the stored callback. With no host window the state is
 * kept and nothing is drawn.
 */
#include "common/view/widget/busy_overlay.h"

#include "common/mvvm/navigator.h"
#include "common/utils/clock.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/panel.h"
#include "common/view/widget/accessible.h"
#include "common/view/widget/ring_spinner.h"
#include "config/global_config.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <QVBoxLayout>

namespace {
BusyOverlayStyle g_style;
std::shared_ptr<Clock> g_clock;
constexpr int kRefreshGapMs = 250;  // a progress form's values are redrawn at most this often
std::function<void()> g_onCancel;

// A ring filled clockwise to the fraction.
class ProgressRing : public QWidget {
public:
    ProgressRing(int diameter, QColor color) : _color(color) { setFixedSize(diameter, diameter); }
    void setFraction(double f) { _fraction = qBound(0.0, f, 1.0); update(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double line = qMax(3.0, width() / 12.0);
        // A pen paints half its width to each side of the path, so the circle is inset by that
        // half plus 1. At 40 pixels wide the line is about 3.3 and the inset about 2.7.
        const QRectF r = QRectF(rect()).adjusted(line / 2 + 1, line / 2 + 1, -line / 2 - 1, -line / 2 - 1);
        QColor faint = _color;
        faint.setAlphaF(0.2);
        p.setPen(QPen(faint, line));
        p.drawEllipse(r);
        p.setPen(QPen(_color, line, Qt::SolidLine, Qt::FlatCap));
        // Angles are in sixteenths of a degree, counted from three o'clock, and a negative span
        // runs clockwise. A fraction of 0.25 starts at the top and spans -1440, a quarter turn.
        p.drawArc(r, 90 * 16, -int(_fraction * 360 * 16));
    }

private:
    QColor _color;
    double _fraction = 0;
};

// Covers the whole host: dims it and swallows every click and key.
class Overlay : public QWidget {
public:
    explicit Overlay(QWidget* host) : QWidget(host) {
        setObjectName("busyOverlay");
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        Navigator::setLayer(this, Navigator::Layer::busy);
        host->installEventFilter(this);
        auto* outer = new QVBoxLayout(this);
        outer->setAlignment(Qt::AlignCenter);
        _box = new Panel;
        _box->setObjectName("busyOverlayBox");
        outer->addWidget(_box, 0, Qt::AlignCenter);
    }

    // A new fraction and text in the progress form already shown: its ring and text
    // change in place, at once or when the current gap ends. False when the form must
    // be built.
    bool refresh(bool progressForm, double fraction, const QString& status) {
        // In place works when the box on screen already has the right pieces: a ring, a text label
        // exactly when there is a text, and a cancel button exactly when a cancel is set. Going
        // from no text to "Copying" therefore fails here and leads to a rebuild.
        if (!progressForm || !_ring || isHidden() || status.isEmpty() != (_text == nullptr) ||
            bool(g_onCancel) != _hasCancel)
            return false;
        _fraction = fraction;
        _status = status;
        const std::shared_ptr<Clock> clock = Clock::orSystem(g_clock);
        // A timer belongs to the clock that made it, so a different clock needs a new one.
        if (clock != _clock) {
            _clock = clock;
            _gap = clock->timer([this] {
                if (_refreshPending) applyRefresh();  // a quiet gap: the next change shows at once
            });
        }
        // Values arriving inside a gap overwrite each other and the last ones are drawn when it
        // ends. With calls at 0, 100 and 200 ms on an idle gap, the first is drawn at once, the
        // second is never drawn, and the third is drawn at 250 ms, which starts the next gap.
        if (_gap->isActive()) {
            _refreshPending = true;
        } else {
            applyRefresh();
        }
        return true;
    }

    void present(bool progressForm, double fraction, const QString& status) {
        if (refresh(progressForm, fraction, status)) return;
        const BusyOverlayStyle& s = g_style;
        // A rebuild draws the newest values itself, so a refresh still waiting is dropped. With
        // the gap stopped, the next change is drawn at once.
        if (_gap) _gap->stop();
        _refreshPending = false;
        _ring = nullptr;
        _text = nullptr;
        ++_builds;
        // The old layout has to go first, since a widget that has a layout does not accept
        // another. Taking direct children alone avoids deleting a grandchild a second time after
        // its parent took it along.
        delete _box->layout();
        for (QWidget* w : _box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
        _box->setColor(s.backgroundColor);
        _box->setRadius(s.radius);
        if (s.shadow) {
            auto* shadow = new QGraphicsDropShadowEffect;
            shadow->setColor(QColor(0, 0, 0, 160));
            shadow->setBlurRadius(16);
            shadow->setOffset(0, 2);
            _box->setGraphicsEffect(shadow);
        } else {
            _box->setGraphicsEffect(nullptr);
        }
        auto* column = new QVBoxLayout(_box);
        column->setContentsMargins(s.contentPadding);
        column->setSpacing(qMax(6, s.fontPx / 2));
        if (progressForm) {
            auto* ring = new ProgressRing(s.indicatorSize, s.progressColor);
            ring->setObjectName("busyOverlayProgress");
            ring->setFraction(fraction);
            column->addWidget(ring, 0, Qt::AlignHCenter);
            _ring = ring;
        } else {
            auto* ring = new RingSpinner(s.indicatorSize, s.indicatorColor);
            ring->setObjectName("busyOverlayRing");
            column->addWidget(ring, 0, Qt::AlignHCenter);
        }
        if (!status.isEmpty()) {
            auto* text = new QLabel(status);
            text->setObjectName("busyOverlayText");
            text->setAlignment(Qt::AlignCenter);
            text->setWordWrap(true);
            QFont f = text->font();
            f.setPixelSize(s.fontPx);
            text->setFont(f);
            QPalette colors = text->palette();
            colors.setColor(QPalette::WindowText, s.textColor);
            text->setPalette(colors);
            column->addWidget(text, 0, Qt::AlignHCenter);
            // The bottom gap goes under whatever comes last: a gap of 10 puts 10 below the text,
            // or 5 below the cancel button when there is one.
            if (s.textBottomGap > 0 && !g_onCancel) column->addSpacing(s.textBottomGap);
            _text = text;
        }
        _hasCancel = bool(g_onCancel);
        if (g_onCancel) {
            QPushButton* cancel =
                Theme::dialogButton(StringExtension::tr(QStringLiteral("cancel")), Theme::PillKind::neutral,
                                    QStringLiteral("busyOverlayCancel"));
            cancel->setFocusPolicy(Qt::NoFocus);  // Escape and Enter reach the overlay
            QObject::connect(cancel, &QPushButton::clicked, cancel, [] { BusyOverlay::cancel(); });
            column->addWidget(cancel, 0, Qt::AlignHCenter);
            if (s.textBottomGap > 0) column->addSpacing(s.textBottomGap / 2);
        }
        _fraction = fraction;
        _status = status;
        describe(progressForm);
        cover();
        show();
        Navigator::setLayer(this, Navigator::Layer::busy);
        // Takes the keyboard from whatever lies underneath, so that Escape arrives in
        // keyPressEvent. The announcement follows last, when the traits already carry the new
        // text.
        setFocus();
        Accessible::announce(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parent() && (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded)) {
            // The overlay is not in a layout of the host, so it follows the host's size here. The
            // filter returns false, and the host still handles its own events.
            cover();
            // Keeps its layer over dialogs (and under toasts) that raise themselves first.
            if (e->type() == QEvent::ChildAdded && isVisible())
                QTimer::singleShot(0, this, [this] { Navigator::restack(parentWidget()); });
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), g_style.maskColor);
    }
    // Accepting matters: an ignored mouse event would travel on to the host.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
    void keyPressEvent(QKeyEvent* e) override {
        e->accept();
        if (e->key() == Qt::Key_Escape) BusyOverlay::cancel();
    }

private:
    // Read out as its status ("loading" without one); the progress form with its per cent.
    void describe(bool progressForm) {
        AccessibleTraits traits;
        traits.role = QAccessible::ProgressBar;
        // Reads the members when asked, so a refresh in place needs no new traits. The empty last
        // field of the value below means no setter, which makes it read-only.
        traits.name = [this] { return _status.isEmpty() ? StringExtension::tr(QStringLiteral("loading")) : _status; };
        if (progressForm) traits.value = AccessibleTraits::Value{[this] { return std::round(_fraction * 100); }, 0, 100, 1, {}};
        Accessible::describe(this, traits);
    }
    void cover() {
        if (auto* host = parentWidget()) setGeometry(host->rect());
    }
    void applyRefresh() {
        _refreshPending = false;
        if (!_ring) return;
        ++_refreshes;
        _ring->setFraction(_fraction);
        if (_text) _text->setText(_status);
        Accessible::valueChanged(this);
        _gap->start(kRefreshGapMs);
    }

public:
    int builds() const { return _builds; }
    int refreshes() const { return _refreshes; }

private:
    Panel* _box;
    ProgressRing* _ring = nullptr;  // the progress form's ring, while it shows
    QLabel* _text = nullptr;
    bool _hasCancel = false;  // the box shows the cancel button
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<ClockTimer> _gap;  // runs while a refresh is recent
    bool _refreshPending = false;
    double _fraction = 0;
    QString _status;
    int _builds = 0;
    int _refreshes = 0;
};

// Owned by its host widget, so the pointer turns null if the host is deleted. dismiss just hides
// the overlay, and a later show uses it again.
QPointer<Overlay> g_overlay;
bool g_showing = false;
bool g_progress = false;
double g_fraction = 0;
QString g_status;

QWidget* hostWidget() {
    if (QWidget* h = Navigator::instance().host()) return h;
    return GlobalConfig::rootContext.data();
}

void present() {
    QWidget* host = hostWidget();
    if (!host) return;  // nothing to draw over; the state is still kept
    // The host has changed, so the overlay is replaced; its content comes from the globals and
    // nothing is lost.
    if (g_overlay && g_overlay->parentWidget() != host) {
        g_overlay->hide();
        g_overlay->deleteLater();
        g_overlay = nullptr;
    }
    if (!g_overlay) g_overlay = new Overlay(host);
    g_overlay->present(g_progress, g_fraction, g_status);
}
}  // namespace

// Does not redraw by itself: the mask colour is read at each paint, the rest when the box is next
// built.
void BusyOverlay::setStyle(const BusyOverlayStyle& style) { g_style = style; }
const BusyOverlayStyle& BusyOverlay::style() { return g_style; }

void BusyOverlay::show(const QString& status) {
    g_showing = true;
    g_progress = false;
    g_fraction = 0;
    g_status = status;
    present();
}

void BusyOverlay::showProgress(double fraction, const QString& status) {
    g_showing = true;
    g_progress = true;
    g_fraction = qBound(0.0, fraction, 1.0);
    g_status = status;
    present();
}

void BusyOverlay::dismiss() {
    g_onCancel = nullptr;
    g_showing = false;
    g_progress = false;
    g_status.clear();
    if (g_overlay) g_overlay->hide();
}

void BusyOverlay::setClock(std::shared_ptr<Clock> clock) { g_clock = std::move(clock); }

int BusyOverlay::draws() { return g_overlay ? g_overlay->builds() + g_overlay->refreshes() : 0; }

// Replacing one callback by another needs no new button, because a click looks up the current
// callback through cancel().
void BusyOverlay::allowCancel(std::function<void()> onCancel) {
    g_onCancel = std::move(onCancel);
    if (g_showing) present();
}

bool BusyOverlay::canCancel() { return bool(g_onCancel); }

void BusyOverlay::cancel() {
    if (!g_onCancel) return;
    // Emptied before the call, so a second press of Escape finds nothing to run, and a new cancel
    // set inside onCancel is not wiped afterwards. The redraw tests g_showing because onCancel may
    // have dismissed the overlay by then.
    const std::function<void()> onCancel = std::exchange(g_onCancel, nullptr);
    // Redrawn without the button on the next turn: the button may be what called.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (g_showing) present();
    });
    onCancel();
}

Cancellation BusyOverlay::showCancellable(const QString& status) {
    const Cancellation cancel = Cancellation::make();
    // Set before show, so the box is built once, with its button. The lambda holds its own copy of
    // the handle that is returned.
    g_onCancel = [cancel] { cancel.cancel(); };
    show(status);
    return cancel;
}

bool BusyOverlay::isShowing() { return g_showing; }
bool BusyOverlay::isProgress() { return g_showing && g_progress; }
double BusyOverlay::progress() { return g_fraction; }
QString BusyOverlay::status() { return g_status; }
// Null also while showing without a host, when isShowing() is still true.
QWidget* BusyOverlay::widget() { return g_showing ? g_overlay.data() : nullptr; }

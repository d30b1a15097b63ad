#include "common/view/widget/expanded_tile.h"

#include "common/view/theme/theme_style.h"
#include "common/view/widget/accessible.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

QEasingCurve easeCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A cubic segment from (0,0) to (1,1) with a quick start and a long, soft end, the same curve
    // as the CSS "ease" timing.
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

namespace {
// Opens a painter on the widget, so it may only be called from that widget's paintEvent. A fully
// transparent colour draws nothing.
void paintRounded(QWidget* w, const QColor& color, int radius) {
    if (color.alpha() == 0) return;
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), radius, radius);
    p.fillPath(path, color);
}

class TileHeader : public QWidget {
public:
    TileHeader(const ExpandedTileThemeData& theme, std::function<void()> onClick)
        : _theme(theme), _onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        paintRounded(this, _theme.headerColor, _theme.headerRadius);
        if (_pressed) paintRounded(this, _theme.headerSplashColor, _theme.headerRadius);
        if (hasFocus()) {
            QPainter p(this);
            ThemeStyle::drawFocusRing(&p, rect(), _theme.headerRadius);
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (ThemeStyle::isPressKey(e) && !e->isAutoRepeat() && _onClick) return _onClick();
        QWidget::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        _pressed = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !_pressed) return;
        _pressed = false;
        update();
        if (rect().contains(e->position().toPoint()) && _onClick) _onClick();
    }

private:
    ExpandedTileThemeData _theme;
    std::function<void()> _onClick;
    bool _pressed = false;
};

class TrailingIcon : public QWidget {
public:
    // The angle is asked for at each paint instead of being stored, so a new angle shows only
    // after update() is called on the icon.
    TrailingIcon(QPixmap pixmap, std::function<double()> angle) : _pixmap(std::move(pixmap)), _angle(std::move(angle)) {
        // Measured in logical pixels: a 48 pixel pixmap with a device pixel ratio of 2 takes 24. A
        // null pixmap gives an icon of no size.
        const QSize s = _pixmap.isNull() ? QSize(0, 0) : _pixmap.deviceIndependentSize().toSize();
        setFixedSize(s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (_pixmap.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the origin to the centre so that the rotation turns the pixmap about its middle;
        // it is then drawn from minus half its size.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(_angle());
        const QSizeF s = _pixmap.deviceIndependentSize();
        p.drawPixmap(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()), _pixmap, QRectF(_pixmap.rect()));
    }

private:
    QPixmap _pixmap;
    std::function<double()> _angle;
};

class ContentBox : public QWidget {
public:
    ContentBox(const ExpandedTileThemeData& theme) : _theme(theme) {}

protected:
    void paintEvent(QPaintEvent*) override { paintRounded(this, _theme.contentBackgroundColor, _theme.contentRadius); }

private:
    ExpandedTileThemeData _theme;
};
}  // namespace

ExpandedTile::ExpandedTile(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    _controller = _options.controller ? _options.controller : std::make_shared<ExpandedTileController>(false);
    _expanded = _controller->isExpanded();
    const ExpandedTileThemeData& theme = _options.theme;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new TileHeader(theme, [this] {
        if (_options.enabled) _controller->toggle();
    });
    _header->setObjectName("expandedTileHeader");
    AccessibleTraits header;
    header.press = [this] {
        if (_options.enabled) _controller->toggle();
    };
    header.expanded = [this] { return _expanded; };
    Accessible::describe(_header, header);
    auto* row = new QHBoxLayout(_header);
    row->setContentsMargins(theme.headerPadding);
    row->setSpacing(0);
    auto* titleBox = new QWidget;
    titleBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* titleLayout = new QHBoxLayout(titleBox);
    titleLayout->setContentsMargins(theme.titlePadding);
    titleLayout->setSpacing(0);
    if (_options.title) {
        _options.title->setAttribute(Qt::WA_TransparentForMouseEvents);
        titleLayout->addWidget(_options.title);
    }
    row->addWidget(titleBox, 1);
    _trailingView = new TrailingIcon(_options.trailing, [this] { return trailingAngle(); });
    auto* trailingBox = new QWidget;
    trailingBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* trailingLayout = new QHBoxLayout(trailingBox);
    trailingLayout->setContentsMargins(theme.trailingPadding);
    trailingLayout->addWidget(_trailingView);
    row->addWidget(trailingBox, 0);
    column->addWidget(_header);

    if (_options.contentGap > 0) column->addSpacing(_options.contentGap);

    // The area clips the content box while its height animates.
    _area = new QWidget;
    _area->setObjectName("expandedTileContent");
    auto* areaLayout = new QVBoxLayout(_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    areaLayout->setAlignment(Qt::AlignTop);
    _box = new ContentBox(theme);
    auto* boxLayout = new QVBoxLayout(_box);
    boxLayout->setContentsMargins(theme.contentPadding);
    boxLayout->setSpacing(0);
    _content = _options.content ? _options.content : new QWidget;
    boxLayout->addWidget(_content);
    areaLayout->addWidget(_box);
    column->addWidget(_area);

    settle();

    _animation.setDuration(_options.durationMs);
    _animation.setEasingCurve(_options.curve);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _area->setFixedHeight(v.toInt());
    });
    connect(&_animation, &QVariantAnimation::finished, this, &ExpandedTile::settle);
    // Only while the tile exists: the connection goes with it.
    connect(_controller.get(), &ExpandedTileController::changed, this, &ExpandedTile::onControllerChanged);
}

int ExpandedTile::openHeight() const {
    // Before the area has been laid out its width may be 0, so the tile's own width stands in. The
    // width matters for content such as wrapped text, whose height depends on it.
    const int w = _area->width() > 0 ? _area->width() : width();
    const int h = _box->hasHeightForWidth() && w > 0 ? _box->heightForWidth(w) : _box->sizeHint().height();
    return qMax(0, h);
}

void ExpandedTile::settle() {
    // An open area gets no height limit, so content that grows later is not cut off. A closed one
    // is held at 0 with the box hidden, which also keeps its widgets out of the focus chain.
    if (_expanded) {
        _area->setMinimumHeight(0);
        _area->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        _area->setFixedHeight(0);
        _box->hide();
    }
}

void ExpandedTile::onControllerChanged() {
    const bool open = _controller->isExpanded();
    if (open == _expanded) return;
    _expanded = open;
    Accessible::stateChanged(_header);
    _trailingView->update();
    animateTo(open);
}

void ExpandedTile::animateTo(bool open) {
    // A click during an animation turns it round from where it is.
    const int from = isAnimating() ? _animation.currentValue().toInt() : (open ? 0 : openHeight());
    // Stopping midway does not emit finished, so settle() does not run and the height does not
    // jump before the new run.
    _animation.stop();
    // settle() hid the box when the tile closed, so it has to be visible again before the area
    // grows and its height is measured below.
    if (open) _box->show();
    _animation.setStartValue(from);
    _animation.setEndValue(open ? openHeight() : 0);
    _animation.start();
}

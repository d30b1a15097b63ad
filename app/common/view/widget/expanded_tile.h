#pragma once
#include <QColor>
#include <QEasingCurve>
#include <QMargins>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

// Holds the open flag of one ExpandedTile; belongs to the page that made it, so
// the flag survives redraws of the tile.
class ExpandedTileController : public QObject {
    Q_OBJECT
public:
    explicit ExpandedTileController(bool expanded = false, QObject* parent = nullptr)
        : QObject(parent), _expanded(expanded) {}

    bool isExpanded() const { return _expanded; }
    // Flips the flag and notifies.
    void toggle() { _setExpanded(!_expanded); }
    // Sets the flag and notifies (also when it does not change).
    void _setExpanded(bool expanded) {
        _expanded = expanded;
        emit changed();
    }

signals:
    void changed();

private:
    bool _expanded;
};

struct ExpandedTileThemeData {
    QColor headerColor = Qt::transparent;
    QColor headerSplashColor = QColor(0xE0, 0xE0, 0xE0, 90);  // light grey ripple
    QMargins headerPadding;
    int headerRadius = 0;
    QMargins leadingPadding;
    QMargins titlePadding;
    QMargins trailingPadding;
    QColor contentBackgroundColor = Qt::transparent;
    QMargins contentPadding;
    int contentRadius = 0;
};

// The "ease" curve: cubic-bezier(0.25, 0.1, 0.25, 1).
QEasingCurve easeCurve();

// A header that opens and closes a content area below it, animating the area's
// height. A click on the header toggles the controller; the tile follows the
// controller's flag.
class ExpandedTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget* title = nullptr;  // taken over by the tile
        QPixmap trailing;          // drawn at the header's end, turned while open
        double trailingRotation = 90;
        QWidget* content = nullptr;  // taken over by the tile
        int contentGap = 0;
        bool enabled = true;
        ExpandedTileThemeData theme;
        std::shared_ptr<ExpandedTileController> controller;  // a closed one when null
        QEasingCurve curve = easeCurve();
        int durationMs = 200;
    };

    explicit ExpandedTile(Options options, QWidget* parent = nullptr);

    // The flag the tile shows (follows its controller).
    bool isExpanded() const { return _expanded; }
    ExpandedTileController* controller() const { return _controller.get(); }
    QWidget* header() const { return _header; }
    QWidget* contentArea() const { return _area; }
    QWidget* content() const { return _content; }
    bool isAnimating() const { return _animation.state() == QAbstractAnimation::Running; }
    // Angle the trailing icon is drawn at now.
    double trailingAngle() const { return _expanded ? _options.trailingRotation : 0; }

private:
    void onControllerChanged();
    void animateTo(bool open);
    // The content at rest: at its natural height when open, gone when closed.
    void settle();
    int openHeight() const;

    Options _options;
    std::shared_ptr<ExpandedTileController> _controller;
    QWidget* _header = nullptr;
    QWidget* _trailingView = nullptr;
    QWidget* _area = nullptr;
    QWidget* _box = nullptr;
    QWidget* _content = nullptr;
    QVariantAnimation _animation;
    bool _expanded = false;
};

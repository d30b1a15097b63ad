#pragma once
#include "pages/union/union_grid_geometry.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// The union page's drawing of a layout: one circle per display, the back layer
// first and the front layer over it, each with its display's name, a gear, and a
// flag on the host's circles. A tap on a gear or elsewhere on a circle hands the
// circle's display on.
class UnionPageGrid : public QWidget {
    Q_OBJECT
public:
    // What a tap reached: the topmost circle under it, and whether on its gear.
    struct Hit {
        UnionCell cell;
        bool gear = false;
    };
    using OnTap = std::function<void(const Hit& hit)>;

    UnionPageGrid(UnionDataModel layout, QString hostName, OnTap onTap, QWidget* parent = nullptr);
    // Draws `layout` from now on; a tap then hands on its displays.
    void setUnionLayout(UnionDataModel layout, QString hostName);

    UnionGridGeometry gridGeometry() const;
    QSize sizeHint() const override;
    // The cells in drawing order: the back layer, then the front layer, each in the
    // layout's order.
    const QList<UnionCell>& drawOrder() const { return _drawOrder; }
    bool isHost(const UnionCell& cell) const { return cell.device.wifiName == _hostName; }
    // Where the gear of `cell` is drawn.
    QRectF gearRect(const UnionCell& cell) const;
    std::optional<Hit> hitAt(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Column {
        QRectF flag;
        QRectF name;
        QRectF gear;
        QStringList nameLines;
    };
    Column columnOf(const UnionCell& cell) const;

    UnionDataModel _layout;
    QString _hostName;
    OnTap _onTap;
    QList<UnionCell> _drawOrder;
    std::optional<UnionPosition> _pressed;
};

#pragma once
#include <QLayout>
#include <QList>

// Lays its items out left to right and starts a new line when the next one does not
// fit, with fixed gaps across and between lines.
class FlowLayout : public QLayout {
public:
    FlowLayout(int horizontalGap, int verticalGap, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (or only measures); answers the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> _items;
    int _horizontalGap;
    int _verticalGap;
};

#pragma once
#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>

// A scrolling column of equal rows, each followed by a rule, that keeps widgets only for
// the rows in view: a list of any length costs what its visible rows cost. Rows are
// made by `build` when they scroll in and go when they scroll out. refresh() re-reads
// the count and remakes only the rows whose `key` (what the row shows) changed.
class RowPool : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Source {
        std::function<int()> count;
        std::function<QWidget*(int row)> build;
        // Everything the row shows; a row whose key is unchanged is kept as it is.
        std::function<QString(int row)> key;
    };
    // Rows `rowHeight` pixels high, each with a rule `ruleHeight` thick below it.
    RowPool(Source source, int rowHeight, int ruleHeight, const QColor& ruleColor, QWidget* parent = nullptr);

    void refresh();
    // Scrolls `row` into view and hands back its widget (tests, keyboard); null past the end.
    QWidget* showRow(int row);
    // The widget of `row` while it is made, else null.
    QWidget* rowWidget(int row) const;
    int madeRows() const { return int(_rows.size()); }
    int rowCount() const { return _count; }
    // Rows remade by refresh() so far, for tests of what a change redraws.
    int remakes() const { return _remakes; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent*) override;

private:
    struct Row {
        QPointer<QWidget> widget;
        QString key;
    };
    int pitch() const { return _rowHeight + _ruleHeight; }
    void updateRange();
    void layOut();
    void drop(int row);

    Source _source;
    int _rowHeight;
    int _ruleHeight;
    QColor _ruleColor;
    int _count = 0;
    int _remakes = 0;
    std::map<int, Row> _rows;
};

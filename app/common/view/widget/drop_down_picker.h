#pragma once
#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>

class MarqueeText;
class QMenu;

// A framed box showing a label (one scrolling line) that opens a menu of entries.
// Choosing an entry reports its position and text; the label is the owner's to set.
// It is in the Tab order; Space, Enter or Down opens the menu.
class DropDownPicker : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor textColor = Qt::white;
        QColor frameColor = QColor(0x5A, 0x5F, 0x80);
        QColor backgroundColor = QColor(0x40, 0x44, 0x5F);
        QColor highlightColor = QColor(0x32, 0x9C, 0xFF);  // the entry under the pointer
        int fontPx = 14;
        int radius = 6;
        int height = 32;
    };

    DropDownPicker(const QString& label, const QStringList& items, Style style, QWidget* parent = nullptr);
    ~DropDownPicker() override;

    void setOnChosen(std::function<void(int position, const QString& text)> onChosen) { _onChosen = std::move(onChosen); }
    QString label() const;
    // Shows another label or other entries in place: an open menu stays open.
    void setLabel(const QString& label);
    QStringList items() const { return _items; }
    void setItems(const QStringList& items);
    QMenu* menu() const { return _menu; }
    // Opens the menu under the box.
    void open();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void fillMenu();

    Style _style;
    QStringList _items;
    MarqueeText* _label;
    QMenu* _menu;
    std::function<void(int, const QString&)> _onChosen;
};

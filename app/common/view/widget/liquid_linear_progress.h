#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QTimer;

// A horizontal liquid-fill progress bar: filled from the left to the value, the
// front of the fill moving as a wave, with a label at the left and the value text at
// the right drawn over it. Texts take `textColor` over the empty track and
// `filledTextColor` where the fill has reached them, so both stay readable.
// The wave's phase follows one clock for every bar, so a bar built anew in place of
// another goes on where that one was.
class LiquidLinearProgress : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor fill;
        QColor track;
        QColor textColor;
        QColor filledTextColor;
        QFont font;
        int radius = 0;      // corner radius, pixels
        int textInset = 0;   // space before the label and after the value text, pixels
    };

    explicit LiquidLinearProgress(Style style, QWidget* parent = nullptr);

    // 0 to 1.
    void setValue(double value);
    double value() const { return _value; }
    void setLabel(const QString& label);
    QString label() const { return _label; }
    void setValueText(const QString& text);
    // The label as drawn: elided when the value text leaves too little room.
    QString shownLabel() const;
    // The wave moves only while the front of the fill is on screen.

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void updateTimer();

    Style _style;
    double _value = 0;
    QString _label;
    QString _valueText;
    QTimer* _timer = nullptr;
};

#pragma once
#include <QWidget>

// Two parts on one line, `trail` at its right end, while `lead` gets `leadWidth`
// beside it; else `trail` goes to a second line below and
// `lead` takes the whole first one. Each line is `lineHeight` high.
class WrapRow : public QWidget {
public:
    WrapRow(QWidget* lead, int leadWidth, QWidget* trail, int gap, int lineHeight, QWidget* parent = nullptr);
    bool twoLines() const { return _twoLines; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* _lead;
    int _leadWidth;
    QWidget* _trail;
    int _gap;
    int _lineHeight;
    bool _twoLines = false;
};

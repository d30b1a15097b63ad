#pragma once
#include <QWidget>

class QBoxLayout;

// Buttons side by side while they fit the row's width, one under the other when a
// language makes them too wide for it.
class ButtonRow : public QWidget {
    Q_OBJECT
public:
    explicit ButtonRow(int spacing, QWidget* parent = nullptr);

    void addButton(QWidget* button);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int neededWidth() const;

    QBoxLayout* _layout;
    QList<QWidget*> _buttons;
};

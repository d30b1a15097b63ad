#pragma once
#include <QWidget>
#include <functional>

// The run switch: a pill with "ON" or "OFF" and a power knob, green while on and
// red while off. It only shows `on`; a click hands the other state to `onToggle`.
class RunSwitch : public QWidget {
    Q_OBJECT
public:
    RunSwitch(bool on, std::function<void(bool wanted)> onToggle, QWidget* parent = nullptr);

    bool isOn() const { return _on; }
    // What a click does (tests and keyboard activation).
    void toggle();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    bool _on;
    std::function<void(bool)> _onToggle;
};

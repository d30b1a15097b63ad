#pragma once
#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>

// Line icons of the play list screen, drawn in code at `size` logical pixels.
namespace PlayListIcons {
QPixmap previous(int size, const QColor& color);
QPixmap play(int size, const QColor& color);
QPixmap pause(int size, const QColor& color);
QPixmap next(int size, const QColor& color);
QPixmap video(int size, const QColor& color);
QPixmap playCircle(int size, const QColor& color);
QPixmap minusBox(int size, const QColor& color);
QPixmap plusBox(int size, const QColor& color);
QPixmap arrowUp(int size, const QColor& color);
QPixmap arrowDown(int size, const QColor& color);
QPixmap trash(int size, const QColor& color);
QPixmap power(int size, const QColor& color);
}  // namespace PlayListIcons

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

private:
    bool _on;
    std::function<void(bool)> _onToggle;
};

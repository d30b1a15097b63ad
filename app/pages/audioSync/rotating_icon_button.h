#pragma once
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

// A tappable icon that turns once (turnMs) at every tap, then rests upright again.
class RotatingIconButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMs = 300;

    RotatingIconButton(const QPixmap& icon, int box, std::function<void()> onTap, QWidget* parent = nullptr);

    // What a click does: the turn starts again from upright, then the action runs.
    void tap();
    // Degrees turned now (0 at rest).
    double angle() const;
    bool isTurning() const { return _turn.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QPixmap _icon;
    std::function<void()> _onTap;
    QVariantAnimation _turn;
};

#pragma once
#include <QVariantAnimation>
#include <QWidget>

// A small round gauge filled from the bottom to a percent, with the percent in its
// middle. The liquid's surface rolls in a slow wave, one turn every wavePeriodMs, for
// as long as the gauge is on screen.
class LiquidProgressIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int wavePeriodMs = 10000;

    explicit LiquidProgressIndicator(int diameter, QWidget* parent = nullptr);

    // 0 to 100; other values are held to that range.
    void setPercent(int percent);
    int percent() const { return _percent; }
    QString text() const;
    bool isMoving() const { return _wave.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int _percent = 0;
    QVariantAnimation _wave;
};

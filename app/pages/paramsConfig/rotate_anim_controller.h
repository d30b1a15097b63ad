#pragma once
#include <QVariantAnimation>

// Drives the spinning rotation preview: a value from 0 to 1 over one turn, repeated
// endlessly. The page creates and starts it; the view model changes its period.
class RotateAnimController : public QVariantAnimation {
public:
    explicit RotateAnimController(int periodMs, QObject* parent = nullptr);

    void startRepeating();
    // Restarts the endless repetition with the new period, from the current position.
    void setPeriod(int periodMs);
    int period() const { return duration(); }
    double turn() const { return currentValue().toDouble(); }
};

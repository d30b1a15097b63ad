/*
 * Repeats a value from 0 to 1 without end and can change its period in mid-turn without a jump.
 */
#include "pages/paramsConfig/rotate_anim_controller.h"

RotateAnimController::RotateAnimController(int periodMs, QObject* parent) : QVariantAnimation(parent) {
    setStartValue(0.0);
    setEndValue(1.0);
    setDuration(periodMs);
    setLoopCount(-1);
}

void RotateAnimController::startRepeating() {
    if (state() != Running) start();
}

void RotateAnimController::setPeriod(int periodMs) {
    if (periodMs <= 0) return;
    // Must be read before start() rewinds: at 0.25, a new period of 400 ms resumes at 100 ms.
    const double at = turn();
    stop();
    setDuration(periodMs);
    start();
    setCurrentTime(int(at * periodMs));
}

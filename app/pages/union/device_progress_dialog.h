#pragma once
#include "common/view/widget/liquid_linear_progress.h"

#include <QString>
#include <memory>

class DeviceProgressRun;
class QWidget;

// The per-display progress dialog of the union actions: a title with a close icon,
// then one row per cell of the run: a liquid bar with the display's name and its
// percent, and a retry icon while the display's last attempt has failed; at the foot
// a "cancel" button that stops the run. Only its close icon closes it; closing it
// stops nothing. A row is built again when its display's result changes; a new
// percent only moves the row's bar.
namespace DeviceProgressDialog {
inline constexpr double width = 450;  // design units
inline constexpr double rowHeight = 120;
inline constexpr double maxHeight = 480;
inline constexpr double barWidth = 400;
inline constexpr double barHeight = 35;
inline constexpr double cancelRowHeight = 55;  // the cancel button and the gap under it

// The box's height for `rows` rows, in design units.
double heightFor(int rows);
// Shows the run's dialog over the window; answers the dialog box.
QWidget* show(const std::shared_ptr<DeviceProgressRun>& run);
// The dialog's content (without its box).
QWidget* build(const std::shared_ptr<DeviceProgressRun>& run);
// Rows drawn so far by every dialog of the program: each build of a row and each
// new percent on a row's bar (tests and benches count the work of a run).
int rowDraws();
}  // namespace DeviceProgressDialog

// One bar of the dialog: `label` and `percent` (0 to 100, shown as "30%") in a box
// of width x height design units.
class AnimatedLiquidLinearProgressIndicator : public LiquidLinearProgress {
    Q_OBJECT
public:
    AnimatedLiquidLinearProgressIndicator(const QString& label, int percent, double width, double height,
                                          QWidget* parent = nullptr);
    int percent() const { return _percent; }
    void setPercent(int percent);

private:
    int _percent;
};

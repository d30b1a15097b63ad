#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/utils/cancellation.h"
#include "common/utils/clock.h"
#include "tasks/display_step_report.h"
#include "tasks/union_data_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class HoloDevice;

// One run of an action on every display of a layout, as the per-display progress
// dialog shows it: one row per cell, and per display a percent (0 to 100) and the
// outcome of its last attempt. A display that stands in several cells is one
// display: its part runs once and its rows share its entries.
//
// An action gives a step, the percent a retry starts from and, when it needs more
// than address and name, how a display's connection object is made:
//
//     DeviceProgressRun::Options options;
//     options.titleKey = "clearVideos";
//     options.retryPercent = 30;
//     options.step = [vm](const DeviceProgressRun::Device& device, const DeviceProgressRun::Report& report) {
//         report.setProgress(30);
//         vm->model().clearAllVideo([report](const ResponseModel<bool>& r) {
//             if (r.isSuccess()) report.setProgress(100);
//             report.setResult(r.isSuccess());
//         }, device);
//     };
//     unionViewModel->showDeviceProgressDialog(std::move(options));
//
// The step is started and never awaited; it reports only through its Report, which
// names its display. Per-display data of the action (a file per display, failed
// commands) lives in the step's own captures, so it lasts exactly as long as the run.
// The run is shared by the dialog's rows and by every pending callback that holds a
// Report: a report that arrives after the dialog closed changes the run's tables and
// nothing else. Rows listen to progressId(name) and resultId(name) on the run. A
// percent notifies only when it changed, and at most once per progressGapMs for the
// whole run: the changes in between go out together when the gap ends.
class DeviceProgressRun : public ViewModelBase {
    struct Key {};

public:
    using Device = std::shared_ptr<HoloDevice>;

    // What one display's part reports; copies share the run.
    class Report {
    public:
        const QString& name() const { return _name; }
        void setProgress(int percent) const;
        void setResult(bool ok) const;
        int progress() const;
        std::optional<bool> result() const;
        // The same two reports, for steps written against DisplayStepReport.
        DisplayStepReport stepReport() const;
        // The run's cancel: a step sends nothing more once it is cancelled.
        const Cancellation& cancellation() const;
        bool cancelled() const { return cancellation().isCancelled(); }

    private:
        friend class DeviceProgressRun;
        Report(std::shared_ptr<DeviceProgressRun> run, QString name) : _run(std::move(run)), _name(std::move(name)) {}
        std::shared_ptr<DeviceProgressRun> _run;
        QString _name;
    };

    using Step = std::function<void(const Device& device, const Report& report)>;
    using MakeDevice = std::function<Device(const UnionCell& cell)>;

    struct Options {
        QString titleKey;      // translation key of the dialog's title
        Step step;             // one display's part
        int retryPercent = 0;  // what a retry shows before the step starts again
        MakeDevice makeDevice;  // unset: plainDevice
        std::shared_ptr<Clock> clock;  // times the progress notifications; unset: the system's
    };

    static constexpr int progressGapMs = 250;

    DeviceProgressRun(Key, QList<UnionCell> cells, Options options);
    // A run over `cells` (the rows, in order); nothing starts yet.
    static std::shared_ptr<DeviceProgressRun> create(QList<UnionCell> cells, Options options);

    // A display on the network, by its address and its name; `front` puts it in the
    // front layer.
    static Device networkDevice(const DeviceInfo& display, bool front = false);
    // The cell's display on the network: its address and its name.
    static Device plainDevice(const UnionCell& cell);
    // The first cell of every display name, in cell order.
    static QList<UnionCell> firstCellOfEachDisplay(const QList<UnionCell>& cells);

    static QString progressId(const QString& name) { return name + QStringLiteral("progress"); }
    static QString resultId(const QString& name) { return name + QStringLiteral("result"); }
    static QString cancelledId() { return QStringLiteral("runCancelled"); }

    // Starts the step once for every display, one after another without waiting.
    void start();
    // Starts the part of `name` again when its last attempt failed: progress := the
    // retry percent, result := true (which hides the retry), a new connection object,
    // the step. False, and nothing happens, for any other state (a cancelled run
    // too), so a second press before the row has redrawn does not run the part twice.
    bool retry(const QString& name);
    // Stops the run: steps send no further command (those on their way still answer),
    // uploads close their links, no retry starts. False when it was cancelled before.
    bool cancel();
    bool isCancelled() const { return _cancel.isCancelled(); }

    const QString& titleKey() const { return _options.titleKey; }
    int retryPercent() const { return _options.retryPercent; }
    const QList<UnionCell>& cells() const { return _cells; }

    // 0 while the display has no entry.
    int progress(const QString& name) const { return _progress.value(name, 0); }
    // Nothing until an attempt has finished (or a retry began).
    std::optional<bool> result(const QString& name) const;
    // Stores the value (a percent is kept within 0 to 100); a changed percent notifies
    // the row at once, or when the current gap between notifications ends.
    void setProgress(const QString& name, int percent);
    void setResult(const QString& name, bool ok);

private:
    void startStep(const UnionCell& cell);
    void notifyProgress();
    std::shared_ptr<DeviceProgressRun> self();

    QList<UnionCell> _cells;
    Options _options;
    QHash<QString, int> _progress;
    QHash<QString, bool> _result;
    std::unique_ptr<ClockTimer> _progressGap;  // runs while a progress notification is recent
    QSet<QString> _progressChanged;            // names whose percent changed during the gap
    Cancellation _cancel = Cancellation::make();
};

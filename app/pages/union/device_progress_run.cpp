/*
 * Starts one step per display and keeps percents and outcomes in two tables keyed by display name.
 * Reports write to these tables through the run they share. Results and the cancel notify at once,
 * while percents gather in a set that a timer empties. First starts and retries both go through
 * startStep, which does nothing once the run is cancelled.
 */
#include "pages/union/device_progress_run.h"

#include "device/holo_device.h"
#include "tasks/union_file_upload.h"

#include <algorithm>

void DeviceProgressRun::Report::setProgress(int percent) const { _run->setProgress(_name, percent); }
void DeviceProgressRun::Report::setResult(bool ok) const { _run->setResult(_name, ok); }
int DeviceProgressRun::Report::progress() const { return _run->progress(_name); }
std::optional<bool> DeviceProgressRun::Report::result() const { return _run->result(_name); }
DisplayStepReport DeviceProgressRun::Report::stepReport() const {
    // Each function holds its own copy of the report and with it the run, so the run outlives the
    // step's pending callbacks.
    return {[report = *this](int percent) { report.setProgress(percent); },
            [report = *this](bool ok) { report.setResult(ok); }, cancellation()};
}

const Cancellation& DeviceProgressRun::Report::cancellation() const { return _run->_cancel; }

DeviceProgressRun::DeviceProgressRun(Key, QList<UnionCell> cells, Options options)
    : _cells(std::move(cells)), _options(std::move(options)) {
    if (!_options.makeDevice) _options.makeDevice = &DeviceProgressRun::plainDevice;
    _progressGap = Clock::orSystem(_options.clock)->timer([this] { notifyProgress(); });
}

std::shared_ptr<DeviceProgressRun> DeviceProgressRun::create(QList<UnionCell> cells, Options options) {
    // The private Key leaves this as the way in for outside code, so a shared pointer owns the
    // run; self() would throw without one.
    return std::make_shared<DeviceProgressRun>(Key{}, std::move(cells), std::move(options));
}

std::shared_ptr<DeviceProgressRun> DeviceProgressRun::self() {
    return std::static_pointer_cast<DeviceProgressRun>(shared_from_this());
}

DeviceProgressRun::Device DeviceProgressRun::networkDevice(const DeviceInfo& display, bool front) {
    return UnionFileUpload::networkDevice(display, front);
}

DeviceProgressRun::Device DeviceProgressRun::plainDevice(const UnionCell& cell) { return networkDevice(cell.device); }

QList<UnionCell> DeviceProgressRun::firstCellOfEachDisplay(const QList<UnionCell>& cells) {
    return UnionFileUpload::firstCellOfEachDisplay(cells);
}

void DeviceProgressRun::start() {
    for (const UnionCell& cell : firstCellOfEachDisplay(_cells)) startStep(cell);
}

void DeviceProgressRun::startStep(const UnionCell& cell) {
    if (!_options.step || isCancelled()) return;
    const Device device = _options.makeDevice(cell);
    _options.step(device, Report(self(), cell.device.wifiName));
}

bool DeviceProgressRun::retry(const QString& name) {
    if (isCancelled() || result(name) != false) return false;
    const auto cell = std::find_if(_cells.cbegin(), _cells.cend(),
                                   [&name](const UnionCell& c) { return c.device.wifiName == name; });
    if (cell == _cells.cend()) return false;
    // Both values are set before the step starts. A step that fails at once would otherwise have
    // its false overwritten by this true, and its retry icon would stay hidden.
    setProgress(name, _options.retryPercent);
    setResult(name, true);
    startStep(*cell);
    return true;
}

bool DeviceProgressRun::cancel() {
    if (isCancelled()) return false;
    // The flag goes up before the notification, because the rows and the button read it when they
    // are rebuilt.
    _cancel.cancel();
    QStringList ids{cancelledId()};
    for (const UnionCell& cell : _cells) ids.append(resultId(cell.device.wifiName));  // retries go
    notifyDataChanged(ids);
    return true;
}

std::optional<bool> DeviceProgressRun::result(const QString& name) const {
    const auto it = _result.constFind(name);
    if (it == _result.cend()) return std::nullopt;
    return *it;
}

void DeviceProgressRun::setProgress(const QString& name, int percent) {
    const int value = std::clamp(percent, 0, 100);
    const auto it = _progress.constFind(name);
    // A first report of 0 is still stored and notified, although progress() already answers 0 for
    // a missing entry.
    if (it != _progress.cend() && *it == value) return;
    _progress.insert(name, value);
    _progressChanged.insert(name);
    if (!_progressGap->isActive()) notifyProgress();
}

// With changes at 0, 100 and 200 ms, the first goes out at once and the other two together at 250
// ms. That restarts the gap; if nothing changes by 500 ms, the timer rests.
void DeviceProgressRun::notifyProgress() {
    if (_progressChanged.isEmpty()) return;  // a quiet gap: the next change goes out at once
    QStringList ids;
    for (const QString& name : std::as_const(_progressChanged)) ids << progressId(name);
    // Emptied before notifying, so a name that a listener adds meanwhile is not lost.
    _progressChanged.clear();
    notifyDataChanged(ids);
    _progressGap->start(progressGapMs);
}

void DeviceProgressRun::setResult(const QString& name, bool ok) {
    _result.insert(name, ok);
    notifyDataChanged({resultId(name)});
}

/*
 * Gathers the outcome of a transfer run and decides how it ends. Jobs report progress and single
 * results as they come; each result raises one of two counters, and finish() turns those into a
 * summary and an exit code. The progress line is closed before other text is written, and a cancel
 * flag set from the interrupt handler is shared with the job.
 */
#include "commands/transfer_report.h"

#include "command_run.h"
#include "interrupt_watch.h"
#include "output.h"
#include "progress_printer.h"

TransferReport::TransferReport(std::shared_ptr<CommandRun> run)
    : _run(std::move(run)), _progress(std::make_unique<ProgressPrinter>(ProgressPrinter::stderrIsTerminal())) {
    // This hook and the interrupt handler capture `this`, so both are taken away again at the end.
    _run->output().setBeforeStderr([this] { _progress->endLine(); });
    _interrupt = InterruptWatch::install([this] {
        // A second Ctrl-C changes nothing once the run is cancelled.
        if (_cancel.isCancelled()) return;
        _progress->endLine();
        _run->output().note(QStringLiteral("orvanta-cli: cancelling"));
        _cancel.cancel();
    });
}

TransferReport::~TransferReport() { _run->output().setBeforeStderr({}); }

void TransferReport::progress(const QString& stage, int percent) { _progress->show(stage, percent); }

void TransferReport::succeeded(Fields record, const QString& line) {
    _progress->endLine();
    ++_succeeded;
    record.append({"ok", true});
    _run->output().result(Records::object(record), line);
}

void TransferReport::failed(Fields record, const QString& line, FailReason reason) {
    _progress->endLine();
    ++_failed;
    _run->output().problem(QStringLiteral("failed"), line + QStringLiteral(" failed: ") + describe(reason), reason,
                           Records::object(record));
}

void TransferReport::finish() {
    _progress->endLine();
    _run->output().setBeforeStderr({});
    _interrupt.reset();
    const int total = _succeeded + _failed;
    if (_cancel.isCancelled()) {
        // The total counts reported results only: 2 successes and 1 failure before the cancel read
        // "2 of 3 done".
        _run->output().problem(QStringLiteral("cancelled"),
                               QStringLiteral("cancelled: %1 of %2 done").arg(_succeeded).arg(total),
                               FailReason::cancelled, Records::object({{"summary", true}, {"done", _succeeded}}));
        return _run->finish(ExitCode::failed);
    }
    // A run without a single result does not count as done.
    const bool allDone = _failed == 0 && total > 0;
    const Fields summary{{"summary", true}, {"command", _run->invocation().command}, {"ok", allDone},
                         {"done", _succeeded}, {"failed", _failed}};
    if (allDone) {
        _run->output().result(Records::object(summary), QStringLiteral("%1 of %2 done").arg(_succeeded).arg(total));
        return _run->done();
    }
    _run->output().problem(QStringLiteral("failed"), QStringLiteral("%1 of %2 failed").arg(_failed).arg(total),
                           FailReason::none, Records::object(summary));
    _run->finish(ExitCode::failed);
}

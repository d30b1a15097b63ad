#pragma once
#include "commands/records.h"
#include "common/utils/cancellation.h"
#include "model/fail_reason.h"

#include <QString>
#include <memory>

class CommandRun;
class ProgressPrinter;

// What upload and wall tell while they run and at their end: the progress on stderr,
// a line (or with --json an object) for each file on each display, then a summary;
// Ctrl-C cancels the run through `cancel()`. The run ends with 0 when every result
// succeeded, else 1.
class TransferReport {
public:
    explicit TransferReport(std::shared_ptr<CommandRun> run);
    ~TransferReport();
    TransferReport(const TransferReport&) = delete;
    TransferReport& operator=(const TransferReport&) = delete;

    const Cancellation& cancel() const { return _cancel; }
    void progress(const QString& stage, int percent);
    // One result; `record` holds its display and file, `line` says it for people.
    void succeeded(Fields record, const QString& line);
    void failed(Fields record, const QString& line, FailReason reason);
    // The summary and the end of the run.
    void finish();

private:
    std::shared_ptr<CommandRun> _run;
    Cancellation _cancel = Cancellation::make();
    std::unique_ptr<ProgressPrinter> _progress;
    std::shared_ptr<void> _interrupt;
    int _succeeded = 0;
    int _failed = 0;
};

#pragma once
#include "exit_code.h"
#include "invocation.h"
#include "model/device_info.h"
#include "model/fail_reason.h"
#include "mvvm/common_model.h"

#include <functional>
#include <memory>

class Output;
class PasswordSource;

// One run of a command: its arguments, where it prints, its end. Commands hold it in
// their callbacks; finish() ends the program's event loop with the exit code.
class CommandRun : public std::enable_shared_from_this<CommandRun> {
public:
    using Device = CommonModel::Device;
    using Finish = std::function<void(ExitCode)>;

    CommandRun(Invocation invocation, Output& output, PasswordSource& passwords, Finish finish);

    const Invocation& invocation() const { return _invocation; }
    const QStringList& arguments() const { return _invocation.arguments; }
    QString argument(int index) const { return _invocation.arguments.value(index); }
    Output& output() { return _output; }
    CommonModel& model() { return _model; }

    // Finds the display called `name`, connects it (logging in with the kept password
    // or the one from stdin) and calls `then` with its registered connection. Ends the
    // run when it is not found (3), cannot be reached (3) or refuses the login (1).
    void withDisplay(const QString& name, std::function<void(const Device& device)> then);

    // Ends with 0.
    void done() { finish(ExitCode::ok); }
    // Ends with 1: `what` failed on the display, for `reason` (3 when the link is gone).
    void failed(const QString& what, FailReason reason);
    // Ends with 2.
    void usageError(const QString& message);
    void finish(ExitCode code);

private:
    void connect(const DeviceInfo& display, bool retried, std::function<void(const Device&)> then);

    Invocation _invocation;
    Output& _output;
    PasswordSource& _passwords;
    Finish _finish;
    CommonModel _model;
    bool _finished = false;
};

// A short text for a failure reason ("no reply in time", ...).
QString describe(FailReason reason);

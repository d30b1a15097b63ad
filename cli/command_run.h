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
    const PasswordSource& passwords() const { return _passwords; }

    // Finds the display called `name`, connects it (logging in with the kept password
    // or the one from stdin) and calls `then` with its registered connection. Ends the
    // run when it is not found (3), cannot be reached (3) or refuses the login (1).
    void withDisplay(const QString& name, std::function<void(const Device& device)> then);
    // The same for several names: every name is found before the first login, then
    // each display is connected in turn; `then` hears them in the order of `names`.
    void withDisplays(const QStringList& names, std::function<void(const QList<Device>& devices)> then);
    // Connects the displays in turn, as withDisplay does once a display is found.
    void connectEach(QList<DeviceInfo> displays, std::function<void(const QList<Device>& devices)> then,
                     QList<Device> connected = {});

    // Ends with 0.
    void done() { finish(ExitCode::ok); }
    // Ends with 1: `what` failed on the display, for `reason` (3 when the link is gone).
    void failed(const QString& what, FailReason reason);
    // Ends with 2.
    void usageError(const QString& message);
    void finish(ExitCode code);

private:
    void connect(const DeviceInfo& display, bool retried, std::function<void(const Device&)> then);
    void findEach(QStringList names, QList<DeviceInfo> found, std::function<void(const QList<DeviceInfo>&)> then);

    Invocation _invocation;
    Output& _output;
    PasswordSource& _passwords;
    Finish _finish;
    CommonModel _model;
    bool _finished = false;
};

// A short text for a failure reason ("no reply in time", ...).
QString describe(FailReason reason);

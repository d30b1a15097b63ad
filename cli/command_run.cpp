/*
 * Takes a command from display names to an exit code. The names are looked up one after another,
 * then the displays found are connected one after another, and the command's callback gets the
 * connections once the last is up. A failure prints a problem and calls finish() without starting
 * the next step, so the callback is not called. The pending steps hold the run through
 * shared_from_this(), so a shared_ptr must own the CommandRun before a display is asked for.
 */
#include "command_run.h"

#include "device/holo_device.h"
#include "display_finder.h"
#include "mvvm/known_displays.h"
#include "output.h"
#include "password_source.h"

CommandRun::CommandRun(Invocation invocation, Output& output, PasswordSource& passwords, Finish finish)
    : _invocation(std::move(invocation)), _output(output), _passwords(passwords), _finish(std::move(finish)) {}

void CommandRun::finish(ExitCode code) {
    // Only the first end counts: a later call returns here, so _finish runs at most once and the
    // first exit code stands.
    if (_finished) return;
    _finished = true;
    if (_finish) _finish(code);
}

void CommandRun::failed(const QString& what, FailReason reason) {
    // A link that went away is no connection, like one that never came.
    const bool lost = reason == FailReason::noLink;
    _output.problem(lost ? QStringLiteral("no-connection") : QStringLiteral("failed"),
                    QStringLiteral("%1 failed: %2").arg(what, describe(reason)), reason);
    finish(lost ? ExitCode::noDisplay : ExitCode::failed);
}

void CommandRun::usageError(const QString& message) {
    _output.problem(QStringLiteral("usage"), message);
    finish(ExitCode::usage);
}

void CommandRun::withDisplay(const QString& name, std::function<void(const Device& device)> then) {
    // One name gives exactly one connection on success, so first() has an element; on failure this
    // callback is not reached.
    withDisplays({name}, [then](const QList<Device>& devices) { then(devices.first()); });
}

void CommandRun::withDisplays(const QStringList& names, std::function<void(const QList<Device>& devices)> then) {
    auto self = shared_from_this();
    findEach(names, {}, [self, then](const QList<DeviceInfo>& displays) { self->connectEach(displays, then); });
}

// Calls itself with one name less until none is left. For A and B, the first call takes A and
// leaves B, the second takes B, and the third finds names empty and passes on both in that order.
// A name given twice is looked up twice, as nothing here drops duplicates.
void CommandRun::findEach(QStringList names, QList<DeviceInfo> found,
                          std::function<void(const QList<DeviceInfo>&)> then) {
    if (names.isEmpty()) return then(found);
    auto self = shared_from_this();
    const QString name = names.takeFirst();
    DisplayFinder::find(name, [self, name, names, found, then](std::optional<DeviceInfo> display) mutable {
        if (!display) {
            self->_output.problem(QStringLiteral("no-display"), QStringLiteral("no display found called \"%1\"").arg(name));
            self->finish(ExitCode::noDisplay);
            return;
        }
        found.append(*display);
        self->findEach(names, found, then);
    });
}

// Works through the list like findEach: the next login starts only after the one before succeeded,
// so the connections keep the order of the displays. An empty list calls `then` at once with what
// is connected so far.
void CommandRun::connectEach(QList<DeviceInfo> displays, std::function<void(const QList<Device>& devices)> then,
                             QList<Device> connected) {
    if (displays.isEmpty()) return then(connected);
    auto self = shared_from_this();
    const DeviceInfo display = displays.takeFirst();
    connect(display, false, [self, displays, then, connected](const Device& device) mutable {
        connected.append(device);
        self->connectEach(displays, then, connected);
    });
}

void CommandRun::connect(const DeviceInfo& display, bool retried, std::function<void(const Device&)> then) {
    auto self = shared_from_this();
    auto device = std::make_shared<HoloDevice>(display.ip, true, display.wifiName);
    // Counted before the login starts. If the number is the same when the display refuses, the
    // password from stdin was not used in this attempt, so the one refused was a kept one.
    const int answeredBefore = _passwords.answered();
    _model.connectDevice(
        [self, device, display, retried, then, answeredBefore](int code) {
            const QString where = QStringLiteral("%1 at %2").arg(display.wifiName, display.ip);
            if (code == HoloDevice::connected) {
                // As the connect screen does: the address it logged in at is the one to keep.
                KnownDisplays::rememberLogin(display.wifiName, display.ip);
                then(device);
                return;
            }
            if (code == HoloDevice::loginRefused) {
                // A kept password it refused is erased; the one from stdin gets its turn.
                if (!retried && self->_passwords.hasPassword() && self->_passwords.answered() == answeredBefore) {
                    // Passing true allows this second attempt once; another refusal then goes on
                    // to the message below instead of looping.
                    self->connect(display, true, then);
                    return;
                }
                self->_output.problem(QStringLiteral("refused"), where + QStringLiteral(" refused the password"),
                                      FailReason::refused);
                self->finish(ExitCode::failed);
                return;
            }
            const FailReason reason = device->connectFailure();
            // A cancelled login has several causes, so the password source is asked which one
            // applies. Both password cases end with failed; a cancellation that fits neither is
            // reported below as no connection and ends with noDisplay.
            if (reason == FailReason::cancelled && self->_passwords.rejected()) {
                self->_output.problem(QStringLiteral("password-rejected"),
                                      QStringLiteral("the password from stdin was not taken for ") + where, reason);
                self->finish(ExitCode::failed);
                return;
            }
            if (reason == FailReason::cancelled && self->_passwords.askedWithoutPassword()) {
                self->_output.problem(QStringLiteral("password-needed"),
                                      where + QStringLiteral(" asks for a password and none is kept for it; "
                                                             "give it with --password-stdin"),
                                      reason);
                self->finish(ExitCode::failed);
                return;
            }
            self->_output.problem(QStringLiteral("no-connection"),
                                  QStringLiteral("no connection to %1: %2").arg(where, describe(reason)), reason);
            self->finish(ExitCode::noDisplay);
        },
        device);
}

QString describe(FailReason reason) {
    switch (reason) {
    case FailReason::none: return QStringLiteral("the display said no");
    case FailReason::timeout: return QStringLiteral("no reply in time");
    case FailReason::queueFull: return QStringLiteral("too many requests waiting");
    case FailReason::noLink: return QStringLiteral("no link to the display");
    case FailReason::writeFailed: return QStringLiteral("the frame could not be sent");
    case FailReason::replyTooLong: return QStringLiteral("the reply was too long");
    case FailReason::badArgument: return QStringLiteral("the value does not fit the command");
    case FailReason::refused: return QStringLiteral("the password was refused");
    case FailReason::unreadable: return QStringLiteral("the reply could not be read");
    case FailReason::cancelled: return QStringLiteral("cancelled");
    case FailReason::fileError: return QStringLiteral("a file could not be read or written");
    }
    // Reached only by a value outside the cases above. As the switch has no default label, a
    // compiler can warn when a new reason has no text.
    return QStringLiteral("failed");
}

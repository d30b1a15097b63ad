#pragma once
#include "common/utils/cancellation.h"
#include "common/utils/user_messages.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcTranscode)

// How one run of the external program ended.
struct FfmpegOutcome {
    bool started = false;  // false: the program could not be started at all
    bool crashed = false;  // it started but died from a signal
    bool stalled = false;  // it went silent for too long and was stopped
    bool cancelled = false;  // stopped because its work was cancelled
    int exitCode = -1;     // meaningful when started and not crashed
    // Why it did not start, crashed or stalled, for the user: a key of the table, or a
    // table sentence already in the user's language with its values in place.
    UserMessage error;

    bool exitedNormally() const { return started && !crashed && !stalled && !cancelled; }
};

// Runs the external ffmpeg as a child process, by path with an argument list (no
// shell), on the event loop. Standard input is empty, standard output is dropped
// unless `onStdout` takes it, standard error is decoded as UTF-8 and logged chunk
// by chunk as it arrives.
namespace FfmpegProcess {
// `onStderr` sees every raw chunk of standard error (may be empty). `onFinished`
// is called exactly once, always on a later turn of the event loop. ffmpeg reports
// its progress on standard error about twice a second; a run that prints nothing
// for `stallTimeoutMs` (0: no limit) is stuck and gets killed. `onStdout` sees every
// chunk of standard output (output on either counts as a sign of life). When `cancel`
// is cancelled the program is killed (or never started) and the outcome says so.
void run(const QString& program, const QStringList& arguments, int stallTimeoutMs,
         std::function<void(const QByteArray& chunk)> onStderr,
         std::function<void(const FfmpegOutcome& outcome)> onFinished,
         std::function<void(const QByteArray& chunk)> onStdout = {}, const Cancellation& cancel = {});
}

/*
 * Runs a child program without blocking and reports how it ended through a callback. Output is
 * passed on as it comes and restarts a timer that kills a child gone silent. Normal exits and
 * kills arrive through the finished signal, a failed start through the error signal, and both meet
 * in one closing step. The handlers share a record of why the child was killed, which the exit
 * status cannot tell. A running event loop is needed.
 */
#include "transcode/ffmpeg_process.h"

#include "common/translation/string_extension.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>
#include <memory>

Q_LOGGING_CATEGORY(lcTranscode, "orvanta.transcode")

namespace {

// A table sentence in the user's language with its values filled in.
template <typename... Values>
UserMessage said(const char* key, const Values&... values) {
    // Several values go in with one arg() call, so a "%2" inside a program path is not taken for a
    // place to fill.
    return {QString(), StringExtension::tr(QString::fromLatin1(key)).arg(values...), false};
}

}  // namespace

namespace FfmpegProcess {

void run(const QString& program, const QStringList& arguments, int stallTimeoutMs,
         std::function<void(const QByteArray&)> onStderr, std::function<void(const FfmpegOutcome&)> onFinished,
         std::function<void(const QByteArray&)> onStdout, const Cancellation& cancel) {
    if (cancel.isCancelled()) {
        FfmpegOutcome outcome;
        outcome.cancelled = true;
        // Deferred like the normal end, so onFinished does not run before run() has returned.
        QTimer::singleShot(0, QCoreApplication::instance(), [onFinished, outcome] {
            if (onFinished) onFinished(outcome);
        });
        return;
    }
    // Parented to the application so a child still running at exit is ended with it.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    // ffmpeg takes key commands from standard input; the null device keeps it off the parent's.
    process->setStandardInputFile(QProcess::nullDevice());
    if (!onStdout) process->setStandardOutputFile(QProcess::nullDevice());

    struct State {
        // Holds back a character split between chunks: if one ends in C3, the first byte of "é",
        // the text waits for A9. onStderr gets the raw bytes.
        QStringDecoder decoder{QStringDecoder::Utf8};
        bool done = false;
        bool stalled = false;
        bool cancelled = false;
        int cancelId = 0;
    };
    auto state = std::make_shared<State>();

    auto* watchdog = new QTimer(process);
    watchdog->setSingleShot(true);
    // Precise: a coarse timer may end a run that is still within its limit.
    watchdog->setTimerType(Qt::PreciseTimer);
    // Zero or less becomes 0, which the code that starts the timer takes as no limit.
    watchdog->setInterval(qMax(0, stallTimeoutMs));
    QObject::connect(watchdog, &QTimer::timeout, process, [process, state, stallTimeoutMs] {
        qCWarning(lcTranscode) << "ffmpeg printed nothing for" << stallTimeoutMs << "ms; stopping it";
        // Set before the kill, which finished() reports as a crash; this flag marks it as a stall.
        state->stalled = true;
        process->kill();
    });

    auto drainStderr = [process, state, watchdog, onStderr] {
        const QByteArray chunk = process->readAllStandardError();
        if (chunk.isEmpty()) return;
        // The limit is on silence, not on the whole run: with 5000 ms, a child that prints every 4
        // seconds runs on. After a stall the timer is not started again.
        if (watchdog->interval() > 0 && !state->stalled) watchdog->start();
        const QString text = state->decoder.decode(chunk);
        if (!text.isEmpty()) qCInfo(lcTranscode).noquote() << text;
        if (onStderr) onStderr(chunk);
    };

    auto drainStdout = [process, state, watchdog, onStdout] {
        const QByteArray chunk = process->readAllStandardOutput();
        if (chunk.isEmpty()) return;
        if (watchdog->interval() > 0 && !state->stalled) watchdog->start();
        onStdout(chunk);
    };

    auto finish = [process, state, onFinished, cancel](FfmpegOutcome outcome) {
        if (state->done) return;
        state->done = true;
        cancel.forget(state->cancelId);
        // Added to what the outcome already holds: a killed child can be both crashed and
        // cancelled, so callers should test cancelled first.
        if (state->cancelled) outcome.cancelled = true;
        process->disconnect();
        // This runs inside one of the process's own signals, so deleting it outright would pull
        // the sender away.
        process->deleteLater();
        QTimer::singleShot(0, QCoreApplication::instance(), [onFinished, outcome] {
            if (onFinished) onFinished(outcome);
        });
    };

    QObject::connect(process, &QProcess::readyReadStandardError, process, drainStderr);
    if (onStdout) QObject::connect(process, &QProcess::readyReadStandardOutput, process, drainStdout);
    QObject::connect(process, &QProcess::started, watchdog, [watchdog] {
        if (watchdog->interval() > 0) watchdog->start();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, state, watchdog, drainStderr, drainStdout, onStdout, finish,
                      stallTimeoutMs](int exitCode, QProcess::ExitStatus status) {
                         watchdog->stop();
                         // Reads what was still in the pipe at exit, so the last chunk comes
                         // before onFinished.
                         drainStderr();
                         if (onStdout) drainStdout();
                         FfmpegOutcome outcome;
                         outcome.started = true;
                         outcome.exitCode = exitCode;
                         // Tested before the crash status, which a stall also has. A limit of 1500
                         // ms is told as "1.5". A non-zero exit code alone sets no error.
                         if (state->stalled) {
                             outcome.stalled = true;
                             outcome.error = said("ffmpegStalled", QString::number(stallTimeoutMs / 1000.0));
                         } else if (status == QProcess::CrashExit) {
                             outcome.crashed = true;
                             outcome.error = said("ffmpegCrashed", process->errorString());
                         }
                         finish(outcome);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, program, finish](QProcess::ProcessError e) {
        // A crash is also reported by finished(); only a failed start ends here.
        if (e != QProcess::FailedToStart) return;
        FfmpegOutcome outcome;
        outcome.error = program.isEmpty() ? UserMessage{QStringLiteral("ffmpegNotSet"), QString(), false}
                                          : said("ffmpegNotStarted", program, process->errorString());
        finish(outcome);
    });

    // Turns null when the process is deleted, so a late cancel finds nothing to kill.
    QPointer<QProcess> guard(process);
    state->cancelId = cancel.onCancel([guard, state] {
        if (!guard || state->done) return;
        qCInfo(lcTranscode) << "ffmpeg run cancelled; stopping it";
        state->cancelled = true;
        guard->kill();
    });
    qCInfo(lcTranscode).noquote() << "run" << program << arguments.join(QLatin1Char(' '));
    // Comes last because a failed start can be reported from inside start(), when the handlers and
    // cancelId must be in place.
    process->start();
}

}  // namespace FfmpegProcess

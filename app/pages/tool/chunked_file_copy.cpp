/*
 * Each copy is one CopyJob that reads and writes a piece, then queues its next step on a zero
 * timer. The queued lambda owns the job, so the job lives exactly as long as a step is waiting or
 * running.
 */
#include "pages/tool/chunked_file_copy.h"

#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <memory>

namespace {
struct CopyJob : std::enable_shared_from_this<CopyJob> {
    QFile in;
    QSaveFile out;
    qint64 total = 0;
    qint64 copied = 0;
    ChunkedFileCopy::Progress progress;
    std::function<void(bool)> done;

    CopyJob(const QString& source, const QString& target) : in(source), out(target) {}

    void finish(bool ok) {
        if (!ok) out.cancelWriting();
        const bool committed = ok && out.commit();
        in.close();
        // Moving the callback out first frees what it captured once it has run.
        auto report = std::move(done);
        if (report) report(committed);
    }

    void step() {
        const QByteArray piece = in.read(ChunkedFileCopy::pieceBytes);
        // An empty read means either an error or the end; atEnd tells them apart. An empty source
        // passes both checks and is committed as an empty target.
        if (piece.isEmpty() && !in.atEnd()) return finish(false);
        if (!piece.isEmpty() && out.write(piece) != piece.size()) return finish(false);
        copied += piece.size();
        if (progress) progress(copied, total);
        // A 10 MiB source takes three steps of 4, 4 and 2 MiB.
        if (in.atEnd()) return finish(true);
        auto self = shared_from_this();
        QTimer::singleShot(0, [self] { self->step(); });
    }
};
}  // namespace

namespace ChunkedFileCopy {

void copy(const QString& source, const QString& target, Progress progress, std::function<void(bool ok)> done) {
    auto job = std::make_shared<CopyJob>(source, target);
    job->progress = std::move(progress);
    job->done = std::move(done);
    QTimer::singleShot(0, [job] {
        if (!job->in.open(QIODevice::ReadOnly) || !job->out.open(QIODevice::WriteOnly)) return job->finish(false);
        job->total = job->in.size();
        job->step();
    });
}

}  // namespace ChunkedFileCopy
